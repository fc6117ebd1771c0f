// Lists that take typing, typed into as a user does: a text over the list's
// text, then Enter or Tab out of it. A list of choices takes a typed name as
// the entry it names and gives way to the entry shown for a name of none; a
// list of free texts takes the text as typed and never grows from it; a list
// that takes no typing picks an entry by its first character. No list leaves
// its window working on another entry than the one it shows.
#include "InteractionFixture.h"
#include "ScenarioFiles.h"
#include "UserGestures.h"
#include "WindowWaits.h"

#include "analyses/mortality/frmGillNet.h"
#include "analyses/vpa_prediction/frmThompson.h"
#include "core/SettingsStore.h"
#include "datafiles/SharedData.h"
#include "editors/lf/frmLFQSub.h"
#include "graphics/PictureArea.h"
#include "shell/frmBrowser.h"

#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QUrl>

#include <functional>
#include <memory>
#include <vector>

namespace {
class ListTypingTest : public InteractionTest {
protected:
    // The text typed over the list's text, then the key that ends it.
    static void typeInto(QComboBox* list, const QString& text, int finish)
    {
        TypeOver(list->lineEdit(), text);
        QTest::keyClick(list->lineEdit(), static_cast<Qt::Key>(finish));
        settle();
    }
    static QString tableText(const SpreadGrid* grid)
    {
        QStringList cells;
        for (int r = 1; r <= grid->MaxRows(); ++r)
            for (int c = 2; c <= 4; ++c)
                cells << grid->Text(c, r);
        return cells.join('|');
    }
    frmThompson* openThompson(const QString& scenario)
    {
        SetActiveFilePath(scenario);
        main().action(QStringLiteral("TBMenu(0)"))->trigger();
        settle();
        auto* w = qobject_cast<frmThompson*>(main().analysisWindow(QStringLiteral("frmThompson")));
        if (w && ActivateWindow(w))
            return w;
        return nullptr;
    }
    frmBrowser* openBrowser()
    {
        main().action(QStringLiteral("mnuHelpWeb"))->trigger();
        settle();
        QMdiSubWindow* child = main().activeChild();
        return child ? qobject_cast<frmBrowser*>(child->widget()) : nullptr;
    }
    // A page of the given title in the test's folder.
    QString page(const QString& name, const QString& title)
    {
        const QString file = path(name);
        QFile f(file);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QStringLiteral("<html><head><title>%1</title></head><body>%1</body></html>").arg(title).toUtf8());
        return file;
    }
};

struct ListCase {
    const char* name;
    std::function<QComboBox*()> list; // the list, in its window shown and active
    QString typed;
    int finish; // Qt::Key_Return or Qt::Key_Tab
    QString shown; // the list's text afterwards
    std::function<void()> check; // what the window works on afterwards
};
} // namespace

TEST_F(ListTypingTest, EveryListThatTakesTypingTakesATypedNameAsTheEntryItNames)
{
    // The Thompson and Bell window with two species, computed; the pair
    // table as the list shows each species when picked with the arrow keys.
    frmThompson* thompson = openThompson(WriteTwoSpeciesScenario(path(QString())));
    ASSERT_NE(thompson, nullptr);
    QTest::mouseClick(thompson->cmdThompson[0], Qt::LeftButton);
    settle();
    ASSERT_TRUE(thompson->results().has_value()) << (*messages_)->lastText().toStdString();
    QTabBar* tabs = thompson->tabThompson->tabBar();
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(2).center());
    settle();
    QComboBox* tableSpecies = thompson->cmbThompson[2];
    ASSERT_EQ(thompson->tabThompson->currentIndex(), 2);
    ASSERT_EQ(tableSpecies->currentText(), "Sardine");
    const QString sardines = tableText(thompson->spdThompson[0]);
    tableSpecies->lineEdit()->setFocus();
    QTest::keyClick(tableSpecies->lineEdit(), Qt::Key_Down);
    settle();
    ASSERT_EQ(tableSpecies->currentText(), "Anchovy");
    const QString anchovies = tableText(thompson->spdThompson[0]);
    ASSERT_NE(anchovies, sardines);
    QTest::keyClick(tableSpecies->lineEdit(), Qt::Key_Up);
    settle();
    ASSERT_EQ(tableText(thompson->spdThompson[0]), sardines);
    const QString fleet = thompson->cmbThompson[3]->currentText();
    const auto onTablePage = [&](int i) {
        return [&, i] {
            QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(2).center());
            settle();
            return thompson->cmbThompson[static_cast<std::size_t>(i)];
        };
    };
    const auto onPlotPage = [&](int i) {
        return [&, i] {
            QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(1).center());
            settle();
            return thompson->cmbThompson[static_cast<std::size_t>(i)];
        };
    };

    // The browser, having shown two pages of this folder.
    frmBrowser* browser = openBrowser();
    ASSERT_NE(browser, nullptr);
    const QString pageA = page(QStringLiteral("a.html"), QStringLiteral("Page A"));
    const QString pageB = page(QStringLiteral("b.html"), QStringLiteral("Page B"));
    const auto address = [&] {
        main().mdiArea()->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(browser->parentWidget()));
        settle();
        return browser->cboAddress;
    };
    for (const QString& p : {pageA, pageB}) {
        typeInto(address(), p, Qt::Key_Return);
        ASSERT_EQ(browser->windowTitle(), p == pageA ? "Page A" : "Page B");
    }
    // The list holds the addresses as gone to.
    const QString urlA = QUrl::fromLocalFile(pageA).toString();
    const QStringList history = browser->addressList();
    ASSERT_TRUE(history.contains(urlA));

    // The sample header dialog of a grouped file, for a new sample.
    CurrentSampleNo = 1;
    auto header = std::make_unique<frmLFQSub>(std::nullopt, &main());
    const auto headerList = [&](QComboBox* list) {
        return [&, list] {
            header->show();
            EXPECT_TRUE(WaitExposed(header.get()));
            EXPECT_TRUE(ActivateWindow(header.get()));
            return list;
        };
    };
    const auto confirmHeader = [&] {
        header->txtDateYear->setText(QStringLiteral("1998"));
        QTest::mouseClick(header->cmdLFQ[0], Qt::LeftButton);
        settle();
    };

    const ListCase cases[] = {
        {"a species of no scenario, Enter", onPlotPage(0), QStringLiteral("Cod"), Qt::Key_Return,
         QStringLiteral("Sardine"),
         [&] {
             EXPECT_EQ(thompson->cmbThompson[0]->count(), 2);
             EXPECT_EQ(thompson->cmbThompson[2]->currentText(), "Sardine");
             EXPECT_EQ(tableText(thompson->spdThompson[0]), sardines);
             // What the window works on next is the species shown.
             QTest::mouseClick(thompson->cmdThompson[1], Qt::LeftButton);
             settle();
             frmSimSelect* dialog = thompson->selectivityDialog();
             ASSERT_NE(dialog, nullptr);
             EXPECT_EQ(dialog->txtSelected[0]->text(), "Sardine");
             QTest::mouseClick(dialog->CancelButton, Qt::LeftButton);
             settle();
         }},
        {"a fleet of no scenario, Tab", onTablePage(3), QStringLiteral("Seine"), Qt::Key_Tab, fleet,
         [&] {
             EXPECT_EQ(thompson->cmbThompson[3]->count(), 1);
             EXPECT_EQ(tableText(thompson->spdThompson[0]), sardines);
         }},
        {"the other species, Tab", onTablePage(2), QStringLiteral("Anchovy"), Qt::Key_Tab, QStringLiteral("Anchovy"),
         [&] {
             EXPECT_EQ(thompson->cmbThompson[0]->currentText(), "Anchovy");
             EXPECT_EQ(tableText(thompson->spdThompson[0]), anchovies);
         }},
        {"a species of no scenario, Enter, on the table page", onTablePage(2), QStringLiteral("Herring"),
         Qt::Key_Return, QStringLiteral("Anchovy"),
         [&] {
             EXPECT_EQ(thompson->cmbThompson[2]->count(), 2);
             EXPECT_EQ(tableText(thompson->spdThompson[0]), anchovies);
         }},
        {"a page visited before, Tab", address, urlA, Qt::Key_Tab, urlA,
         [&] {
             EXPECT_EQ(browser->windowTitle(), "Page A");
             EXPECT_EQ(browser->LocationURL(), urlA);
             EXPECT_EQ(browser->addressList().size(), history.size());
         }},
        {"words that are no page, Tab", address, QStringLiteral("no such page"), Qt::Key_Tab,
         QStringLiteral("no such page"),
         [&] {
             EXPECT_EQ(browser->windowTitle(), "Page A");
             EXPECT_EQ(browser->addressList().size(), history.size());
         }},
        {"a sex of no entry, Enter", headerList(header->cmbLFQ[0]), QStringLiteral("juvenile"), Qt::Key_Return,
         QStringLiteral("juvenile"),
         [&] {
             EXPECT_EQ(header->cmbLFQ[0]->count(), 4) << "a typed text is no entry";
             EXPECT_EQ(header->cmbLFQ[0]->findText(QStringLiteral("juvenile")), -1);
         }},
        {"a bottom type, Tab", headerList(header->cmbLFQ[1]), QStringLiteral("Coral rubble"), Qt::Key_Tab,
         QStringLiteral("Coral rubble"), [&] { EXPECT_EQ(header->cmbLFQ[1]->count(), 11); }},
    };
    for (const ListCase& c : cases) {
        SCOPED_TRACE(c.name);
        (*messages_)->clear();
        QComboBox* list = c.list();
        ASSERT_NE(list, nullptr);
        typeInto(list, c.typed, c.finish);
        EXPECT_EQ(list->currentText(), c.shown);
        if (list->currentIndex() >= 0 && list->findText(c.shown) >= 0) {
            EXPECT_EQ(list->itemText(list->currentIndex()), c.shown) << "the list shows another entry than its own";
        }
        EXPECT_TRUE((*messages_)->messages().empty()) << (*messages_)->lastText().toStdString();
        c.check();
    }

    // The date lists take no typing: a digit picks the first entry it begins,
    // and the header stores it with the texts typed into the other lists.
    header->show();
    ASSERT_TRUE(ActivateWindow(header.get()));
    header->cmbLFQDate[0]->setFocus();
    QTest::keyClick(header->cmbLFQDate[0], Qt::Key_7);
    QTest::keyClick(header->cmbLFQDate[0], Qt::Key_Tab);
    EXPECT_EQ(header->cmbLFQDate[0]->currentText(), "7");
    EXPECT_EQ(header->cmbLFQDate[0]->count(), 31);
    header->cmbLFQDate[1]->setFocus();
    QTest::keyClick(header->cmbLFQDate[1], Qt::Key_9);
    EXPECT_EQ(header->cmbLFQDate[1]->currentText(), "9");
    confirmHeader();
    EXPECT_EQ(header->result(), QDialog::Accepted) << (*messages_)->lastText().toStdString();
    EXPECT_EQ(header->Record().Sampling_Day, 7);
    EXPECT_EQ(header->Record().Sampling_Month, 9);
    EXPECT_EQ(header->Record().Sex, "juvenile");
    EXPECT_EQ(header->Record().Bottom_Type, "Coral rubble");
}

TEST_F(ListTypingTest, TheGillnetWindowShowsNoResultsOfTheInputsBeforeARefusedCompute)
{
    frmGillNet* w = openGillnetOnTwoNets();
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(ActivateWindow(w));
    // The samples chosen with the keyboard, the meshes typed.
    w->cmbGillnet[0]->setFocus();
    QTest::keyClick(w->cmbGillnet[0], Qt::Key_1);
    w->cmbGillnet[1]->setFocus();
    QTest::keyClick(w->cmbGillnet[1], Qt::Key_2);
    ASSERT_EQ(w->cmbGillnet[0]->currentText(), "1");
    ASSERT_EQ(w->cmbGillnet[1]->currentText(), "2");
    TypeOver(w->txtGillnet[6], QStringLiteral("4"));
    TypeOver(w->txtGillnet[7], QStringLiteral("5"));
    QTest::mouseClick(w->cmdGillnet[frmGillNet::kCompute], Qt::LeftButton);
    settle();
    ASSERT_TRUE(w->fitted()) << (*messages_)->lastText().toStdString();
    ASSERT_FALSE(w->txtGillnet[8]->text().isEmpty());
    // A white picture, as the window shows before any Compute.
    const auto white = [](PictureArea* picture) {
        const QImage image = picture->image();
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (image.pixelColor(x, y) != Qt::white)
                    return false;
        return true;
    };
    ASSERT_FALSE(white(w->picGillnet[1]));

    // Each refusal: the results of the meshes before are no longer shown,
    // printed or saved as those of the boxes.
    const struct {
        const char* name;
        const char* smaller;
        const char* bigger;
        const char* message;
    } refusals[] = {
        {"the bigger mesh below the smaller", "4", "3", "ERROR! Please check the inputs for the mesh sizes."},
        {"a mesh that is no number", "4", "five", "The mesh sizes must be numbers. Please check input."},
    };
    for (const auto& r : refusals) {
        SCOPED_TRACE(r.name);
        TypeOver(w->txtGillnet[6], QStringLiteral("4"));
        TypeOver(w->txtGillnet[7], QStringLiteral("5"));
        QTest::mouseClick(w->cmdGillnet[frmGillNet::kCompute], Qt::LeftButton);
        settle();
        ASSERT_TRUE(w->fitted());
        TypeOver(w->txtGillnet[6], QLatin1String(r.smaller));
        TypeOver(w->txtGillnet[7], QLatin1String(r.bigger));
        (*messages_)->clear();
        QTest::mouseClick(w->cmdGillnet[frmGillNet::kCompute], Qt::LeftButton);
        settle();
        ASSERT_EQ((*messages_)->messages().size(), 1u);
        EXPECT_EQ((*messages_)->lastText(), QLatin1String(r.message));
        EXPECT_FALSE(w->fitted());
        for (int i = 8; i <= 11; ++i)
            EXPECT_TRUE(w->txtGillnet[static_cast<std::size_t>(i)]->text().isEmpty()) << i;
        EXPECT_TRUE(white(w->picGillnet[0]));
        EXPECT_TRUE(white(w->picGillnet[1]));
        (*messages_)->clear();
        QTest::mouseClick(w->cmdGillnet[frmGillNet::kSave], Qt::LeftButton);
        settle();
        EXPECT_EQ((*messages_)->lastText(),
                  "There are no selection curves of this file to save yet. Please press Compute first.");
    }
}
