// A data file that cannot be read is refused with what keeps it from being
// read, named with the file: permissions that do not let the user read it, a
// folder on its path that the user may not enter, a file in write-ahead-log
// mode in a folder where the engine may not make the log's index, the
// system out of descriptors; only a file in which the database engine finds no database or
// a damaged one is called corrupted. The same causes through the grouped
// reader of the analyses, the grouped editor's File Open, the Merge tool and
// the Thompson and Bell window's load of a scenario. The reads run as the
// user nobody when the tests run as root, whose rights would read any file.
#include "EditorTestSupport.h"
#include "HostileFilesFixture.h"
#include "ScenarioParts.h"
#include "WindowWaits.h"

#include "analyses/vpa_prediction/frmThompson.h"
#include "core/FileDialogService.h"
#include "core/MessageService.h"
#include "core/SettingsStore.h"
#include "datafiles/DataReaders.h"
#include "datafiles/FileFault.h"
#include "datafiles/ScenarioFile.h"
#include "datafiles/SharedData.h"
#include "editors/lf/RegisterLfEditors.h"
#include "shell/frmMain.h"
#include "tools/manipulation/frmMerge.h"

#include <sqlite3.h>

#include <QAction>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMdiArea>
#include <QPushButton>
#include <QTest>

#include <cerrno>
#include <cstring>
#include <functional>
#include <utility>
#include <vector>

#include <sys/resource.h>
#include <unistd.h>

namespace {

// What a window said of a file: the title and the text of its message, or
// of the window of causes of the Thompson and Bell window ("frmErrorTB").
struct Said {
    QString title, text;
};

// One line a worker sends back per window: title TAB text.
QString Line(const Said& said)
{
    return said.title + QLatin1Char('\t') + said.text;
}

Said FromLine(const QString& line)
{
    const qsizetype tab = line.indexOf(QLatin1Char('\t'));
    return tab < 0 ? Said{QStringLiteral("(nothing)"), line} : Said{line.left(tab), line.mid(tab + 1)};
}

// The one message shown while read ran, or what was shown instead.
Said OneMessage(const std::function<void()>& read)
{
    ScopedScriptedResponder responder;
    read();
    if (responder->messages().size() != 1)
        return {QStringLiteral("(%1 messages)").arg(responder->messages().size()), responder->lastText()};
    return {responder->messages()[0].title, responder->messages()[0].text};
}

// The grouped reader of the analyses; "(read)" when it took the file.
Said GroupedReaderSays(const QString& lfq)
{
    bool refused = false;
    Said said = OneMessage([&] {
        ReadLFQ(lfq);
        refused = ReadError;
    });
    return refused ? said : Said{QStringLiteral("(read)"), said.text};
}

// File Open of the main window onto the grouped file; an editor window left
// open is said as such.
Said GroupedEditorSays(const QString& lfq)
{
    ScopedEditorFactories editors({"LFQ"}, RegisterLfEditors);
    frmMain main;
    main.show();
    Said said = OneMessage([&] { TriggerChoosing(main.action(QStringLiteral("mnuFileOpen")), lfq); });
    if (!main.mdiArea()->subWindowList().isEmpty())
        said.title = QStringLiteral("(an editor opened)");
    return said;
}

// The Merge tool with the grouped file as both its sources, chosen through
// its "..." dialogs, and Proceed.
Said MergeToolSays(const QString& lfq, const QString& destination)
{
    SetActiveFilePath(QString());
    frmMerge window;
    window.show();
    ScopedScriptedFileDialog dialogs;
    for (const auto& [command, chosen] : {std::pair{frmMerge::kOpenFirst, lfq}, std::pair{frmMerge::kOpenSecond, lfq},
                                          std::pair{frmMerge::kSave, destination}}) {
        dialogs->queuePath(chosen);
        QTest::mouseClick(window.cmdMerge[command], Qt::LeftButton);
    }
    return OneMessage([&] { QTest::mouseClick(window.cmdMerge[frmMerge::kProceed], Qt::LeftButton); });
}

// The Thompson and Bell window's "..." onto the scenario: a message box, or
// its window of the causes of damage with the reason above them.
Said ThompsonWindowSays(const QString& sce)
{
    SetActiveFilePath(QString());
    frmThompson window;
    window.show();
    if (!WaitExposed(&window))
        return {QStringLiteral("(not shown)"), QString()};
    ScopedScriptedFileDialog dialogs;
    dialogs->queuePath(sce);
    Said said = OneMessage([&] { QTest::mouseClick(window.cmdThompson[2], Qt::LeftButton); });
    if (auto* causes = qobject_cast<frmErrorTB*>(window.errorWindow())) {
        if (said.title.startsWith(QLatin1Char('('))) // no message box beside it
            said = {causes->objectName(), causes->lblReason->text()};
        causes->close();
    }
    return said;
}

// The grouped file (args[0]) through the grouped reader, the grouped
// editor and the Merge tool (its destination args[2]), and the scenario
// (args[1]) through the Thompson and Bell window: one line each, in a fresh
// process of the program, which shows the windows.
const TestWorkerRole kReadThroughEveryWindow("read-failures: every window", [](const QStringList& args) {
    if (args.size() != 3)
        return QStringLiteral("(arguments: %1)").arg(args.join(QLatin1Char(' ')));
    return QStringList{Line(GroupedReaderSays(args[0])), Line(GroupedEditorSays(args[0])),
                       Line(MergeToolSays(args[0], args[2])), Line(ThompsonWindowSays(args[1]))}
        .join(QLatin1Char('\n'));
});

// A scenario whose species list fills pages enough that the root of its
// table is an interior page of the engine's b-tree.
QString WriteScenario(const QString& folder)
{
    const QString sce = CopyTemplateTo(QStringLiteral("SCE"), folder, QStringLiteral("fishery"));
    PutScenarioHeader(sce, {QStringLiteral("Coastal fishery"), QStringLiteral("many species")});
    std::vector<ScenarioEntry> species;
    for (int i = 1; i <= 400; ++i)
        species.push_back(
            {QStringLiteral("Species %1").arg(i),
             QStringLiteral("/data/tables/species-%1-of-the-coastal-fishery-sampled-in-the-bay.spc").arg(i)});
    PutScenarioSpecies(sce, species);
    PutScenarioFleets(sce, {{QStringLiteral("Trawl"), QStringLiteral("/data/trawl.flt")}});
    return sce;
}

// Overwrites the root page of the table, which must be an interior page of
// its b-tree (read from the file's own bytes: the page size at offset 16,
// the page's type 5), with bytes no page holds: the file opens, and the
// engine finds it damaged when the table is read.
void DamageInteriorPage(const QString& file, const QString& table)
{
    int root = 0;
    {
        Database db(file, Database::Mode::ReadOnly);
        root = db.scalar(QStringLiteral("SELECT rootpage FROM sqlite_schema WHERE name = ?1"), {table}).toInt();
    }
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    const QByteArray header = f.read(100);
    ASSERT_EQ(header.size(), 100);
    int pageSize = (static_cast<unsigned char>(header[16]) << 8) | static_cast<unsigned char>(header[17]);
    if (pageSize == 1)
        pageSize = 65536;
    ASSERT_GT(root, 1);
    ASSERT_TRUE(f.seek(qint64(root - 1) * pageSize));
    ASSERT_EQ(f.read(1), QByteArray(1, '\x05')) << "the root of " << table.toStdString() << " is no interior page";
    ASSERT_TRUE(f.seek(qint64(root - 1) * pageSize));
    ASSERT_EQ(f.write(QByteArray(pageSize, '\xff')), pageSize);
}

class ReadFailuresTest : public TempDirTest {
protected:
    void SetUp() override
    {
        // The workers run as nobody: the temporary folder lets them through.
        ASSERT_TRUE(
            QFile::setPermissions(dir_.path(), QFile::permissions(dir_.path()) | QFile::ExeGroup | QFile::ExeOther));
    }
};

constexpr auto kEveryoneReads = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther;
constexpr auto kFolderEveryoneEnters = kEveryoneReads | QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther;
constexpr auto kFolderNobodyWrites = kFolderEveryoneEnters & ~QFile::WriteOwner;

} // namespace

TEST_F(ReadFailuresTest, EachCauseIsNamedWithTheFileByTheReaderTheEditorAndTheAnalysis)
{
    const struct Cause {
        const char* name;
        // Applied to the sound grouped file and the sound scenario, each in a
        // folder of its own that everyone may enter.
        std::function<void(const QString& file)> apply;
        // The clause after "The file F cannot be read: " (F the file, D its
        // folder); empty: the corrupted-file message.
        std::function<QString(const QString& file)> clause;
    } causes[] = {
        {"no permission at all (mode 0000)", [](const QString& file) { ASSERT_TRUE(QFile::setPermissions(file, {})); },
         [](const QString&) { return QStringLiteral("you are not allowed to read it"); }},
        {"the owner's writing alone (mode 0200)",
         [](const QString& file) { ASSERT_TRUE(QFile::setPermissions(file, QFile::WriteOwner)); },
         [](const QString&) { return QStringLiteral("you are not allowed to read it"); }},
        {"a folder that may not be entered (read, not searched)",
         [](const QString& file) { ASSERT_TRUE(QFile::setPermissions(QFileInfo(file).path(), kEveryoneReads)); },
         [](const QString& file) {
             return QStringLiteral("the folder %1 may not be opened")
                 .arg(QDir::toNativeSeparators(QFileInfo(file).path()));
         }},
        {"a write-ahead-log file in a folder that may not be written",
         [](const QString& file) {
             // The engine reads such a file through its log's index, which
             // it makes beside the file.
             sqlite3* db = nullptr;
             ASSERT_EQ(sqlite3_open_v2(QFile::encodeName(file).constData(), &db, SQLITE_OPEN_READWRITE, nullptr),
                       SQLITE_OK);
             const int rc = sqlite3_exec(db, "PRAGMA journal_mode = WAL", nullptr, nullptr, nullptr);
             sqlite3_close(db);
             ASSERT_EQ(rc, SQLITE_OK);
             ASSERT_FALSE(QFile::exists(file + "-shm"));
             ASSERT_TRUE(QFile::setPermissions(QFileInfo(file).path(), kFolderNobodyWrites));
         },
         [](const QString& file) {
             return QStringLiteral("it is in write-ahead-log mode, and the folder %1 may not be written")
                 .arg(QDir::toNativeSeparators(QFileInfo(file).path()));
         }},
        {"not a database", [](const QString& file) { ASSERT_TRUE(WriteFileBytes(file, "Species;Length\nSp;12\n")); },
         [](const QString&) { return QString(); }},
        {"a damaged page",
         [](const QString& file) {
             DamageInteriorPage(file, file.endsWith(QLatin1String(".lfq"), Qt::CaseInsensitive)
                                          ? QStringLiteral("GLF_Measures")
                                          : QStringLiteral("Species"));
         },
         [](const QString&) { return QString(); }},
        {"a truncated file", [](const QString& file) { ASSERT_TRUE(QFile::resize(file, QFileInfo(file).size() / 2)); },
         [](const QString&) { return QString(); }},
    };
    int n = 0;
    for (const Cause& cause : causes) {
        SCOPED_TRACE(cause.name);
        const QString lfqFolder = path(QStringLiteral("lfq%1").arg(++n)),
                      sceFolder = path(QStringLiteral("sce%1").arg(n));
        ASSERT_TRUE(QDir().mkpath(lfqFolder) && QDir().mkpath(sceFolder));
        const QString lfq = WriteLargeLfq(lfqFolder, QStringLiteral("catch"));
        const QString sce = WriteScenario(sceFolder);
        for (const QString& file : {lfq, sce})
            ASSERT_TRUE(QFile::setPermissions(file, kEveryoneReads));
        EXPECT_EQ(GroupedReaderSays(lfq).title.toStdString(), "(read)") << "the sound file";
        for (const QString& file : {lfq, sce}) {
            cause.apply(file);
            if (HasFatalFailure())
                return;
        }
        const QByteArray lfqBefore = FileBytes(lfq), sceBefore = FileBytes(sce);

        FreshWorker reading(kReadThroughEveryWindow, {lfq, sce, path(QStringLiteral("merged.lfq"))}, true);
        EXPECT_EQ(reading.next(), 'E');
        bool well = false;
        const QStringList lines = reading.ended(&well).split(QLatin1Char('\n'));
        EXPECT_TRUE(well);
        ASSERT_EQ(lines.size(), 4);

        const auto expected = [&](const QString& file) {
            const QString clause = cause.clause(file);
            return (clause.isEmpty() ? CorruptedFileMessage(file) : FileRefusalMessage(file, clause)).toStdString();
        };
        const bool damaged = cause.clause(lfq).isEmpty();
        const char* const windows[] = {"the grouped reader", "the grouped editor", "the Merge tool"};
        // "Invalid Data" blames the file's contents: what keeps the program
        // from a sound file is titled with what did not happen.
        const char* const notRead[] = {"File Not Read", "File Not Opened", "File Not Read"};
        for (int w = 0; w < 3; ++w) {
            const Said said = FromLine(lines[w]);
            EXPECT_EQ(said.text.toStdString(), expected(lfq)) << windows[w];
            EXPECT_EQ(said.title.toStdString(), damaged ? "Invalid Data" : notRead[w]) << windows[w];
        }
        const Said analysis = FromLine(lines[3]);
        EXPECT_EQ(analysis.text.toStdString(), expected(sce));
        // The causes of damage are listed for a damaged scenario alone: they
        // would have the user delete a sound one.
        EXPECT_EQ(analysis.title.toStdString(), damaged ? "frmErrorTB" : "File Access Error!");

        // Given back as they were: the folder entered again, the file read.
        ASSERT_TRUE(QFile::setPermissions(lfqFolder, kFolderEveryoneEnters));
        ASSERT_TRUE(QFile::setPermissions(sceFolder, kFolderEveryoneEnters));
        for (const QString& file : {lfq, sce})
            ASSERT_TRUE(QFile::setPermissions(file, kEveryoneReads));
        EXPECT_EQ(FileBytes(lfq), lfqBefore);
        EXPECT_EQ(FileBytes(sce), sceBefore);
    }
}

// A read that the system refuses for want of descriptors says so in the
// system's own words, naming the file; the file is not called corrupted.
TEST_F(ReadFailuresTest, AReadWithoutDescriptorsLeftSaysSoInTheSystemsWords)
{
    const QString lfq = WriteLfq(dir_.path(), QStringLiteral("catch"));
    const QString text = path(QStringLiteral("notes.lfq"));
    ASSERT_TRUE(WriteFileBytes(text, "Species;Length\n"));
    ForkedWorker reading(
        [&](const std::function<void(char)>&) {
            // The same ways through the reader once with descriptors to
            // spare (a sound file, a refused one): the sanitizers' checks of
            // its objects, which need a descriptor of their own, are then
            // made and kept.
            if (GroupedReaderSays(lfq).title != QLatin1String("(read)") ||
                GroupedReaderSays(text).text != CorruptedFileMessage(text))
                return QStringLiteral("(not read as sound and refused before)");
            // Every descriptor below a small limit taken.
            const rlimit few{64, 64};
            if (::setrlimit(RLIMIT_NOFILE, &few) != 0)
                return QStringLiteral("(no limit)");
            while (::dup(STDERR_FILENO) >= 0) {
            }
            if (errno != EMFILE)
                return QStringLiteral("(descriptors left)");
            return Line(GroupedReaderSays(lfq));
        },
        false);
    EXPECT_EQ(reading.next(), 'E');
    bool well = false;
    const Said said = FromLine(reading.ended(&well));
    EXPECT_TRUE(well);
    EXPECT_EQ(said.text.toStdString(),
              FileRefusalMessage(lfq, QString::fromLocal8Bit(std::strerror(EMFILE))).toStdString());
    EXPECT_EQ(said.title.toStdString(), "File Not Read");
}
