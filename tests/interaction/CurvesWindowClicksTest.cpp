// The yield-per-recruit windows clicked as a user clicks them with the cursor
// in an input box: Cancel stops the computation under way on its first click
// (leaving the box for it starts none), "2D Analysis" and Print act on their
// first click also over many classes (a box left as it was draws nothing
// again; a drawing the box starts keeps them), a press on the window beside
// its buttons leaves the box where it is, one press on the slider's track
// moves the slider one step and the box's refusal comes once, after the
// press, and a refusal is told once although its message box takes the
// activation from the window.
//
// The mouse goes through the window as the pointer's events do
// (PointerEvents.h): a control hidden and shown again under the pressed
// button loses that routing.
#include "HeldLongTasks.h"
#include "InteractionFixture.h"
#include "MouseAtMessages.h"
#include "PdfText.h"
#include "PointerEvents.h"
#include "ProbabilityFiles.h"
#include "WaitGuard.h"
#include "WindowWaits.h"

#include "analyses/ypr/YRWindowParts.h"
#include "analyses/ypr/frm2DYRKnife.h"
#include "analyses/ypr/frm2DYRSelection.h"
#include "analyses/ypr/frmYRKnife.h"
#include "analyses/ypr/frmYRSelection.h"
#include "common/NumericInput.h"
#include "datafiles/PRBWriter.h"
#include "graphics/PictureArea.h"
#include "graphics/PrintDialogService.h"
#include "graphics/Surface3D.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

#include <cmath>
#include <functional>
#include <memory>
#include <utility>

namespace {
// A probabilities file of `classes` classes of 0.01 cm from 10 cm under a logistic ogive.
QString WriteOgive(const QString& file, int classes)
{
    PRBFileContents c;
    c.Speciesname = QStringLiteral("Nemipterus");
    c.Other_ID = QStringLiteral("Trawl");
    c.Unit_Of_Measurement = QStringLiteral("cm");
    c.records.reserve(static_cast<std::size_t>(classes));
    for (int k = 0; k < classes; ++k)
        c.records.push_back(
            {10.0 + 0.01 * k, static_cast<float>(1.0 / (1.0 + std::exp(-10.0 * (k - classes / 2.0) / classes)))});
    QString error;
    EXPECT_TRUE(WritePRBFile(file, c, ComputedFrom::NoFile(), &error)) << error.toStdString();
    return file;
}

// A left click into a box, then its text replaced by typing; the cursor stays in the box.
void ClickAndType(QLineEdit* box, const QString& text)
{
    PointerClick(box, Qt::LeftButton);
    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(box, text);
}

// The middle of the scroll bar's track right of its handle: a click there
// moves the bar one page step.
QPoint RightOfHandle(QScrollBar* bar)
{
    QStyleOptionSlider option;
    option.initFrom(bar);
    option.subControls = QStyle::SC_All;
    option.orientation = bar->orientation();
    option.minimum = bar->minimum();
    option.maximum = bar->maximum();
    option.sliderPosition = bar->sliderPosition();
    option.sliderValue = bar->value();
    option.singleStep = bar->singleStep();
    option.pageStep = bar->pageStep();
    return bar->style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarAddPage, bar).center();
}

// Shows each message as a message box shows it: a window of its own that is
// activated, so that the window behind loses the keyboard focus while the
// message is read, and is then closed and the window behind activated again.
// Each message then goes on to the scripted responder.
class ActivatingMessages : public MessageResponder {
public:
    explicit ActivatingMessages(std::shared_ptr<MessageResponder> next) : next_(std::move(next)) {}
    MsgResult respond(const MessageRecord& message) override
    {
        // A message asked for while another is read is only counted.
        if (showing_)
            return next_->respond(message);
        showing_ = true;
        QWidget* behind = QApplication::activeWindow();
        QDialog box;
        box.setWindowTitle(message.title);
        box.resize(320, 120);
        box.show();
        EXPECT_TRUE(ActivateWindow(&box));
        box.hide();
        if (behind) {
            EXPECT_TRUE(ActivateWindow(behind));
        }
        showing_ = false;
        return next_->respond(message);
    }

private:
    std::shared_ptr<MessageResponder> next_;
    bool showing_ = false;
};

// Installs a responder in front of the scripted one for its lifetime.
template <class Responder> struct InFront {
    InFront() : responder(std::make_shared<Responder>(CurrentMessageResponder()))
    {
        previous = InstallMessageResponder(responder);
    }
    ~InFront() { InstallMessageResponder(previous); }
    std::shared_ptr<Responder> responder;
    std::shared_ptr<MessageResponder> previous;
};

// A curves window's box given a text it refuses with a message.
struct RefusedBox {
    const char* what;
    YRCurvesWindow* curves;
    int box;
    const char* text;
    const char* refusal; // in the message
};

class CurvesWindowClicksTest : public InteractionTest {
protected:
    // The window's frame in front in the workspace, as a click on its title
    // bar brings it, and the main window active.
    static bool toFront(QWidget* w)
    {
        if (auto* sub = qobject_cast<QMdiSubWindow*>(w->parentWidget()))
            sub->mdiArea()->setActiveSubWindow(sub);
        settle();
        return ActivateWindow(w);
    }
    // The selection-ogive window opened from its menu with the file loaded by its button.
    frmYRSelection* openSelection(const QString& file)
    {
        main().action(QStringLiteral("mnuYR(1)"))->trigger();
        settle();
        auto* w = qobject_cast<frmYRSelection*>(main().analysisWindow(QStringLiteral("frmYRSelection")));
        if (!w)
            return nullptr;
        QTabBar* tabs = w->vaTabPro1->tabBar();
        PointerClick(tabs, Qt::LeftButton, {}, tabs->tabRect(1).center());
        settle();
        (*files_)->queuePath(file);
        PointerClick(w->cmdSelection, Qt::LeftButton);
        w->WaitForLoad();
        w->WaitForSurface();
        return w;
    }
    // The curves window opened by "2D Analysis", active, its first drawing done.
    static YRCurvesWindow* openCurves(YRSurfaceWindow* surface)
    {
        PointerClick(surface->cmdYRKnife[YRSurfaceWindow::k2DAnalysis], Qt::LeftButton);
        settle();
        auto* curves = qobject_cast<YRCurvesWindow*>(surface->curvesWindow());
        if (!curves || !ActivateWindow(curves) ||
            !QTest::qWaitFor([&] { return !curves->isComputing() && curves->drawCount() > 0; }, kWorkGuardMs))
            return nullptr;
        return curves;
    }
    // The curves window of the selection ogive over classes enough for its
    // drawings to be computed on a worker, its first drawing done; null when
    // it did not open.
    YRCurvesWindow* openWorkerCurves()
    {
        frmYRSelection* w = openSelection(WriteOgive(path(QStringLiteral("ogive.prb")), 8000));
        return w ? openCurves(w) : nullptr;
    }
    // The curves windows of both surface windows, the selection ogive's over
    // five classes of 1 cm from 10 cm; null for one that did not open.
    std::pair<YRCurvesWindow*, YRCurvesWindow*> openBothCurves()
    {
        frmYRSelection* selection =
            openSelection(WriteProbabilityFile(path(QStringLiteral("retention.prb")), {0.1f, 0.3f, 0.6f, 0.8f, 0.9f}));
        YRCurvesWindow* selectionCurves = selection ? openCurves(selection) : nullptr;
        main().action(QStringLiteral("mnuYR(0)"))->trigger();
        settle();
        auto* knife = qobject_cast<frmYRKnife*>(main().analysisWindow(QStringLiteral("frmYRKnife")));
        return {selectionCurves, knife ? openCurves(knife) : nullptr};
    }
};
} // namespace

TEST_F(CurvesWindowClicksTest, CancelStopsTheComputationOnItsFirstClickWithTheCursorInABox)
{
    YRCurvesWindow* curves = openWorkerCurves();
    ASSERT_NE(curves, nullptr) << (*messages_)->lastText().toStdString();
    QLineEdit* loo = curves->txt2DYRKnife[0];
    const QString drawnLoo = loo->text();
    const int drawnPosition = curves->hsrl2DYRKnife->value();
    (*messages_)->clear();

    // A step of the slider, held at the latch; then the cursor into the Loo
    // box, a new Loo typed, and one click on Cancel.
    HeldLongTasks held;
    curves->hsrl2DYRKnife->setFocus();
    QTest::keyClick(curves->hsrl2DYRKnife, Qt::Key_Right);
    settle();
    ASSERT_TRUE(curves->isComputing());
    ASSERT_TRUE(curves->cmdCancel2DYR->isVisible());
    ClickAndType(loo, QStringLiteral("95"));
    PointerClick(curves->cmdCancel2DYR, Qt::LeftButton);
    settle();
    EXPECT_FALSE(curves->isComputing()) << "the click left the box and started a computation, which it did not cancel";
    EXPECT_FALSE(curves->cmdCancel2DYR->isVisible());
    // Cancel gives up what was asked for since the drawing on show.
    EXPECT_EQ(loo->text().toStdString(), drawnLoo.toStdString());
    EXPECT_EQ(curves->hsrl2DYRKnife->value(), drawnPosition);
    EXPECT_EQ(curves->drawCount(), 1);
    EXPECT_TRUE((*messages_)->messages().empty()) << (*messages_)->lastText().toStdString();
    held.release();
    settle();
    EXPECT_FALSE(curves->isComputing());
    EXPECT_EQ(curves->drawCount(), 1);

    // Without a computation under way, a box left for the picture is drawn.
    ClickAndType(loo, QStringLiteral("95"));
    PointerClick(curves->pic2DYRKnife, Qt::LeftButton);
    settle();
    ASSERT_TRUE(QTest::qWaitFor([&] { return curves->drawCount() == 2; }, kWorkGuardMs));
    EXPECT_EQ(curves->BuildReport()->content().looText, QStringLiteral("95"));
}

TEST_F(CurvesWindowClicksTest, SurfaceCancelStopsTheSurfaceOnItsFirstClickWithTheCursorInABox)
{
    // Classes enough for the surface to be computed on a worker.
    frmYRSelection* w = openSelection(WriteOgive(path(QStringLiteral("ogive.prb")), 25000));
    ASSERT_NE(w, nullptr) << (*messages_)->lastText().toStdString();
    ASSERT_TRUE((*messages_)->messages().empty()) << (*messages_)->lastText().toStdString();
    QTabBar* tabs = w->vaTabPro1->tabBar();
    PointerClick(tabs, Qt::LeftButton, {}, tabs->tabRect(0).center());
    settle();

    // Biomass asked for, held at the latch; then a new M/K typed and one click on Cancel.
    HeldLongTasks held;
    QRadioButton* biomass = w->optYRKnife[1];
    PointerClick(biomass, Qt::LeftButton, {}, QPoint(8, biomass->height() / 2));
    settle();
    ASSERT_TRUE(w->IsComputing());
    ClickAndType(w->txtYRKnife[0], QStringLiteral("1.5"));
    PointerClick(w->cmdCancelSurface, Qt::LeftButton);
    settle();
    EXPECT_FALSE(w->IsComputing()) << "the click left the box and started a surface, which it did not cancel";
    EXPECT_FALSE(w->cmdCancelSurface->isVisible());
    EXPECT_TRUE((*messages_)->messages().empty()) << (*messages_)->lastText().toStdString();
    held.release();
    settle();
    EXPECT_FALSE(w->IsComputing());

    // The M/K typed is drawn once its box is left for another control.
    PointerClick(w->txtYRKnife[0], Qt::LeftButton);
    PointerClick(w->txtYRKnife[1], Qt::LeftButton);
    settle();
    w->WaitForSurface();
    ASSERT_TRUE(w->chtYRKnife->isVisible());
    EXPECT_EQ(w->chtYRKnife->grid().values,
              SelectionSurface(1.5f, ConvertTextToSingle(w->looText()), w->selectionData(), frmYRSelection::kGridSize,
                               SurfaceQuantity::Biomass)
                  .values);

    // Print clicked from a box with another M/K: that M/K is drawn first, on
    // a worker (held), and Print waits for its surface: it prints nothing of
    // the surface before, and prints the new one once it is shown.
    PointerClick(w->txtYRKnife[0], Qt::LeftButton);
    settle();
    w->WaitForSurface();
    ASSERT_TRUE(w->cmdYRKnife[YRSurfaceWindow::kPrint]->isEnabled());
    held.hold();
    ScopedScriptedPrintDialog print;
    QTest::keyClick(w->txtYRKnife[0], Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(w->txtYRKnife[0], QStringLiteral("2"));
    PointerClick(w->cmdYRKnife[YRSurfaceWindow::kPrint], Qt::LeftButton);
    settle();
    EXPECT_TRUE(w->IsComputing());
    EXPECT_TRUE(print->requests().empty()) << "the surface of the M/K before was printed";
    held.release();
    w->WaitForSurface();
    EXPECT_EQ(w->chtYRKnife->grid().values,
              SelectionSurface(2.0f, ConvertTextToSingle(w->looText()), w->selectionData(), frmYRSelection::kGridSize,
                               SurfaceQuantity::Biomass)
                  .values);
    EXPECT_EQ(print->requests().size(), 1u) << "the click on Print was lost";
    EXPECT_TRUE(w->cmdYRKnife[YRSurfaceWindow::kPrint]->isEnabled());
}

TEST_F(CurvesWindowClicksTest, TwoDAnalysisOpensOnItsFirstClickFromABoxOverManyClasses)
{
    // Classes enough for the surface (and the curves) to be computed on a worker.
    frmYRSelection* w = openSelection(WriteOgive(path(QStringLiteral("ogive.prb")), 25000));
    ASSERT_NE(w, nullptr) << (*messages_)->lastText().toStdString();
    ASSERT_TRUE(w->chtYRKnife->isVisible()) << (*messages_)->lastText().toStdString();
    QTabBar* tabs = w->vaTabPro1->tabBar();
    PointerClick(tabs, Qt::LeftButton, {}, tabs->tabRect(0).center());
    settle();
    QPushButton* twoD = w->cmdYRKnife[YRSurfaceWindow::k2DAnalysis];

    struct Case {
        const char* what;
        const char* mk; // typed into M/K; none: the cursor only passes through Loo
    };
    for (const Case& c : {Case{"a box left as it was", nullptr}, Case{"a new M/K typed", "1.5"}}) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(toFront(w));
        ASSERT_EQ(w->curvesWindow(), nullptr);
        (*messages_)->clear();
        QLineEdit* box = c.mk ? w->txtYRKnife[0] : w->txtYRKnife[1];
        if (c.mk)
            ClickAndType(box, QString::fromLatin1(c.mk));
        else
            PointerClick(box, Qt::LeftButton);
        // The work the click starts waits at the latch while the click is done.
        HeldLongTasks held;
        PointerClick(twoD, Qt::LeftButton);
        settle();
        auto* curves = qobject_cast<YRCurvesWindow*>(w->curvesWindow());
        ASSERT_NE(curves, nullptr) << "the first click on 2D Analysis did nothing";
        EXPECT_TRUE(curves->isVisible());
        EXPECT_NE(QApplication::focusWidget(), w->cmdYRKnife[YRSurfaceWindow::kClose]);
        // A box left as it was draws nothing again; a new M/K is drawn.
        EXPECT_EQ(w->IsComputing(), c.mk != nullptr);
        EXPECT_TRUE(twoD->isEnabled());
        held.release();
        w->WaitForSurface();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !curves->isComputing() && curves->drawCount() > 0; }, kWorkGuardMs));
        EXPECT_EQ(curves->txt2DYRKnife[1]->text(), w->mkText());
        ASSERT_TRUE(w->chtYRKnife->isVisible());
        EXPECT_EQ(w->chtYRKnife->grid().values,
                  SelectionSurface(ConvertTextToSingle(w->mkText()), ConvertTextToSingle(w->looText()),
                                   w->selectionData(), frmYRSelection::kGridSize, SurfaceQuantity::Yield)
                      .values);
        EXPECT_TRUE((*messages_)->messages().empty()) << (*messages_)->lastText().toStdString();
        CloseWithFrame(curves);
        settle();
    }
}

TEST_F(CurvesWindowClicksTest, CancelStopsADrawingABoxLeftByTabStartedAndAPressBesideItDrawsNothing)
{
    YRCurvesWindow* curves = openWorkerCurves();
    ASSERT_NE(curves, nullptr) << (*messages_)->lastText().toStdString();
    QLineEdit* loo = curves->txt2DYRKnife[0];
    QLineEdit* mk = curves->txt2DYRKnife[1];
    const QString drawnLoo = loo->text();
    (*messages_)->clear();

    // A new Loo, Tab to M/K: its drawing held at the latch; one click on Cancel.
    HeldLongTasks held;
    ClickAndType(loo, QStringLiteral("95"));
    QTest::keyClick(loo, Qt::Key_Tab);
    settle();
    ASSERT_TRUE(curves->isComputing());
    ASSERT_TRUE(mk->hasFocus());
    const QPoint cancelAt = curves->cmdCancel2DYR->geometry().center();
    PointerClick(curves->cmdCancel2DYR, Qt::LeftButton);
    settle();
    EXPECT_FALSE(curves->isComputing()) << "the first click on Cancel did not stop the drawing";
    EXPECT_EQ(loo->text().toStdString(), drawnLoo.toStdString());
    EXPECT_EQ(curves->drawCount(), 1);
    held.release();

    // The new Loo again, drawn to the end; then a press where Cancel was, on
    // the window's background, with the cursor in M/K: the box is not left,
    // and nothing is drawn again (any drawing would wait at the latch).
    ClickAndType(loo, QStringLiteral("95"));
    QTest::keyClick(loo, Qt::Key_Tab);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !curves->isComputing() && curves->drawCount() == 2; }, kWorkGuardMs));
    ASSERT_TRUE(mk->hasFocus());
    held.hold();
    PointerClick(curves, Qt::LeftButton, {}, cancelAt);
    settle();
    EXPECT_FALSE(curves->isComputing()) << "a press beside the buttons started a drawing";
    EXPECT_TRUE(mk->hasFocus());
    held.release();
    settle();
    EXPECT_EQ(curves->drawCount(), 2);
    EXPECT_EQ(curves->BuildReport()->content().looText, QStringLiteral("95"));
    EXPECT_TRUE((*messages_)->messages().empty()) << (*messages_)->lastText().toStdString();
}

TEST_F(CurvesWindowClicksTest, OnePressOnTheSliderTrackWithARefusedBoxMovesOneStepAndTellsTheRefusalOnceAfterThePress)
{
    const auto [selectionCurves, knifeCurves] = openBothCurves();
    ASSERT_NE(selectionCurves, nullptr) << (*messages_)->lastText().toStdString();
    ASSERT_NE(knifeCurves, nullptr) << (*messages_)->lastText().toStdString();

    const RefusedBox cases[] = {
        {"selection ogive, Loo", selectionCurves, 0, "abc", "(Loo)"},
        {"knife-edge, M/K", knifeCurves, 1, "abc", "Invalid number"},
    };
    for (const RefusedBox& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(toFront(c.curves));
        QScrollBar* slider = c.curves->hsrl2DYRKnife;
        const int before = slider->value();
        ClickAndType(c.curves->txt2DYRKnife[static_cast<std::size_t>(c.box)], QString::fromLatin1(c.text));
        (*messages_)->clear();
        MouseAtMessages probe;
        PointerClick(slider, Qt::LeftButton, {}, RightOfHandle(slider));
        settle();

        ASSERT_EQ((*messages_)->messages().size(), 1u);
        EXPECT_TRUE((*messages_)->lastText().contains(QString::fromLatin1(c.refusal)))
            << (*messages_)->lastText().toStdString();
        ASSERT_EQ(probe.heldDown.size(), 1u);
        EXPECT_FALSE(probe.heldDown[0]) << "the refusal was shown while the track was pressed";
        EXPECT_EQ(slider->value(), before + slider->pageStep());
    }
}

TEST_F(CurvesWindowClicksTest, ARefusalIsToldOnceWhileItsMessageTakesTheActivation)
{
    // L-75 of the ogive is some 12.7 cm: a Loo of 12 is refused.
    const auto [selectionCurves, knifeCurves] = openBothCurves();
    ASSERT_NE(selectionCurves, nullptr) << (*messages_)->lastText().toStdString();
    ASSERT_NE(knifeCurves, nullptr) << (*messages_)->lastText().toStdString();

    const RefusedBox cases[] = {
        {"selection ogive, Loo below L-75", selectionCurves, 0, "12", "75% retention length"},
        {"knife-edge, Lc/Loo not a number", knifeCurves, 0, "abc", "Invalid number"},
    };
    for (const RefusedBox& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(toFront(c.curves));
        ClickAndType(c.curves->txt2DYRKnife[static_cast<std::size_t>(c.box)], QString::fromLatin1(c.text));
        (*messages_)->clear();
        InFront<ActivatingMessages> boxes;
        // Tab to the next box: the refused box is left, and the message takes
        // the activation from the box the cursor went to.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        settle();
        ASSERT_EQ((*messages_)->messages().size(), 1u)
            << (*messages_)->messages().front().text.toStdString() << " | " << (*messages_)->lastText().toStdString();
        EXPECT_TRUE((*messages_)->lastText().contains(QString::fromLatin1(c.refusal)))
            << (*messages_)->lastText().toStdString();
        // The user goes back to the refused box to correct it: nothing new to tell.
        PointerClick(c.curves->txt2DYRKnife[static_cast<std::size_t>(c.box)], Qt::LeftButton);
        settle();
        EXPECT_EQ((*messages_)->messages().size(), 1u) << (*messages_)->lastText().toStdString();
    }
}

TEST_F(CurvesWindowClicksTest, PrintClickedFromABoxPrintsTheCurvesOfWhatWasTyped)
{
    if (!CanReadPdfText())
        GTEST_SKIP() << "pdftotext (poppler-utils) is needed to read the printout";
    frmYRSelection* selection =
        openSelection(WriteProbabilityFile(path(QStringLiteral("retention.prb")), {0.1f, 0.3f, 0.6f, 0.8f, 0.9f}));
    ASSERT_NE(selection, nullptr);
    YRCurvesWindow* curves = openCurves(selection);
    ASSERT_NE(curves, nullptr) << (*messages_)->lastText().toStdString();
    ASSERT_NE(curves->txt2DYRKnife[0]->text(), QStringLiteral("15"));

    // The box is checked, and the curves drawn for it, before the click prints.
    ClickAndType(curves->txt2DYRKnife[0], QStringLiteral("15"));
    const QString pdf = path(QStringLiteral("curves.pdf"));
    ScopedScriptedPrintDialog print;
    print->queuePrint(pdf);
    PointerClick(curves->cmd2DYRKnife[YRCurvesWindow::kPrint], Qt::LeftButton);
    settle();
    EXPECT_TRUE((*messages_)->messages().empty()) << (*messages_)->lastText().toStdString();
    EXPECT_EQ(curves->drawCount(), 2);
    // The line that starts with "Loo:" (not "L50/Loo:").
    QStringList looLines = LinesWith(PdfText(pdf), QStringLiteral("Loo:"));
    looLines.removeIf([](const QString& line) { return !line.trimmed().startsWith(QLatin1String("Loo:")); });
    ASSERT_EQ(looLines.size(), 1) << looLines.join('|').toStdString();
    EXPECT_TRUE(looLines[0].simplified().endsWith(QStringLiteral(" 15"))) << looLines[0].toStdString();
}
