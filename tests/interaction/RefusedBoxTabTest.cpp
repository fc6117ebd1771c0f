// A value refused in a tabbed analysis window is shown with its message: the
// tab holding the box is at the front and the cursor is in the box while the
// message is read, whatever tab the user was on when asking for the run.
#include "InteractionFixture.h"

#include "GroupedFiles.h"

#include "analyses/mortality/frmJonesZalinge.h"
#include "core/SettingsStore.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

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
