// A box whose leaving checks or computes, left by a click on a button or a
// menu: the check comes once the mouse button is up, a refusal is told once
// and holds the click back (the click does not act on what was refused, nor
// refuse it a second time), and a box that passes lets the click act at once
// on what the check computed. The grouped editor's header boxes and grid
// cells, and the temperature of the catch curve's mortalities dialog.
#include "GroupedFiles.h"
#include "InteractionFixture.h"
#include "MouseAtMessages.h"
#include "PointerEvents.h"
#include "WindowWaits.h"

#include "analyses/mortality/frmCatchCurve.h"
#include "analyses/mortality/frmProbCatchCurve.h"
#include "core/SettingsStore.h"
#include "datafiles/SharedData.h"
#include "editors/lf/frmLFQ.h"

#include <QAction>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <cmath>
#include <functional>

namespace {
QByteArray Bytes(const QString& file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The messages that say text.
int Told(const ScriptedMessageResponder& messages, const QString& text)
{
    int n = 0;
    for (const MessageRecord& m : messages.messages())
        n += m.text == text ? 1 : 0;
    return n;
}

// One sample of a steady-state stock (Loo 100 cm, K 0.3/year, Z 1/year) in
// classes of 2 cm from 5 cm, its catch taken under a logistic ogive of 50 %
// at 20 cm: the ascending classes left of the catch curve's range are those
// the mortalities dialog extrapolates to.
QString WriteSteadyStateCatch(const QString& folder)
{
    GroupedSample sample{15, 3, 2001, {}};
    for (int c = 1; c <= 45; ++c) {
        const double lower = 4.0 + 2.0 * (c - 1), upper = lower + 2.0;
        const auto age = [](double l) { return -std::log(1.0 - l / 100.0) / 0.3; };
        const double survivors = std::exp(-age(lower)) - std::exp(-age(upper));
        const double retained = 1.0 / (1.0 + std::exp(-(lower + 1.0 - 20.0) / 3.0));
        sample.freq.push_back(std::floor(1e6 * survivors * retained) + 1);
    }
    return WriteGroupedFile(folder, QStringLiteral("steady"), QStringLiteral("Nemipterus"), 5, 2, {sample});
}

// Clicks a menu of the menu bar, then its item, as a user does.
void ClickMenuItem(QMenuBar& bar, QMenu& menu, QAction& item)
{
    PointerClick(&bar, Qt::LeftButton, {}, bar.actionGeometry(menu.menuAction()).center());
    ASSERT_TRUE(QTest::qWaitFor([&] { return menu.isVisible(); }, kWaitGuardMs)) << "the menu did not open";
    ASSERT_TRUE(WaitExposed(&menu));
    PointerClick(&menu, Qt::LeftButton, {}, menu.actionGeometry(&item).center());
}
class BoxLeftByAClickTest : public InteractionTest {
protected:
    // A new grouped file whose header the save takes but for the smallest
    // midlength, with one sample and a frequency typed; null when it did not open.
    frmLFQ* newGroupedFile(const QString& fileName)
    {
        auto* editor = qobject_cast<frmLFQ*>(newFile(fileName));
        if (!editor)
            return nullptr;
        PointerClick(editor->txtLFQ[0], Qt::LeftButton);
        type(QStringLiteral("Upeneus"));
        PointerClick(editor->txtLFQ[3], Qt::LeftButton);
        type(QStringLiteral("2"));
        PointerClick(editor->cmdLFQ[1], Qt::LeftButton);
        settle();
        if (editor->grdData()->MaxCols() != 1)
            return nullptr;
        clickCell(editor->grdData(), 1, 1);
        type(QStringLiteral("12"));
        key(Qt::Key_Return);
        return editor;
    }
};
} // namespace

TEST_F(BoxLeftByAClickTest, AnEditorsHeaderBoxLeftByAClickIsRefusedOnceAfterTheReleaseAndHoldsTheClickBack)
{
    const QString file = path(QStringLiteral("grouped.lfq"));
    frmLFQ* editor = newGroupedFile(QStringLiteral("grouped.lfq"));
    ASSERT_NE(editor, nullptr) << (*messages_)->lastText().toStdString();
    QLineEdit* smallest = editor->txtLFQ[2];

    QMenuBar& bar = *main().menuBar();
    QMenu* fileMenu = main().findChild<QMenu*>(QStringLiteral("mnuFile"));
    ASSERT_NE(fileMenu, nullptr);
    // What the window held before each click.
    int samples = 0;
    QByteArray stored;
    struct Case {
        const char* what;
        const char* typed; // into the smallest midlength
        bool refused;
        std::function<void()> click;
        std::function<bool()> acted;
    };
    const Case cases[] = {
        {"Add Sample, the box refused", "0.1", true, [&] { PointerClick(editor->cmdLFQ[1], Qt::LeftButton); },
         [&] { return editor->grdData()->MaxCols() == samples + 1; }},
        {"Add Sample, the box taken", "5", false, [&] { PointerClick(editor->cmdLFQ[1], Qt::LeftButton); },
         [&] { return editor->grdData()->MaxCols() == samples + 1; }},
        {"File Save, the box refused", "1000", true,
         [&] { ClickMenuItem(bar, *fileMenu, *main().action(QStringLiteral("mnuFileSave"))); },
         [&] { return Bytes(file) != stored; }},
        {"File Save, the box taken", "7.5", false,
         [&] { ClickMenuItem(bar, *fileMenu, *main().action(QStringLiteral("mnuFileSave"))); },
         [&] { return Bytes(file) != stored; }},
        {"File Close, the box refused", "0.2", true,
         [&] {
             (*messages_)->queueAnswer(MsgResult::Yes); // save the changes
             ClickMenuItem(bar, *fileMenu, *main().action(QStringLiteral("mnuFileClose")));
         },
         [&] { return main().activeEditor() != editor; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(ActivateWindow(editor));
        PointerClick(smallest, Qt::LeftButton);
        smallest->selectAll();
        type(QString::fromLatin1(c.typed));
        samples = editor->grdData()->MaxCols();
        stored = Bytes(file);
        (*messages_)->clear();
        MouseAtMessages probe;
        c.click();
        settle();
        // The refusal once, read after the release; nothing said for a box taken.
        EXPECT_EQ(Told(**messages_, kClassLayoutMessage), c.refused ? 1 : 0) << (*messages_)->lastText().toStdString();
        for (const bool held : probe.heldDown)
            EXPECT_FALSE(held) << "a message was shown while the mouse button was down";
        // The click acts on its first press on a box taken, never on a box refused.
        EXPECT_EQ(c.acted(), !c.refused);
    }
}

TEST_F(BoxLeftByAClickTest, AGridCellLeftByAClickOnAButtonIsRefusedOnceAfterTheReleaseAndHoldsTheClickBack)
{
    frmLFQ* editor = newGroupedFile(QStringLiteral("grouped.lfq"));
    ASSERT_NE(editor, nullptr) << (*messages_)->lastText().toStdString();
    SpreadGrid* grid = editor->grdData();
    const QString kept = grid->Text(1, 1);
    // A frequency below 0, then a click on "Add Sample", the window going on
    // while the mouse button is down, as between a user's press and release.
    clickCell(grid, 1, 1);
    type(QStringLiteral("-5"));
    ASSERT_TRUE(grid->IsEditing());
    (*messages_)->clear();
    MouseAtMessages probe;
    PointerPress(editor->cmdLFQ[1], Qt::LeftButton);
    settle();
    PointerRelease(editor->cmdLFQ[1], Qt::LeftButton);
    settle();
    ASSERT_EQ((*messages_)->messages().size(), 1u) << (*messages_)->lastText().toStdString();
    EXPECT_EQ((*messages_)->messages()[0].title, QStringLiteral("Invalid Data"));
    ASSERT_EQ(probe.heldDown.size(), 1u);
    EXPECT_FALSE(probe.heldDown[0]) << "the refusal was shown while the mouse button was down";
    EXPECT_EQ(grid->Text(1, 1), kept);
    EXPECT_EQ(grid->MaxCols(), 1) << "the click added a sample after a refused cell";
}

TEST_F(BoxLeftByAClickTest, TheCatchCurvesTemperatureLeftForProceedGivesMOrIsRefusedOnceAndProceedWaits)
{
    SetActiveFilePath(WriteSteadyStateCatch(dir_.path()));
    main().action(QStringLiteral("ZMenu(0)"))->trigger();
    settle();
    auto* w = qobject_cast<frmCatchCurve*>(main().analysisWindow(QStringLiteral("frmCatchCurve")));
    ASSERT_NE(w, nullptr) << (*messages_)->lastText().toStdString();
    const auto typeInto = [this](QLineEdit* box, const QString& text) {
        PointerClick(box, Qt::LeftButton);
        box->selectAll();
        type(text);
    };
    typeInto(w->txtParam[0], QStringLiteral("100"));
    typeInto(w->txtParam[1], QStringLiteral("0.3"));
    PointerClick(w->cmdCatchCurve[frmCatchCurve::kCompute], Qt::LeftButton);
    w->WaitForComputation();
    settle();
    ASSERT_TRUE(w->cmdCatchCurve[frmCatchCurve::kExtrapolate]->isEnabled()) << (*messages_)->lastText().toStdString();

    struct Case {
        const char* typed;
        const char* refusal; // none: M from the temperature, and Proceed goes on
        int button;          // Proceed 0, Cancel 1
    };
    const Case cases[] = {
        {"40", "The temperature is too warm. Please check input.", 0},
        {"abc", "The text \"abc\" is not a number. Please check input.", 0},
        {"40", nullptr, 1},
        {"25", nullptr, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.typed) + (c.button == 0 ? ", Proceed" : ", Cancel"));
        if (!w->mortalityDialog())
            PointerClick(w->cmdCatchCurve[frmCatchCurve::kExtrapolate], Qt::LeftButton);
        const QPointer<frmProbCatchCurve> dialog = w->mortalityDialog();
        ASSERT_NE(dialog, nullptr);
        ASSERT_TRUE(ActivateWindow(dialog));
        CurrentM = 0;
        typeInto(dialog->txtProb[2], QString::fromLatin1(c.typed));
        (*messages_)->clear();
        MouseAtMessages probe;
        PointerClick(dialog->cmdProb[static_cast<std::size_t>(c.button)], Qt::LeftButton);
        settle();
        for (const bool held : probe.heldDown)
            EXPECT_FALSE(held) << "a message was shown while the mouse button was down";
        if (c.refusal) {
            // Told once; the dialog waits for a temperature it takes.
            ASSERT_EQ((*messages_)->messages().size(), 1u) << (*messages_)->lastText().toStdString();
            EXPECT_EQ((*messages_)->lastText(), QString::fromLatin1(c.refusal));
            EXPECT_FALSE(dialog.isNull() || !dialog->isVisible()) << "Proceed went on with a refused temperature";
            EXPECT_EQ(CurrentM, 0.0f);
            continue;
        }
        EXPECT_TRUE((*messages_)->messages().empty()) << (*messages_)->lastText().toStdString();
        EXPECT_TRUE(dialog.isNull() || !dialog->isVisible()) << "the first click did not close the dialog";
        if (c.button == 1) {
            EXPECT_EQ(CurrentM, 0.0f) << "Cancel went on";
            continue;
        }
        // Pauly (1980): log10 M = -0.0066 - 0.279 log10 Loo + 0.6543 log10 K
        // + 0.4634 log10 T, with Loo in cm, K per year and T in degrees C; the
        // box shows M with three decimals, and Proceed takes it from there.
        const double m = std::pow(10.0, -0.0066 - 0.279 * std::log10(100.0) + 0.6543 * std::log10(0.3) +
                                            0.4634 * std::log10(25.0));
        EXPECT_EQ(CurrentM, QString::number(m, 'f', 3).toFloat());
        EXPECT_EQ(CurrentTemperature, 25.0f);
    }
}
