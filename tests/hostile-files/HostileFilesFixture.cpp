#include "HostileFilesFixture.h"

#include "datafiles/Database.h"

#include <QFile>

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
