#include "HostileFilesFixture.h"

#include "FileContents.h"

#include "datafiles/Database.h"

#include <sqlite3.h>

#include <QDir>
#include <QFile>

#include <string>

#include <sys/mount.h>

QString WriteLfq(const QString& folder, const QString& name, const QStringList& damage)
{
    const QString path = CopyTemplateTo(QStringLiteral("LFQ"), folder, name);
    {
        Database db(path);
        Transaction t(db);
        db.execute(QStringLiteral("INSERT INTO \"Grouped_LF\" VALUES ('Sardinella', 'Manila Bay', 'cm', "
                                  "'Total length (TL)', 10, 2, '')"));
        const int months[3] = {1, 2, 3};
        const int days[3] = {15, 14, 16};
        for (int s = 1; s <= 3; ++s) {
            db.execute(QStringLiteral("INSERT INTO \"Sample_LF\" (\"SampleNo\", \"Sampling_Day\", \"Sampling_Month\", "
                                      "\"Sampling_Year\") VALUES (?1, ?2, ?3, 1990)"),
                       {s, days[s - 1], months[s - 1]});
            for (int c = 1; c <= 5; ++c)
                db.execute(QStringLiteral("INSERT INTO \"GLF_Measures\" VALUES (?1, ?2, ?3)"),
                           {s, 10.0 + 2.0 * (c - 1), 100.0 * s + c});
        }
        t.commit();
    }
    Alter(path, damage);
    return path;
}

QStringList HiddenFilesIn(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot).filter(".tanvo");
}

void Alter(const QString& file, const QStringList& statements)
{
    if (statements.isEmpty())
        return;
    // Altered below the program's own layer: the damage must reach the file
    // even where that layer would refuse it.
    Database db(file);
    for (const QString& sql : statements)
        db.execute(sql);
}

void CopyMidWrite(const QString& source, const QString& copy, const char* sql)
{
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open_v2(QFile::encodeName(source).constData(), &db, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    const std::string write = std::string("PRAGMA synchronous = OFF; PRAGMA cache_size = 2; BEGIN; ") + sql;
    ASSERT_EQ(sqlite3_exec(db, write.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    for (const char* suffix : {"", "-journal"}) {
        QFile::remove(copy + suffix);
        ASSERT_TRUE(QFile::copy(source + suffix, copy + suffix));
        QFile::setPermissions(copy + suffix, QFile::ReadOwner | QFile::WriteOwner);
    }
    sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(db);
}

void LeaveOwnHotJournal(const QString& target, const QString& scratch)
{
    const QString killed = scratch + QStringLiteral("/killed.lfq");
    QDir().mkpath(scratch);
    ASSERT_TRUE(QFile::copy(target, killed));
    const QByteArray whole = FileBytes(target);
    CopyMidWrite(killed, target,
                 "UPDATE \"Grouped_LF\" SET \"Speciesname\" = 'half-written';"
                 "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 4000) "
                 "INSERT INTO \"GLF_Measures\" SELECT 9, i, i FROM n;");
    ASSERT_NE(FileBytes(target), whole); // without its journal the file is half-written
}

ScopedTmpfs::ScopedTmpfs(const QString& folder, const QString& options) : folder_(folder)
{
    mounted_ = ::mount("tmpfs", QFile::encodeName(folder).constData(), "tmpfs", 0,
                       options.toLatin1().constData()) == 0;
}

ScopedTmpfs::~ScopedTmpfs()
{
    if (mounted_)
        ::umount2(QFile::encodeName(folder_).constData(), MNT_DETACH);
}

bool ScopedTmpfs::makeReadOnly()
{
    return mounted_ && ::mount("tmpfs", QFile::encodeName(folder_).constData(), "tmpfs",
                               MS_REMOUNT | MS_RDONLY, nullptr) == 0;
}
