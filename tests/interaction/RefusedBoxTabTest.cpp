// A value refused in a tabbed analysis window is shown with its message: the
// tab holding the box is at the front and the cursor is in the box while the
// message is read, whatever tab the user was on when asking for the run.
#include "InteractionFixture.h"
#include "WaitGuard.h"

#include "GroupedFiles.h"
#include "ProbabilityFiles.h"

#include "analyses/mortality/frmCatchCurve.h"
#include "analyses/mortality/frmJonesZalinge.h"
#include "analyses/mpa/frmRecruit.h"
#include "analyses/ypr/frmYRSelection.h"
#include "core/SettingsStore.h"

#include <QApplication>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

#include <functional>
#include <memory>
#include <vector>

namespace {
// What the window showed at each message, before the message goes on to the
// scripted responder that answers it.
class ShownAtMessage : public MessageResponder {
public:
    struct Seen {
        QString text;
        int tab;
        QWidget* focus;
    };
    ShownAtMessage(QTabWidget* tabs, std::shared_ptr<MessageResponder> next) : tabs_(tabs), next_(std::move(next)) {}
    MsgResult respond(const MessageRecord& message) override
    {
        seen.push_back({message.text, tabs_->currentIndex(), QApplication::focusWidget()});
        return next_->respond(message);
    }
    std::vector<Seen> seen;

private:
    QTabWidget* tabs_;
    std::shared_ptr<MessageResponder> next_;
};

void clickTab(QTabWidget* tabs, int index)
{
    QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, Qt::NoModifier, tabs->tabBar()->tabRect(index).center());
}

void retype(QLineEdit* box, const QString& text)
{
    QTest::mouseClick(box, Qt::LeftButton);
    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(box, text);
}

int tabOf(const QTabWidget* tabs, const QWidget* box)
{
    for (int i = 0; i < tabs->count(); ++i)
        if (tabs->widget(i)->isAncestorOf(box))
            return i;
    return -1;
}

// The box's tab clicked, then the text typed into the box.
void retypeOnItsTab(QTabWidget* tabs, QLineEdit* box, const QString& text)
{
    clickTab(tabs, tabOf(tabs, box));
    retype(box, text);
}
} // namespace

TEST_F(InteractionTest, JonesVanZalingeShowsTheRefusedGrowthBoxOnItsTabWithTheMessage)
{
    const QString file = WriteGroupedFile(path(QString()), QStringLiteral("stock"), QStringLiteral("Leiognathus"), 11,
                                          2, {{15, 1, 2001, {2, 10, 30, 25, 15, 8, 4, 1}}});
    SetActiveFilePath(file);
    main().action(QStringLiteral("ZMenu(1)"))->trigger();
    settle();
    auto* w = qobject_cast<frmJonesZalinge*>(main().analysisWindow(QStringLiteral("frmJonesZalinge")));
    ASSERT_NE(w, nullptr) << (*messages_)->lastText().toStdString();
    const int plotTab = w->tabs->indexOf(w->txtJonZal[3]->parentWidget()->parentWidget());
    ASSERT_GT(plotTab, 0);

    struct Case {
        const char* loo;
        const char* k;
        int box; // the box refused: 3 Loo, 4 K
        const char* message;
    };
    const Case cases[] = {
        {"abc", "0.5", 3, "Loo"},            // not a number
        {"0", "0.5", 3, "Loo"},              // below the range
        {"15", "0.5", 3, "too small"},       // the plot needs three classes below Loo
        {"40", "25", 4, "growth constant"},  // K above its range
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.loo + std::string(" ") + c.k);
        clickTab(w->tabs, plotTab);
        retype(w->txtJonZal[3], QString::fromLatin1(c.loo));
        retype(w->txtJonZal[4], QString::fromLatin1(c.k));
        // The user goes back to the data and asks for the plot from there.
        clickTab(w->tabs, 0);
        ASSERT_EQ(w->tabs->currentIndex(), 0);
        auto probe = std::make_shared<ShownAtMessage>(w->tabs, CurrentMessageResponder());
        const auto scripted = InstallMessageResponder(probe);
        (*messages_)->clear();
        QTest::mouseClick(w->cmdJonZal[frmJonesZalinge::kPlot], Qt::LeftButton);
        settle();
        InstallMessageResponder(scripted);

        ASSERT_EQ(probe->seen.size(), 1u);
        EXPECT_TRUE(probe->seen[0].text.contains(QString::fromLatin1(c.message))) << probe->seen[0].text.toStdString();
        EXPECT_EQ(probe->seen[0].tab, plotTab);
        EXPECT_EQ(probe->seen[0].focus, w->txtJonZal[static_cast<std::size_t>(c.box)]);
        // Still so once the message is answered, with the text ready to be retyped.
        EXPECT_EQ(w->tabs->currentIndex(), plotTab);
        EXPECT_TRUE(w->txtJonZal[static_cast<std::size_t>(c.box)]->hasFocus());
        EXPECT_EQ(w->txtJonZal[static_cast<std::size_t>(c.box)]->selectedText(),
                  w->txtJonZal[static_cast<std::size_t>(c.box)]->text());
    }

    // Valid growth parameters: no message, and the tab the user was on stays.
    clickTab(w->tabs, plotTab);
    retype(w->txtJonZal[3], QStringLiteral("40"));
    retype(w->txtJonZal[4], QStringLiteral("0.5"));
    clickTab(w->tabs, 0);
    (*messages_)->clear();
    QTest::mouseClick(w->cmdJonZal[frmJonesZalinge::kPlot], Qt::LeftButton);
    settle();
    EXPECT_TRUE((*messages_)->messages().empty()) << (*messages_)->lastText().toStdString();
    EXPECT_EQ(w->tabs->currentIndex(), 0);
}

TEST_F(InteractionTest, GrowthAndSelectionRefusalsShowTheRefusedBoxOnItsTabWithTheMessage)
{
    const QString lfq = WriteGroupedFile(path(QString()), QStringLiteral("stock"), QStringLiteral("Leiognathus"), 11,
                                         2, {{15, 1, 2001, {2, 10, 30, 25, 15, 8, 4, 1}},
                                             {15, 4, 2001, {1, 8, 28, 22, 14, 7, 3, 1}}});
    const QString prb = WriteProbabilityFile(path(QStringLiteral("retention.prb")), {0.1f, 0.3f, 0.6f, 0.8f, 0.9f});
    const auto open = [&](const char* menu, const char* name) {
        SetActiveFilePath(lfq);
        main().action(QString::fromLatin1(menu))->trigger();
        settle();
        return main().analysisWindow(QString::fromLatin1(name));
    };
    auto* curve = qobject_cast<frmCatchCurve*>(open("ZMenu(0)", "frmCatchCurve"));
    ASSERT_NE(curve, nullptr) << (*messages_)->lastText().toStdString();
    auto* recruit = qobject_cast<frmRecruit*>(open("RecruitMnu", "frmRecruit"));
    ASSERT_NE(recruit, nullptr) << (*messages_)->lastText().toStdString();
    auto* selection = qobject_cast<frmYRSelection*>(open("mnuYR(1)", "frmYRSelection"));
    ASSERT_NE(selection, nullptr) << (*messages_)->lastText().toStdString();

    struct Refusal {
        int box; // in the window's growth boxes: Loo, K, C, WP, t0
        const char* text;
        const char* message;
    };
    const std::vector<Refusal> growthRefusals = {
        {0, "abc", "(Loo)"}, {0, "0", "(Loo)"}, {1, "25", "(K)"},
        {2, "abc", "(C)"},   {3, "2", "(WP)"},  {4, "99", "t0 parameter"},
    };
    // The catch curve also refuses, once computed, a Loo below the smallest class.
    std::vector<Refusal> curveRefusals = growthRefusals;
    curveRefusals.push_back({0, "10", "invalid value for the Loo parameter"});
    const char* const valid[5] = {"40", "0.5", "0", "0", "0"};
    struct Window {
        const char* what;
        QWidget* window;
        QTabWidget* tabs;
        std::vector<QLineEdit*> boxes; // Loo, K, C, WP, t0, as the refusals number them
        std::vector<Refusal> refusals;
        int askedFrom;                   // the tab the user is on when asking
        std::function<void()> ask;       // what the user does that checks the boxes
    };
    const std::vector<Window> windows = {
        {"catch curve", curve, curve->vaTabPro1,
         {curve->txtCatchCurve[3], curve->txtCatchCurve[4], curve->txtCatchCurve[5], curve->txtCatchCurve[6],
          curve->txtCatchCurve[7]},
         curveRefusals, 0,
         [curve] { QTest::mouseClick(curve->cmdCatchCurve[frmCatchCurve::kCompute], Qt::LeftButton); }},
        {"recruitment pattern", recruit, recruit->tabs,
         {recruit->txtRecruit[3], recruit->txtRecruit[4], recruit->txtRecruit[5], recruit->txtRecruit[6],
          recruit->txtRecruit[7]},
         growthRefusals, 0,
         [recruit] { QTest::mouseClick(recruit->cmdRecruit[frmRecruit::kCompute], Qt::LeftButton); }},
        // Loo on the options, checked as the selection file is loaded from the other tab.
        {"selection ogive", selection, selection->vaTabPro1, {selection->txtYRKnife[1]}, {{0, "abc", "(Loo)"}},
         tabOf(selection->vaTabPro1, selection->cmdSelection),
         [this, selection, prb] {
             (*files_)->queuePath(prb);
             QTest::mouseClick(selection->cmdSelection, Qt::LeftButton);
         }},
    };
    for (const Window& w : windows) {
        // The window in front, as a click on its title bar brings it.
        if (auto* sub = qobject_cast<QMdiSubWindow*>(w.window->parentWidget()))
            sub->mdiArea()->setActiveSubWindow(sub);
        settle();
        for (const Refusal& r : w.refusals) {
            SCOPED_TRACE(std::string(w.what) + ": " + r.text);
            QLineEdit* refused = w.boxes[static_cast<std::size_t>(r.box)];
            const int boxTab = tabOf(w.tabs, refused);
            ASSERT_GE(boxTab, 0);
            ASSERT_NE(boxTab, w.askedFrom);
            for (std::size_t i = 0; i < w.boxes.size(); ++i)
                retypeOnItsTab(w.tabs, w.boxes[i],
                               QString::fromLatin1(static_cast<int>(i) == r.box ? r.text : valid[i]));
            clickTab(w.tabs, w.askedFrom);
            ASSERT_EQ(w.tabs->currentIndex(), w.askedFrom);
            auto probe = std::make_shared<ShownAtMessage>(w.tabs, CurrentMessageResponder());
            const auto scripted = InstallMessageResponder(probe);
            (*messages_)->clear();
            w.ask();
            // A refusal of the computed result comes once the computation ends.
            (void)QTest::qWaitFor([&] { return !probe->seen.empty(); }, kWaitGuardMs); // counted below
            settle();
            InstallMessageResponder(scripted);

            ASSERT_EQ(probe->seen.size(), 1u);
            EXPECT_TRUE(probe->seen[0].text.contains(QString::fromLatin1(r.message)))
                << probe->seen[0].text.toStdString();
            EXPECT_EQ(probe->seen[0].tab, boxTab);
            EXPECT_EQ(probe->seen[0].focus, refused);
            EXPECT_EQ(w.tabs->currentIndex(), boxTab);
            EXPECT_TRUE(refused->hasFocus());
            EXPECT_EQ(refused->selectedText(), refused->text());
        }
    }
}
