// Routing of the Assess, Support, Sample Manipulation and Import items: the
// file check against the active file, its question, and the single instance
// of each window.
#include "ShellFixture.h"

#include "core/MessageService.h"
#include "core/SettingsStore.h"
#include "common/frmImport.h"
#include "shell/PlaceholderWindows.h"
#include "shell/Routing.h"

#include <QAction>
#include <QMdiArea>
#include <QMdiSubWindow>

#include <string_view>

namespace {
// These texts are compared whole with the message shown, so wording, punctuation and the spaces
// where the literals join all count.
const QString kLFQ = "This routine requires grouped length frequencies (LFQ). No active length frequency file "
                     "detected. Do you want to continue and locate a valid file manually?";
const QString kLAA = "This routine requires length-at-age data file. No active length-at-age file detected. Do you "
                     "want to continue and locate a valid file manually?";
const QString kMSD = "This routine requires Mean and Standard Deviation (MSD) file. No active Mean and Standard "
                     "Deviation file detected. Do you want to continue and locate a valid file manually?";
const QString kGIN = "This routine requires Growth Increment File (GIN). No active Growth Increment file detected. Do "
                     "you want to continue and locate a valid file manually?";
const QString kPRB = "This routine requires probability of capture file (PRB). No active probability of capture file "
                     "detected. Do you want to continue and locate a valid file manually?";
const QString kGILL = "This routine requires length frequency file (LFQ) with two sample representing catches from "
                      "two gillnets of different sizes. No active length frequency file detected. Do you want to "
                      "continue and locate a valid file manually?";
const QString kCAA = "This routine requires catch-at-age file (CAA). No active catch-at-age file detected. Do you "
                     "want to continue and locate a valid file manually?";
const QString kSCE = "This routine requires a fishery scenario (SCE). No active fishery scenario file detected. The "
                     "FILE menu allows you to create a fishery scenario file for use with this routine. Do you want to "
                     "continue and locate a valid file manually?";
// The only text here that asks nothing; it goes with a lone OK button.
const QString kXYF = "This routine requires two-column regression data file (XYF). Please load before proceeding.";
// Shared by all the SMMenu rows. The routing test recognises those rows by the address of this
// string, so a copy with the same words would not do.
const QString kSM = "WARNING! No active length frequency file loaded. The sample manipulation routines require length "
                    "frequency file. Do you want to continue?";

// One expected route: what the menu item is called and says, which file type it needs, what is
// asked when that type is not active, and which window opens.
struct Route {
    const char* action;
    const char* caption;
    const char* type; // required type, "" for none
    // Null exactly where type is empty. It is dereferenced only after the routes without a type
    // have been skipped, so a row with a type needs a message.
    const QString* message;
    const char* window;
};

// An action in a group is named with its index, so "ZMenu(3)" is the item that
// RouteMenuItem("ZMenu", 3) reaches. In captions a single & marks the shortcut letter and && shows
// one ampersand. The indices of ZMenu jump from 1 to 3, a gap that a later test relies on.
const Route kRoutes[] = {
    {"LFMenu(0)", "&ELEFAN I", "LFQ", &kLFQ, "frmELEFAN1"},
    {"LFMenu(1)", "&Shepherd's Method", "LFQ", &kLFQ, "frmShepherd"},
    {"LFMenu(2)", "&Powell-Wetherall Plot", "LFQ", &kLFQ, "frmPWPlot"},
    {"LAAMnu", "&Analysis of Length-at-Age data", "LAA", &kLAA, "frmLAAAnalysis"},
    {"MPAMenu(0)", "&Bhattacharya's Method", "LFQ", &kLFQ, "frmBhattacJov"},
    {"MPAMenu(1)", "&NORMSEP", "LFQ", &kLFQ, "frmNORMSEP_Simplex"},
    {"MPAMenu(2)", "&Linking of Means", "MSD", &kMSD, "frmLinking"},
    {"GINMenu(0)", "&Gulland && Holt Plot", "GIN", &kGIN, "frmGulland"},
    {"GINMenu(1)", "&Munro's Method", "GIN", &kGIN, "frmMunro"},
    {"GINMenu(2)", "&Fabens' Method", "GIN", &kGIN, "frmFaben"},
    {"GINMenu(3)", "&Appeldoorn's Method", "GIN", &kGIN, "frmAppledoorn"},
    {"ZMenu(0)", "&Length-converted Catch Curve", "LFQ", &kLFQ, "frmCatchCurve"},
    {"ZMenu(1)", "&Jones && van Zalinge Plot", "LFQ", &kLFQ, "frmJonesZalinge"},
    {"ZMLMenu(0)", "&Beverton && Holt Model", "", nullptr, "frmBHMort"},
    {"ZMLMenu(1)", "&Ault && Ehrhardt Method", "", nullptr, "frmAultErh"},
    {"ZMenu(3)", "&Hoenig's Models", "", nullptr, "frmHoenig"},
    {"MMenu(0)", "&Rikhter && Efanov's Method", "", nullptr, "frmRikEfa"},
    {"MMenu(1)", "&Pauly's M Equation", "", nullptr, "frmPaulyM"},
    {"MMenu(2)", "&M from Selection Data", "PRB", &kPRB, "frmMunro2"},
    {"RecruitMnu", "&Recruitment Patterns", "LFQ", &kLFQ, "frmRecruit"},
    {"ProbMnu(0)", "&Trawl-type Selection", "PRB", &kPRB, "frmProbability2"},
    {"ProbMnu(1)", "&Gillnet Selection", "LFQ", &kGILL, "frmGillNet"},
    {"VPAMenu(0)", "&Age-Structure VPA", "CAA", &kCAA, "frmVPA1"},
    {"VPAMenu(1)", "&Length-Structured VPA", "LFQ", &kLFQ, "frmVPA2"},
    {"mnuYR(0)", "&Knife-edge", "", nullptr, "frmYRKnife"},
    {"mnuYR(1)", "&Selection Ogive", "", nullptr, "frmYRSelection"},
    {"TBMenu(0)", "&Thompson && Bell Yield-Stock Prediction", "SCE", &kSCE, "frmThompson"},
    {"SimulMenu", "&Simulation of Length-frequencies", "", nullptr, "frmSimulate"},
    {"SampWtMenu", "Sample &Weight Estimation", "", nullptr, "frmSampleWt"},
    {"BarGraphMenu", "&VBGF and L/F Plot", "", nullptr, "frmVBGFPlot"},
    {"MaxLengthMenu", "&Maximum Length Estimation", "", nullptr, "frmLmax"},
    {"IndicesMenu", "&Growth Performance Indices", "", nullptr, "frmPhiPrime"},
    {"RegressMenu", "&Regression Analysis", "XYF", &kXYF, "frmRegress"},
    {"SMMenu(0)", "&Merge Files", "LFQ", &kSM, "frmMerge"},
    {"SMMenu(1)", "&Correct using Probabilities of Capture", "LFQ", &kSM, "frmCorrect"},
    {"SMMenu(2)", "&Adjust Class Interval", "LFQ", &kSM, "frmAdjust"},
    {"SMMenu(3)", "&Smooth Data File", "LFQ", &kSM, "frmSmooth"},
    {"SMMenu(4)", "&Pool Samples", "LFQ", &kSM, "frmPool"},
    {"SMMenu(5)", "C&onvert Files", "LFQ", &kSM, "frmConvert"},
    {"SMMenu(6)", "&Raise Samples", "LFQ", &kSM, "frmRaise"},
    {"ImportMenu", "&Import Old Tanvo L/F Files...", "", nullptr, "frmImport"},
};

// Leaves no child window behind, so that the next null check on analysisWindow() speaks of the
// latest trigger and not of an earlier one.
void closeAll(frmMain& w)
{
    w.mdiArea()->closeAllSubWindows();
    // Closing may only schedule the deletion; delivering the deferred events here finishes it
    // before the next step looks for the window.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}
} // namespace

TEST_F(ShellTest, EveryItemChecksTheActiveFileAsksAndOpensItsWindow)
{
    frmMain& w = main();
    // Ties the table to the program's own list: an item added there without a row here fails,
    // instead of going untested.
    EXPECT_EQ(std::size(kRoutes), RouteItems().size());
    for (const Route& r : kRoutes) {
        SCOPED_TRACE(r.action);
        QAction* item = w.action(r.action);
        ASSERT_NE(item, nullptr);
        // Compared with the ampersands still in, so a changed shortcut letter fails too.
        EXPECT_EQ(item->text(), r.caption);
        // Only the item of the routine that is not ready is hidden.
        EXPECT_EQ(item->isVisible(), std::string_view(r.window) != "frmMunro2");
        // Also decides the wrong file used below: data.MSD for every typed route but the MSD one,
        // which gets data.LFQ because data.MSD would satisfy it.
        const QString type = r.type;
        // Both flags compare addresses, not texts: the message a row points to also settles the
        // expected title and buttons.
        const bool sm = r.message == &kSM;
        const bool refuses = r.message == &kXYF;
        // The routing alone is under test: the real windows read their files.
        ScopedAnalysisFactory placeholder(
            r.window, [&r] { return new PlaceholderAnalysisWindow(r.window, PlainCaption(r.caption)); });

        // The matching type, typed in lower case, opens the window without a question.
        ScopedScriptedResponder responder;
        // For LFQ this sets data.lfq, so the check has to ignore the case of the extension, unlike
        // the menu state codes, where "lfq" is unknown.
        if (!type.isEmpty())
            SetActiveFilePath(path("data." + type.toLower()));
        else
            SetActiveFilePath("No Active File");
        item->trigger();
        EXPECT_TRUE(responder->messages().empty()) << responder->lastText().toStdString();
        ASSERT_NE(w.analysisWindow(r.window), nullptr);
        // Being open is not enough: the new window must also be the active child.
        EXPECT_EQ(w.activeChild()->widget(), w.analysisWindow(r.window));
        closeAll(w);
        // A route that needs no file has no question to ask, so the steps with a wrong file do not
        // apply.
        if (type.isEmpty())
            continue;

        // Another type: the question; No opens nothing.
        SetActiveFilePath(path(type == "MSD" ? "data.LFQ" : "data.MSD"));
        // The answer is queued before the trigger because the message is answered while trigger()
        // is still running.
        responder->queueAnswer(MsgResult::No);
        item->trigger();
        // The responder was created for this route and recorded nothing in the first step, so this
        // is the first message. The assertion also guards the back() that follows.
        ASSERT_EQ(responder->messages().size(), 1u);
        // A reference into the recorded list, read only before the next trigger adds to that list.
        const MessageRecord& m = responder->messages().back();
        EXPECT_EQ(m.text, *r.message);
        EXPECT_EQ(m.icon, MsgIcon::Exclamation);
        EXPECT_EQ(m.title, sm ? "WARNING! No Active File" : "Invalid Data");
        // The regression route has nothing to choose, so it offers OK alone although a No was
        // queued.
        EXPECT_EQ(m.buttons, refuses ? MsgButtons::OK : MsgButtons::YesNo);
        EXPECT_EQ(w.analysisWindow(r.window), nullptr);

        // Yes opens it, empty; the regression refuses whatever the answer.
        responder->queueAnswer(MsgResult::Yes);
        item->trigger();
        // The count runs on from the first question: two in all means that this trigger asked
        // exactly once more.
        EXPECT_EQ(responder->messages().size(), 2u);
        // For every typed route but the regression, Yes opens the window although the active file
        // still has the wrong type.
        EXPECT_EQ(w.analysisWindow(r.window) != nullptr, !refuses);
        closeAll(w);
    }
}

TEST_F(ShellTest, SampleManipulationReadsAnUnsetActiveFileAsNoTypeAtAll)
{
    frmMain& w = main();
    // Removes the stored value altogether, which is a different case from the "No Active File"
    // text the routing test stores.
    DeleteSetting(kRunTimeApp, kRunTimeSection, "LastActive");
    ScopedScriptedResponder responder;
    responder->queueAnswer(MsgResult::No);
    w.action("SMMenu(4)")->trigger();
    // The missing setting must lead to the usual question, not to an error or a silent opening.
    EXPECT_EQ(responder->lastText(), kSM);
    EXPECT_EQ(w.analysisWindow("frmPool"), nullptr);
}

TEST_F(ShellTest, AnOpenWindowComesToTheFrontWithoutLoadingAgain)
{
    // Counts the factory calls. The lambda holds it by reference, so it is declared before the
    // factory that uses it.
    int loads = 0;
    ScopedAnalysisFactory factory("frmELEFAN1", [&loads] {
        ++loads;
        return new PlaceholderAnalysisWindow("frmELEFAN1", "ELEFAN I");
    });
    frmMain& w = main();
    SetActiveFilePath(path("a.LFQ"));
    w.action("LFMenu(0)")->trigger();
    QWidget* first = w.analysisWindow("frmELEFAN1");
    // Hoenig's models need no file, so no question comes up here, where no answers are scripted.
    w.action("ZMenu(3)")->trigger(); // another window in front
    // Still an LFQ file, so the type check passes again; only the path differs, and even that must
    // not make the open window load anew.
    SetActiveFilePath(path("b.LFQ"));
    w.action("LFMenu(0)")->trigger();
    EXPECT_EQ(loads, 1);
    // The same pointer shows that the first window was brought forward and not replaced by a
    // second one.
    EXPECT_EQ(w.analysisWindow("frmELEFAN1"), first);
    EXPECT_EQ(w.activeChild()->widget(), first);
    // The two are the ELEFAN window and the Hoenig window; a duplicate would make three.
    EXPECT_EQ(w.mdiArea()->subWindowList().size(), 2);

    // Closed, it loads anew at the next opening.
    w.activeChild()->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The lookup must forget a closed window, or the next trigger would try to raise one that is
    // gone.
    EXPECT_EQ(w.analysisWindow("frmELEFAN1"), nullptr);
    w.action("LFMenu(0)")->trigger();
    EXPECT_EQ(loads, 2);
}

TEST_F(ShellTest, AWindowWhoseLoadFailsGivesTheDefectReportAndTheProgramGoesOn)
{
    // Knife-edge included: every item has the guard.
    for (const char* name : {"frmHoenig", "frmYRKnife"}) {
        // The return type is written out because a body that only throws would otherwise be
        // deduced as void.
        ScopedAnalysisFactory factory(name, []() -> QWidget* { throw std::runtime_error("load failed"); });
        frmMain& w = main();
        ScopedScriptedResponder responder;
        // Wrapping one side in QString makes == compare the text; two plain char pointers would
        // compare addresses. The choice gives ZMenu 3 for frmHoenig and mnuYR 0 for frmYRKnife.
        w.RouteMenuItem(name == QString("frmHoenig") ? "ZMenu" : "mnuYR", name == QString("frmHoenig") ? 3 : 0);
        // One report for one failure; the assertion also protects the [0] below.
        ASSERT_EQ(responder->messages().size(), 1u) << name;
        const MessageRecord& m = responder->messages()[0];
        EXPECT_TRUE(m.text.startsWith("Programming defect detected. load failed (Source:frmMain."))
            << m.text.toStdString();
        // Only the fixed parts are checked: what stands between "frmMain." and "; Number:0", and
        // what follows the last colon, may vary.
        EXPECT_TRUE(m.text.contains("; Number:0). Please notify the developer: "));
        EXPECT_EQ(m.title, "Programming Defect...");
        EXPECT_EQ(m.icon, MsgIcon::Critical);
        EXPECT_EQ(m.buttons, MsgButtons::OK);
        EXPECT_EQ(w.analysisWindow(name), nullptr);
        // The exception must not leave an empty child frame behind in the MDI area.
        EXPECT_TRUE(w.mdiArea()->subWindowList().isEmpty());
    }
    // The program goes on: another item still opens its window.
    main().RouteMenuItem("MMenu", 1);
    // Opened after both failures, to show that they did not block later routing.
    EXPECT_NE(main().analysisWindow("frmPaulyM"), nullptr);
}

TEST_F(ShellTest, ThompsonAndBellDisablesToolbarSaveEvenWhenAnsweredNo)
{
    frmMain& w = main();
    // Switches the toolbar's Save on first; without this the check below could pass on a button
    // that was off all along.
    w.SetMenuState("LFQ");
    ScopedScriptedResponder responder;
    responder->queueAnswer(MsgResult::No);
    w.action("TBMenu(0)")->trigger();
    // The button goes off although No keeps the window from opening, so the disabling does not
    // depend on the answer.
    EXPECT_FALSE(w.toolbarButton("Save")->isEnabled());
    EXPECT_EQ(w.analysisWindow("frmThompson"), nullptr);
}

TEST_F(ShellTest, AGroupIndexWithoutAnItemOpensNothing)
{
    frmMain& w = main();
    ScopedScriptedResponder responder;
    // Index 2 falls in the gap between ZMenu(1) and ZMenu(3), while 7 lies past the last LFMenu
    // item, so both kinds of missing index are tried.
    w.RouteMenuItem("ZMenu", 2);
    w.RouteMenuItem("LFMenu", 7);
    EXPECT_TRUE(w.mdiArea()->subWindowList().isEmpty());
    // No message either: a missing item is ignored quietly and does not raise the defect report.
    EXPECT_TRUE(responder->messages().empty());
}

TEST_F(ShellTest, ARegisteredWindowReplacesItsPlaceholderAndMayStayOnTop)
{
    ScopedAnalysisFactory factory("frmPaulyM", [] {
        auto* window = new QWidget;
        window->setWindowTitle("Pauly's M");
        // Set on the widget while it has no parent. The check below looks at the MDI child around
        // it, so the shell has to carry the wish over to that frame.
        SetTopMost(window, true);
        return window;
    });
    frmMain& w = main();
    w.action("MMenu(1)")->trigger();
    QWidget* window = w.analysisWindow("frmPaulyM");
    ASSERT_NE(window, nullptr);
    // The cast gives null for any other class, which shows that the registered factory was used.
    EXPECT_EQ(dynamic_cast<PlaceholderAnalysisWindow*>(window), nullptr);
    EXPECT_EQ(w.activeChild()->windowTitle(), "Pauly's M");
    EXPECT_TRUE(w.activeChild()->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    // A placeholder says what it stands for.
    const ScopedAnalysisFactory unbuilt("frmRikEfa", {});
    w.action("MMenu(0)")->trigger();
    auto* placeholder = dynamic_cast<PlaceholderAnalysisWindow*>(w.analysisWindow("frmRikEfa"));
    ASSERT_NE(placeholder, nullptr);
    // The caption "&Rikhter && Efanov's Method" loses its shortcut mark and keeps one ampersand as
    // the title.
    EXPECT_EQ(placeholder->windowTitle(), "Rikhter & Efanov's Method");
    EXPECT_TRUE(placeholder->message().contains("not built yet"));
}

TEST_F(ShellTest, FileImportOpensTheImportWindow)
{
    frmMain& w = main();
    // No factory is put in place here, unlike in the routing test, so the item opens what the
    // program itself registered.
    w.action("ImportMenu")->trigger();
    QWidget* window = w.analysisWindow("frmImport");
    ASSERT_NE(window, nullptr);
    // The routing test only proves that some window opens under this name; the cast proves that it
    // is the real import window.
    EXPECT_NE(dynamic_cast<frmImport*>(window), nullptr);
}
