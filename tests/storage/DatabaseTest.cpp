/*
 * Checks the project's database wrapper against real SQLite files, each test working on a fresh
 * copy of a template in its own temporary directory. Two tests go through Database itself: how
 * bound values are converted or refused, and how a Transaction's scope decides whether its insert
 * stays. The last sets up a write-ahead log with the plain SQLite API, then reads it through
 * EngineConnection and compares the files byte for byte.
 */
#include "FileContents.h"
#include "TestEnvironment.h"

#include "storage/Database.h"
#include "storage/EngineConnections.h"

#include <sqlite3.h>

#include <QDir>
#include <QFile>

#include <vector>

using DatabaseTest = TempDirTest;

TEST_F(DatabaseTest, NumberFieldsRefuseTextThatDoesNotConvertAndNullStaysDistinct)
{
    Database db(CopyTemplateTo("XYF", dir_.path()));
    db.execute("INSERT INTO \"XYF_Measures\" VALUES (?1, ?2)", {QString("12.5"), 3});
    // A refused insert must also leave no row behind: the later read expects just the one row of
    // 12.5.
    EXPECT_THROW(db.execute("INSERT INTO \"XYF_Measures\" VALUES (?1, 1)", {QString("abc")}), DatabaseError);
    EXPECT_THROW(db.execute("INSERT INTO \"XYF_Measures\" VALUES (?1, 1)", {QString("")}), DatabaseError);
    // Binds a null and an empty string side by side; isValid() tells them apart on reading, since
    // toString() gives an empty text for both.
    db.execute("INSERT INTO \"XYF\" VALUES (?1, ?2, ?3, ?4)", {QVariant(), QString(""), QString("y"), QVariant()});
    const auto rows = db.rows("SELECT * FROM \"XYF\"");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_FALSE(rows[0][0].isValid());
    EXPECT_TRUE(rows[0][1].isValid());
    EXPECT_EQ(rows[0][1].toString(), "");
    const auto measures = db.rows("SELECT \"X\" FROM \"XYF_Measures\"");
    ASSERT_EQ(measures.size(), 1u);
    EXPECT_DOUBLE_EQ(measures[0][0].toDouble(), 12.5);
}

TEST_F(DatabaseTest, TransactionRollsBackUnlessCommittedAndIdentifiersAreQuoted)
{
    Database db(CopyTemplateTo("SPC", dir_.path()));
    {
        // The inner block matters: the transaction must end before the count, because its own
        // connection would still see the uncommitted row.
        Transaction t(db);
        db.execute("INSERT INTO " + QuoteIdentifier("F-array") + " VALUES (1, 0.5)");
    }
    EXPECT_EQ(db.scalar("SELECT count(*) FROM \"F-array\"").toInt(), 0);
    {
        Transaction t(db);
        db.execute("INSERT INTO " + QuoteIdentifier("F-array") + " VALUES (1, 0.5)");
        t.commit();
    }
    EXPECT_EQ(db.scalar("SELECT count(*) FROM \"F-array\"").toInt(), 1);
    // A quote inside the name is doubled, so a"b becomes "a""b" and cannot end the identifier
    // early.
    EXPECT_EQ(QuoteIdentifier("a\"b"), "\"a\"\"b\"");
    EXPECT_TRUE(db.hasTable("Header"));
    EXPECT_FALSE(db.hasTable("Nothing"));
    EXPECT_EQ(db.fieldNames("F-array"), QStringList({"Length Class", "F"}));
}

// A reader through a log as it lies (one the disk keeps from its file: no
// room to write it in, nor to make the log's index anew) reads the commits
// the log holds and writes nothing beside the file, its index included;
// here of a name that the engine's URI must escape.
TEST_F(DatabaseTest, AReaderThroughALogAsItLiesReadsItsCommitsAndWritesNothing)
{
    // Left unescaped, the # would end the path in a URI, cutting the name to "a b%".
    const QString file = CopyTemplateTo("XYF", dir_.path(), QStringLiteral("a b%#?\t&x=1"));
    // Another program's commit left in the log: its connection closed
    // without checking the log in.
    sqlite3* writer = nullptr;
    ASSERT_EQ(sqlite3_open_v2(QFile::encodeName(file).constData(), &writer, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    // Without this, closing the last connection would write the log into the file and delete it.
    // With automatic checkpoints off too, the row 1.5 exists in the log alone.
    sqlite3_db_config(writer, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    ASSERT_EQ(sqlite3_exec(writer,
                           "PRAGMA journal_mode = WAL; PRAGMA wal_autocheckpoint = 0; "
                           "INSERT INTO \"XYF_Measures\" VALUES (1.5, 2.5)",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(writer);
    const QStringList beside = {file, file + QStringLiteral("-wal"), file + QStringLiteral("-shm")};
    std::vector<QByteArray> before;
    for (const QString& name : beside)
        before.push_back(FileBytes(name));
    // Guards the comparison below, which would also hold if the log and index were missing both
    // times.
    ASSERT_GT(before[1].size(), 0);
    ASSERT_GT(before[2].size(), 0);

    EngineConnection reader;
    ASSERT_EQ(reader.openReadingAsItLies(file), SQLITE_OK);
    sqlite3_stmt* read = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(reader.handle(), "SELECT \"X\" FROM \"XYF_Measures\"", -1, &read, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(read), SQLITE_ROW);
    EXPECT_DOUBLE_EQ(sqlite3_column_double(read, 0), 1.5);
    sqlite3_finalize(read);
    // Closed before comparing, so that whatever closing writes or removes is caught as well.
    reader.close();
    for (qsizetype k = 0; k < beside.size(); ++k)
        EXPECT_EQ(FileBytes(beside[k]), before[std::size_t(k)]) << beside[k].toStdString();
    EXPECT_EQ(QDir(dir_.path()).entryList(QDir::Files | QDir::Hidden).size(), beside.size());
}
