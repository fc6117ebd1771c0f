// The names a write is given: a name that leads round a circle of symbolic
// links, or a link to where no file is, names no file a write could go
// into, nor does a folder's name, and every way into a file (an editor's
// Save As through the save dialog, a copy, a tool's destination, a set of
// files, an export, a change in place) refuses it at once, saying so, with
// nothing asked (no "replace?" first), written or left beside it.
#include "EditorTestSupport.h"
#include "FileContents.h"
#include "HeldLatch.h"
#include "HostileFilesFixture.h"

#include "common/DestinationFile.h"
#include "common/ExportFile.h"
#include "core/FileDialogService.h"
#include "core/MessageService.h"
#include "datafiles/PRBWriter.h"
#include "editors/lf/frmLFQ.h"
#include "storage/Database.h"
#include "storage/ReadStamp.h"
#include "storage/TemplateFileSave.h"
#include "storage/WriteHooks.h"
#include "tools/manipulation/SampleTools.h"
#include "tools/manipulation/frmSmooth.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>

#include <functional>
#include <map>

namespace {
QString Native(const QString& path) { return QDir::toNativeSeparators(path); }

// Every name in the folder (hidden ones and links among them), with what a
// link points to.
std::map<QString, QString> Entries(const QString& folder)
{
    std::map<QString, QString> entries;
    for (const QFileInfo& info :
         QDir(folder).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot))
        entries[info.fileName()] = info.isSymLink() ? info.symLinkTarget() : QStringLiteral("<file>");
    return entries;
}

PRBFileContents Probabilities()
{
    PRBFileContents contents;
    contents.Speciesname = QStringLiteral("Ours");
    contents.Unit_Of_Measurement = QStringLiteral("cm");
    contents.records = {{10, 0.25f}, {12, 0.75f}};
    return contents;
}
} // namespace

TEST_F(TempDirTest, ANameThatLeadsRoundLinksOrToNoFileOrIsAFolderIsRefusedAtOnceByEveryWayIntoAFile)
{
    ScopedScriptedResponder messages; // a question would be answered Yes
    ScopedScriptedFileDialog files;
    const struct Name {
        const char* name;
        std::map<QString, QString> links; // name -> what it points to
        QString given;                    // the name the write is given
        const char* refusal;              // %1 the verb, %2 the folder
        bool folder = false;              // a folder (holding another) has the name
    } names[] = {
        {"a link to itself",
         {{"self.lfq", "self.lfq"}},
         "self.lfq",
         "The file %2/self.lfq cannot be %1: its name leads round a circle of symbolic links (too many levels of "
         "links), so it names no file. Nothing was written."},
        {"two links to each other",
         {{"a.lfq", "b.lfq"}, {"b.lfq", "a.lfq"}},
         "a.lfq",
         "The file %2/a.lfq cannot be %1: its name leads round a circle of symbolic links (too many levels of "
         "links), so it names no file. Nothing was written."},
        {"a link to a name no file has",
         {{"gone.lfq", "nothing.lfq"}},
         "gone.lfq",
         "The file %2/gone.lfq cannot be %1: it is a symbolic link to %2/nothing.lfq, where there is no file. "
         "Nothing was written."},
        {"a folder", {}, "dir.lfq", "The file %2/dir.lfq cannot be %1: there is a folder of that name.", true},
    };
    const struct Entry {
        const char* name;
        const char* verb;
        // Writes into name, beside the grouped file data; false, with the
        // reason, when refused.
        std::function<bool(const QString& data, const QString& name, QString* error)> write;
    } entries[] = {
        {"an editor's Save As, the dialog adding the extension", "saved",
         [&](const QString& data, const QString& name, QString* error) {
             frmLFQ editor;
             editor.SetCaption(data);
             editor.show();
             if (!editor.OpenFile()) {
                 *error = QStringLiteral("not opened: ") + messages->lastText();
                 return false;
             }
             messages->clear();
             const QString filter = QStringLiteral("Length-frequency files (*.lfq)");
             files->queuePath(name.chopped(4), filter);
             const QString chosen = GetSaveFileName(QStringLiteral("Save As"), filter);
             const bool saved = !chosen.isEmpty() && editor.SaveFileAs(chosen);
             *error = messages->messages().size() == 1 ? messages->lastText() : QStringLiteral("not one message");
             return saved;
         }},
        {"a copy", "written",
         [](const QString& data, const QString& name, QString* error) {
             return MayReplaceFile(name) && CopyFileReplacing(data, name, error);
         }},
        {"a tool's destination", "written",
         [](const QString& data, const QString& name, QString* error) {
             const std::optional<LFQData> read = ReadToolSource(data);
             if (!read) {
                 *error = QStringLiteral("not read");
                 return false;
             }
             return MayReplaceFileLosing(name, QString()) &&
                    WriteToolDestination(name, *read, ComputedFrom(StampForRead(data)), error);
         }},
        {"the gillnet's set of three files", "written",
         [](const QString& data, const QString& name, QString* error) {
             std::vector<PRBFileToWrite> files(3);
             files[0].path = QFileInfo(data).dir().filePath(QStringLiteral("sum.prb"));
             files[1].path = name;
             files[2].path = QFileInfo(data).dir().filePath(QStringLiteral("net.prb"));
             for (PRBFileToWrite& f : files)
                 f.contents = Probabilities();
             return MayReplaceFiles({files[0].path, files[1].path, files[2].path}) &&
                    WritePRBFiles(files, ComputedFrom::NoFile(), error);
         }},
        {"an export", "written",
         [](const QString&, const QString& name, QString* error) {
             return WriteExportFile(name, ExportKind::Export, QByteArray("exported"), error);
         }},
        {"a change in place", "changed",
         [](const QString&, const QString& name, QString* error) {
             return ChangeFileInPlace(
                 name, [](Database& db) { db.execute(QStringLiteral("UPDATE \"Grouped_LF\" SET \"Remarks\" = 'x'")); },
                 error);
         }},
    };
    int n = 0;
    for (const Name& name : names)
        for (const Entry& entry : entries) {
            SCOPED_TRACE(std::string(name.name) + ", " + entry.name);
            const QString folder = path(QStringLiteral("case%1").arg(++n));
            ASSERT_TRUE(QDir().mkpath(folder));
            const QString data = WriteLfq(folder, QStringLiteral("data"));
            for (const auto& [link, to] : name.links)
                ASSERT_TRUE(QFile::link(to, QDir(folder).filePath(link)));
            const QString inside = QDir(folder).filePath(name.given + QStringLiteral("/inside"));
            if (name.folder) {
                ASSERT_TRUE(QDir().mkpath(inside));
            }
            const auto before = Entries(folder);
            const QByteArray bytes = FileBytes(data);
            messages->clear();
            QString error;
            bool written = false;
            {
                const HangGuard guard("a write onto a name that names no file");
                written = entry.write(data, QDir(folder).filePath(name.given), &error);
            }
            EXPECT_FALSE(written);
            EXPECT_EQ(error.toStdString(),
                      QString::fromLatin1(name.refusal).arg(QString::fromLatin1(entry.verb), Native(folder)).toStdString());
            for (const MessageRecord& m : messages->messages())
                EXPECT_NE(m.icon, MsgIcon::Question) << m.text.toStdString();
            EXPECT_EQ(Entries(folder), before);
            EXPECT_EQ(QFileInfo(inside).isDir(), name.folder);
            EXPECT_EQ(FileBytes(data), bytes);
        }
}

// The gillnet's three probability files saved as one over a file in which
// the engine finds a damaged database (its table of tables, a table's page)
// or none at all: the set asks of it what a save of that file alone asks
// ("replace?"), before anything is written, and on Yes puts the new file in
// its place as that save does, with the other two; on No none is written.
TEST_F(TempDirTest, ASetOverADamagedFileAsksOfItAsASaveOfThatFileAlone)
{
    ScopedScriptedResponder messages;
    const struct Damage {
        const char* name;
        std::function<void(QByteArray& bytes, int pageSize)> apply;
    } damages[] = {
        {"its table of tables damaged", [](QByteArray& bytes, int) { bytes[100] = '\x42'; }},
        {"a table's page damaged", [](QByteArray& bytes, int pageSize) { bytes[pageSize] = '\x42'; }},
        {"no database", [](QByteArray& bytes, int) { bytes.replace(0, 16, "no database here"); }},
    };
    int n = 0;
    for (const Damage& damage : damages)
        for (const bool yes : {true, false}) {
            SCOPED_TRACE(std::string(damage.name) + (yes ? ", Yes" : ", No"));
            const QString folder = path(QStringLiteral("case%1").arg(++n));
            ASSERT_TRUE(QDir().mkpath(folder));
            std::vector<PRBFileToWrite> files(3);
            for (std::size_t k = 0; k < files.size(); ++k) {
                files[k].path = QDir(folder).filePath(QStringLiteral("net%1.prb").arg(k));
                files[k].contents = Probabilities();
                files[k].contents.Speciesname = QStringLiteral("Old");
                QString error;
                ASSERT_TRUE(WritePRBFile(files[k].path, files[k].contents, ComputedFrom::NoFile(), &error))
                    << error.toStdString();
                files[k].contents.Speciesname = QStringLiteral("New");
            }
            const QString damaged = files[1].path;
            const int pageSize =
                Database(damaged, Database::Mode::ReadOnly).scalar(QStringLiteral("PRAGMA page_size")).toInt();
            QByteArray bytes = FileBytes(damaged);
            damage.apply(bytes, pageSize);
            ASSERT_TRUE(WriteFileBytes(damaged, bytes));
            std::map<QString, QByteArray> before;
            for (const PRBFileToWrite& f : files)
                before[f.path] = FileBytes(f.path);

            messages->clear();
            for (const PRBFileToWrite& f : files)
                messages->queueAnswer(yes || f.path != damaged ? MsgResult::Yes : MsgResult::No);
            QString error;
            bool saved = false;
            {
                const HangGuard guard("a set over a damaged file");
                saved = WritePRBFiles(files, ComputedFrom::NoFile(), &error);
            }
            // The question of a save of each file alone, each asked once.
            QStringList asked;
            for (const MessageRecord& m : messages->messages())
                asked << m.text;
            QStringList questions;
            for (const PRBFileToWrite& f : files)
                questions << QStringLiteral("The file %1 already exists. Do you want to replace it?").arg(Native(f.path));
            if (!yes)
                questions = questions.mid(0, 2);
            EXPECT_EQ(asked, questions);
            EXPECT_EQ(HiddenFilesIn(folder), QStringList());
            if (!yes) {
                EXPECT_FALSE(saved);
                EXPECT_TRUE(IsDeclinedWrite(error)) << error.toStdString();
                for (const PRBFileToWrite& f : files)
                    EXPECT_EQ(FileBytes(f.path), before[f.path]) << f.path.toStdString();
                continue;
            }
            EXPECT_TRUE(saved) << error.toStdString();
            for (const PRBFileToWrite& f : files)
                EXPECT_EQ(Database(f.path, Database::Mode::ReadOnly)
                              .scalar(QStringLiteral("SELECT \"Speciesname\" FROM \"PRB\""))
                              .toString(),
                          QStringLiteral("New"))
                    << f.path.toStdString();
        }
}

// A sample tool's result refused at a name that leads round links, or to
// no file, says what was left there: the links, not "any file of that
// name", for the name names none.
TEST_F(TempDirTest, AToolsRefusalAtANameOfLinksToNoFileSaysItsLinksWereLeft)
{
    ScopedScriptedResponder messages;
    const struct {
        const char* name;
        const char* to;
        const char* reason; // %1 the folder
    } names[] = {
        {"self.lfq", "self.lfq",
         "its name leads round a circle of symbolic links (too many levels of links), so it names no file"},
        {"gone.lfq", "nothing.lfq", "it is a symbolic link to %1/nothing.lfq, where there is no file"},
    };
    int n = 0;
    for (const auto& name : names) {
        SCOPED_TRACE(name.name);
        const QString folder = path(QStringLiteral("tool%1").arg(++n));
        ASSERT_TRUE(QDir().mkpath(folder));
        const QString data = WriteLfq(folder, QStringLiteral("data"));
        const QString target = QDir(folder).filePath(QString::fromLatin1(name.name));
        ASSERT_TRUE(QFile::link(QString::fromLatin1(name.to), target));
        messages->clear();
        frmSmooth tool;
        tool.Initialize(data, 0);
        tool.txtSmooth[3]->setText(target);
        tool.cmdSmooth[frmSmooth::kProceed]->click();
        ASSERT_EQ(messages->messages().size(), 1u);
        EXPECT_EQ(messages->lastText().toStdString(),
                  QStringLiteral("The file %1 cannot be written: %2; the links that name leads through were left as "
                                 "they were. Nothing was written.")
                      .arg(Native(target), QString::fromLatin1(name.reason).arg(Native(folder)))
                      .toStdString());
    }
}
