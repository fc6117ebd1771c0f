// A file that another program holds in a write transaction (here a child
// process with a connection of the engine, held at a seam until the test
// lets it go): every reader says that another program is writing the file,
// in the words a save refused for that reason uses, never that the file is
// damaged and never in the engine's words; the file is left as it was.
#include "FileContents.h"
#include "HostileFilesFixture.h"

#include "core/MessageService.h"
#include "datafiles/DataReaders.h"
#include "datafiles/LAAReader.h"
#include "datafiles/SPCFile.h"
#include "datafiles/ScenarioFile.h"
#include "datafiles/SharedData.h"
#include "editors/lf/frmLFQ.h"
#include "editors/other/Regression.h"
#include "storage/TemplateFileSave.h"

#include <sqlite3.h>

#include <QDir>
#include <QFile>

#include <functional>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// A child process that holds each file in a write transaction of the engine
// (an exclusive lock; with change, a change made in it, its journal beside
// the file) until release() lets it roll back and end.
class HeldWrites {
public:
    HeldWrites(const std::vector<std::pair<QString, const char*>>& files)
    {
        if (::pipe(held_) != 0 || ::pipe(go_) != 0)
            return;
        std::fflush(nullptr);
        child_ = ::fork();
        if (child_ != 0)
            return;
        std::vector<sqlite3*> connections;
        for (const auto& [file, change] : files) {
            sqlite3* db = nullptr;
            const std::string write = std::string("BEGIN EXCLUSIVE;") + (change ? change : "");
            if (sqlite3_open_v2(QFile::encodeName(file).constData(), &db, SQLITE_OPEN_READWRITE, nullptr) !=
                    SQLITE_OK ||
                sqlite3_exec(db, write.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK)
                ::_exit(2);
            connections.push_back(db);
        }
        char c = 'H';
        if (::write(held_[1], &c, 1) != 1 || ::read(go_[0], &c, 1) != 1)
            ::_exit(2);
        for (sqlite3* db : connections) {
            sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
            sqlite3_close(db);
        }
        ::_exit(0);
    }
    // True once every file is held.
    bool held()
    {
        char c = 0;
        return child_ > 0 && ::read(held_[0], &c, 1) == 1 && c == 'H';
    }
    // Lets the child roll back and end; true when it ended well.
    bool release()
    {
        const char c = 'g';
        int status = 0;
        const bool written = ::write(go_[1], &c, 1) == 1;
        ::waitpid(child_, &status, 0);
        child_ = -1;
        return written && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }
    ~HeldWrites()
    {
        if (child_ > 0)
            release();
        for (int* fds : {held_, go_})
            for (int k : {0, 1})
                ::close(fds[k]);
    }

private:
    pid_t child_ = -1;
    int held_[2] = {-1, -1};
    int go_[2] = {-1, -1};
};

} // namespace

using AnotherProgramWritingTest = TempDirTest;

TEST_F(AnotherProgramWritingTest, EveryReaderSaysAnotherProgramIsWritingTheFile)
{
    ScopedScriptedResponder messages;
    const QString lfq = WriteLfq(dir_.path(), QStringLiteral("catch"));
    const QString spc = CopyTemplateTo(QStringLiteral("SPC"), dir_.path(), QStringLiteral("species"));
    const QString sce = CopyTemplateTo(QStringLiteral("SCE"), dir_.path(), QStringLiteral("fishery"));
    const QString laa = CopyTemplateTo(QStringLiteral("LAA"), dir_.path(), QStringLiteral("ages"));
    const QString xyf = CopyTemplateTo(QStringLiteral("XYF"), dir_.path(), QStringLiteral("points"));
    // What each reader says of its file (empty when it read it).
    const struct Reader {
        const char* name;
        QString file;
        std::function<QString(const QString&)> read;
        const char* verb = "read";
    } readers[] = {
        {"the record readers", lfq,
         [&](const QString& file) {
             messages->clear();
             ReadLFQ(file);
             return ReadError ? messages->lastText() : QString();
         }},
        {"the grouped editor", lfq,
         [&](const QString& file) {
             messages->clear();
             frmLFQ editor;
             editor.SetCaption(file);
             editor.show();
             return editor.OpenFile() ? QString() : messages->lastText();
         }},
        {"Save As", lfq,
         [this](const QString& file) {
             QString error;
             return CopyFileReplacing(file, path("copy.lfq"), &error) ? QString() : error;
         },
         "copied"},
        {"the species table", spc,
         [](const QString& file) {
             SpeciesTable table;
             QString error;
             return ReadSpeciesTable(file, table, &error) ? QString() : error;
         }},
        {"a change in place", lfq,
         [](const QString& file) {
             QString error;
             return ChangeFileInPlace(
                        file,
                        [](Database& db) { db.execute(QStringLiteral("UPDATE \"Grouped_LF\" SET \"Remarks\" = ''")); },
                        &error)
                        ? QString()
                        : error;
         },
         "changed"},
        {"the scenario", sce,
         [](const QString& file) {
             try {
                 ReadScenario(file);
                 return QString();
             } catch (const DatabaseError& e) {
                 return e.message();
             }
         }},
        {"the length-at-age file", laa,
         [](const QString& file) {
             LAAFile read;
             LAAReadFailure failure;
             return ReadLAA(file, read, &failure) || failure.kind != LAAReadFailure::Kind::Journal ? QString()
                                                                                                   : failure.message;
         }},
        {"the XY points", xyf,
         [](const QString& file) {
             XYPoints points;
             QString message;
             return ReadXYPoints(file, points, &message) ? QString() : message;
         }},
    };
    std::vector<std::pair<QString, QByteArray>> before;
    for (const QString& file : {lfq, spc, sce, laa, xyf})
        before.emplace_back(file, FileBytes(file));

    {
        // The grouped file with a change under way (its journal beside it),
        // the others locked for one.
        HeldWrites writes({{lfq, "UPDATE \"Grouped_LF\" SET \"Remarks\" = 'being written';"},
                           {spc, nullptr},
                           {sce, nullptr},
                           {laa, nullptr},
                           {xyf, nullptr}});
        ASSERT_TRUE(writes.held());
        for (const Reader& reader : readers) {
            SCOPED_TRACE(reader.name);
            const QString said = reader.read(reader.file);
            EXPECT_TRUE(
                said.contains(QStringLiteral("The file %1 cannot be %2 while another program is writing it")
                                  .arg(QDir::toNativeSeparators(reader.file), QString::fromLatin1(reader.verb))))
                << said.toStdString();
            EXPECT_FALSE(said.contains("corrupted")) << said.toStdString();
            EXPECT_FALSE(said.contains("locked")) << said.toStdString();
            // The journal of the change under way is named, and must stay.
            EXPECT_EQ(
                said.contains(QDir::toNativeSeparators(reader.file + "-journal") + " lies beside it and must stay"),
                reader.file == lfq)
                << said.toStdString();
        }
        EXPECT_TRUE(writes.release());
    }
    for (const auto& [file, bytes] : before)
        EXPECT_EQ(FileBytes(file), bytes) << file.toStdString();
    EXPECT_FALSE(QFile::exists(path("copy.lfq")));
    EXPECT_FALSE(QFile::exists(lfq + ".before-recovery"));
    // Once the other program is done, the file reads as it was.
    ReadLFQ(lfq);
    EXPECT_FALSE(ReadError) << messages->lastText().toStdString();
}
