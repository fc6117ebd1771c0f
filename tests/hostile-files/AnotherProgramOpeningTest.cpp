// Another program that opens a connection to the file at a name, or makes a
// data file of what lies there, at every moment of a save of the program's
// to that name: before it, and before each call of the process that changes
// a file of the folder (PowerCuts.h's seam, not timing). Whatever it does
// then, in either journal mode, the program never puts a new file in the
// place of the file that program has open: the file keeps its identity
// from that moment on, and that program's next commit goes into the file
// at the name.
#include "FileContents.h"
#include "HostileFilesFixture.h"
#include "OtherProgram.h"
#include "PowerCuts.h"

#include "core/MessageService.h"
#include "core/ReplaceConsent.h"
#include "storage/Database.h"
#include "storage/FileIdentity.h"
#include "storage/TemplateFileSave.h"

#include <sqlite3.h>

#include <QDir>
#include <QFile>

#include <algorithm>
#include <functional>
#include <iostream>
#include <string>

#include <unistd.h>

namespace {
using AnotherProgramOpeningTest = AnotherProgramTest;

const QByteArray kNotes = "field notes, not a database\n";

std::string Scalar(const QString& file, const QString& sql)
{
    try {
        Database db(file, Database::Mode::ReadOnly);
        return db.scalar(sql).toString().toStdString();
    } catch (const DatabaseError& e) {
        return e.message().toStdString();
    }
}
} // namespace

TEST_F(AnotherProgramOpeningTest, AConnectionOpenedAtAnyMomentOfASaveKeepsItsFileAndItsNextCommit)
{
    ScopedScriptedResponder messages; // every question answered Yes
    struct Row {
        const char* name;
        bool logMode;
        // What the other program finds at the name: a data file, which it
        // opens and reads; or a file that holds no database, which it makes
        // a data file of (emptied, as a program that writes a new file over
        // an old one empties it) and keeps open.
        bool makes;
        // The file emptied and opened at the moment, and the data file made
        // in it only once the save is over: the other program held between
        // the two, as a busy machine may hold it (a save that renamed over
        // the file meanwhile would leave its commit in a file no longer at
        // the name).
        bool makesAfter = false;
    };
    const Row rows[] = {
        {"a data file opened, rollback mode", false, false},
        {"a data file opened, write-ahead-log mode", true, false},
        {"a data file made of a file that holds no database, rollback mode", false, true},
        {"a data file made of a file that holds no database, write-ahead-log mode", true, true},
        {"a file that holds no database emptied and opened, the data file made after the save, rollback mode", false,
         true, true},
        {"a file that holds no database emptied and opened, the data file made after the save, write-ahead-log mode",
         true, true, true},
    };
    int round = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        int moments = 0; // the calls of a save that changes the folder's files
        int actedAt = 0, saves = 0;
        for (int moment = 0; moment == 0 || moment <= moments; ++moment) {
            SCOPED_TRACE(moment);
            const QString folder = path(QStringLiteral("round%1").arg(++round));
            ASSERT_TRUE(QDir().mkpath(folder));
            QString file;
            if (row.makes) {
                file = QDir(folder).filePath(QStringLiteral("catch.LFQ"));
                ASSERT_TRUE(WriteFileBytes(file, kNotes));
            } else {
                file = WriteLfq(folder, QStringLiteral("catch"));
                if (row.logMode)
                    UseLog(file);
            }
            // Ready before the save, so that nothing of it is made meanwhile;
            // what it does at the moment runs on while the save goes on.
            OtherProgram other(file, false);
            bool acted = false;
            const std::string make =
                row.logMode ? "PRAGMA journal_mode = WAL; CREATE TABLE theirs (x);" : "CREATE TABLE theirs (x);";
            const auto act = [&] {
                if (row.makes) {
                    if (FileBytes(file) != kNotes)
                        return; // a data file there already: the program's
                    if (::truncate(QFile::encodeName(file).constData(), 0) != 0)
                        return;
                    if (row.makesAfter)
                        ASSERT_EQ(other.value("SELECT 'opened'"), "opened"); // no lock taken
                    else
                        other.runMeanwhile(make);
                } else {
                    other.runMeanwhile("SELECT count(*) FROM \"Grouped_LF\"");
                }
                acted = true;
            };
            RecordedChanges seam;
            int calls = 0;
            if (moment == 0)
                act();
            seam.start(folder, [&] {
                if (++calls == moment)
                    act();
            });
            RecordReplaceConsent(file);
            QString error;
            const bool saved = WriteFileFromTemplate(
                file, QStringLiteral("LFQ"),
                [](Database& db) {
                    db.execute(QStringLiteral("INSERT INTO \"Grouped_LF\" VALUES ('Ours', 'Manila Bay', 'cm', "
                                              "'Total length (TL)', 10, 2, 'ours')"));
                },
                &error);
            seam.stop();
            moments = std::max(moments, calls);
            if (!acted)
                continue; // nothing there for the other program to act on at that moment
            if (row.makesAfter)
                other.runMeanwhile(make);
            // A database of its own made only where it had the engine's locks.
            if (other.ranMeanwhile() != SQLITE_OK && row.makes)
                continue;
            // The file its connection has open is the file at the name, and
            // its next commit goes into it.
            EXPECT_EQ(other.openFile(), IdentityOf(file).inode) << (saved ? "saved" : error.toStdString());
            if (saved) {
                EXPECT_EQ(Scalar(file, QStringLiteral("SELECT \"Remarks\" FROM \"Grouped_LF\"")), "ours");
            }
            ASSERT_EQ(other.run("PRAGMA busy_timeout = 60000; CREATE TABLE IF NOT EXISTS theirs (x); "
                                "INSERT INTO theirs VALUES ('theirs');"),
                      SQLITE_OK);
            EXPECT_EQ(Scalar(file, QStringLiteral("SELECT count(*) FROM theirs WHERE x = 'theirs'")), "1");
            ++actedAt;
            saves += saved;
        }
        std::cout << row.name << ": " << moments << " moments, the other program at work at " << actedAt << ", " << saves
                  << " of them saved" << std::endl;
        EXPECT_GT(moments, 5);
    }
}
