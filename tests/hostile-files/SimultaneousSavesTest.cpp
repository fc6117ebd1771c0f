// Two processes of the program, each with an editor open on one file and
// its own changes typed, save at once: exactly one is told the file was
// saved, without a question; the other finds the file changed by another
// program since it read it and asks, and No leaves the file holding the
// first one's save. Never are both told saved: each save is one write
// transaction of the engine in the file, and checks what it read under the
// engine's write lock.
#include "HostileFilesFixture.h"
#include "ScenarioParts.h"
#include "WaitGuard.h"
#include "WorkerProcess.h"

#include "core/MessageService.h"
#include "datafiles/ScenarioFile.h"
#include "editors/lf/frmLFQ.h"
#include "editors/other/frmScenario.h"
#include "storage/Database.h"
#include "storage/HiddenFiles.h"
#include "storage/LockWait.h"
#include "storage/SaveSteps.h"

#include <sqlite3.h>

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QTest>
#include <QTextEdit>

#include <memory>
#include <string>
#include <vector>

namespace {

// The editor of the file, its changes typed: the remarks of a grouped file,
// the title of a scenario.
std::unique_ptr<EditorFrame> editorWithChanges(const QString& kind, const QString& file, const QString& text)
{
    std::unique_ptr<EditorFrame> editor;
    if (kind == QLatin1String("grouped"))
        editor = std::make_unique<frmLFQ>();
    else
        editor = std::make_unique<frmScenario>();
    editor->SetCaption(file);
    editor->show();
    if (!editor->OpenFile())
        return nullptr;
    if (auto* grouped = dynamic_cast<frmLFQ*>(editor.get())) {
        grouped->rtxtLFQ->clear();
        QTest::keyClicks(grouped->rtxtLFQ, text);
    } else {
        auto* scenario = static_cast<frmScenario*>(editor.get());
        scenario->txtSCE[0]->clear();
        QTest::keyClicks(scenario->txtSCE[0], text);
    }
    return editor;
}

// args: the editor ("grouped" or "scenario"), the file, the text it types,
// the latch's folder, the worker's name and how it saves. The worker opens
// the editor, types its text, says it is ready (a file named after it in the
// latch's folder), and saves once the latch opens ("go" there), answering No
// to any question. How it saves: "at once"; "holding", pausing with the
// engine's write lock held, its write made and about to commit, until the
// other says it waits ("waiting"); or "waiting", starting once the other
// pauses so ("holding") and saying so as it waits for the lock. It says "saved" (told saved, nothing asked), "asked"
// (asked, answered No, not saved), or what else happened.
const TestWorkerRole kSaveAtOnce("simultaneous saves: save at once", [](const QStringList& args) {
    if (args.size() != 6)
        return QStringLiteral("(arguments: %1)").arg(args.join(QLatin1Char(' ')));
    ScopedScriptedResponder messages;
    const std::unique_ptr<EditorFrame> editor = editorWithChanges(args[0], args[1], args[2]);
    if (!editor)
        return QStringLiteral("(not opened: %1)").arg(messages->lastText());
    if (!editor->HasUnsavedChanges())
        return QStringLiteral("(nothing typed)");
    const QDir latch(args[3]);
    const auto say = [&](const QString& name) {
        QFile said(latch.filePath(name));
        return said.open(QIODevice::WriteOnly);
    };
    const QString how = args[5];
    bool paused = false, waited = false;
    if (how == QLatin1String("holding"))
        ObserveSaveSteps([&](SaveStep step, const QString&) {
            if (step == SaveStep::Committing && !paused) {
                paused = say(QStringLiteral("holding")) && WaitForFile(latch.filePath(QStringLiteral("waiting")));
            }
        });
    if (how == QLatin1String("waiting")) {
        const auto waits = [&] {
            if (!waited)
                waited = say(QStringLiteral("waiting"));
        };
        ObserveLockWaits([=](const QString&) { waits(); });
    }
    if (!say(args[4]) ||
        !WaitForFile(latch.filePath(how == QLatin1String("waiting") ? QStringLiteral("holding") : QStringLiteral("go"))))
        return QStringLiteral("(the latch did not open)");
    messages->queueAnswer(MsgResult::No);
    const bool saved = editor->SaveFile();
    ObserveSaveSteps({});
    ObserveLockWaits({});
    if (how == QLatin1String("holding") && !paused)
        return QStringLiteral("(not paused under the locks)");
    if (how == QLatin1String("waiting") && !waited)
        return QStringLiteral("(never waited)");
    const bool asked = messages->saw(QStringLiteral("was changed by another program since it was opened here"));
    if (saved && !asked && !editor->HasUnsavedChanges() && messages->messages().empty())
        return QStringLiteral("saved");
    if (!saved && asked && editor->HasUnsavedChanges() && messages->messages().size() == 1)
        return QStringLiteral("asked");
    return QStringLiteral("(saved %1, unsaved changes %2: %3)")
        .arg(saved)
        .arg(editor->HasUnsavedChanges())
        .arg(messages->lastText());
});

using SimultaneousSavesTest = TempDirTest;

QString storedText(const QString& kind, const QString& file)
{
    Database db(file, Database::Mode::ReadOnly);
    return db
        .scalar(kind == QLatin1String("grouped") ? QStringLiteral("SELECT \"Remarks\" FROM \"Grouped_LF\"")
                                                 : QStringLiteral("SELECT \"Title\" FROM \"Header\""))
        .toString();
}
} // namespace

TEST_F(SimultaneousSavesTest, OfTwoProcessesSavingOneFileAtOnceOneSavesAndTheOtherIsAsked)
{
    struct Row {
        const char* kind;
        bool logMode;
        const char* first; // how each saves
        const char* second;
    };
    std::vector<Row> rows;
    for (const char* kind : {"grouped", "scenario"})
        for (const bool logMode : {false, true})
            for (int repeat = 0; repeat < 2; ++repeat)
                rows.push_back({kind, logMode, "at once", "at once"});
    // The second save starts while the first holds the engine's write lock,
    // its write made and about to commit.
    for (const bool logMode : {false, true})
        rows.push_back({"grouped", logMode, "holding", "waiting"});
    int round = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.kind) + (row.logMode ? ", write-ahead-log mode" : ", rollback mode") + ", " +
                     row.first + " / " + row.second + ", round " + std::to_string(round + 1));
        const QString folder = path(QStringLiteral("round%1").arg(++round));
        const QString latch = folder + QStringLiteral("/latch");
        ASSERT_TRUE(QDir().mkpath(latch));
        const QString editorKind = QString::fromLatin1(row.kind);
        QString file;
        if (editorKind == QLatin1String("grouped")) {
            file = WriteLfq(folder, QStringLiteral("catch"));
        } else {
            file = CopyTemplateTo(QStringLiteral("SCE"), folder, QStringLiteral("fishery"));
            PutScenarioHeader(file, {QStringLiteral("Coastal"), QStringLiteral("remarks")});
        }
        if (row.logMode)
            Alter(file, {QStringLiteral("PRAGMA journal_mode = WAL")});
        const QString texts[2] = {QStringLiteral("first window's"), QStringLiteral("second window's")};
        FreshWorker first(kSaveAtOnce,
                          {editorKind, file, texts[0], latch, QStringLiteral("first"), QString::fromLatin1(row.first)},
                          false);
        FreshWorker second(kSaveAtOnce,
                           {editorKind, file, texts[1], latch, QStringLiteral("second"), QString::fromLatin1(row.second)},
                           false);
        ASSERT_TRUE(WaitForFile(latch + QStringLiteral("/first")));
        ASSERT_TRUE(WaitForFile(latch + QStringLiteral("/second")));
        QFile go(latch + QStringLiteral("/go"));
        ASSERT_TRUE(go.open(QIODevice::WriteOnly));
        go.close();
        QString said[2];
        for (int w = 0; w < 2; ++w) {
            FreshWorker& worker = w == 0 ? first : second;
            EXPECT_EQ(worker.next(), 'E');
            bool well = false;
            said[w] = worker.ended(&well);
            EXPECT_TRUE(well);
        }
        const int savedBy = said[0] == QLatin1String("saved") ? 0 : said[1] == QLatin1String("saved") ? 1 : -1;
        ASSERT_NE(savedBy, -1) << said[0].toStdString() << " / " << said[1].toStdString();
        EXPECT_EQ(said[1 - savedBy].toStdString(), "asked") << "the other of " << said[savedBy].toStdString();
        EXPECT_EQ(storedText(editorKind, file), texts[savedBy]);
    }
}
