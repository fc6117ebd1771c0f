// The Thompson and Bell window as a user works it: loading scenarios,
// Compute with failed checks and a full run, fixing and varying fleets, the
// not-caught note, the selectivity dialog, printing, and a missing table.
#include "DrawnTickLabels.h"
#include "PdfText.h"
#include "TBFixtures.h"
#include "WindowWaits.h"

#include "analyses/vpa_prediction/TBPlotScales.h"
#include "analyses/vpa_prediction/frmThompson.h"
#include "common/ResultSources.h"
#include "common/SpreadGrid.h"
#include "common/SpreadGridModel.h"
#include "core/FileDialogService.h"
#include "core/InputBoxService.h"
#include "core/MessageService.h"
#include "core/SettingsStore.h"
#include "graphics/PictureArea.h"
#include "graphics/PrintDialogService.h"

#include <QApplication>
#include <QCheckBox>
#include <QColor>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTextEdit>

#include <algorithm>
#include <functional>

namespace {

// Whether some pixel inside a box of a picture's user scale passes the test.
// scale: the picture's user coordinates of its left, top, right and bottom.
bool AnyPixel(const QImage& image, const QRectF& scale, const QRectF& box, const std::function<bool(QColor)>& test)
{
    const auto px = [&](double x) { return int((x - scale.left()) / scale.width() * image.width()); };
    const auto py = [&](double y) { return int((y - scale.top()) / scale.height() * image.height()); };
    for (int y = std::max(0, py(box.top())); y <= std::min(image.height() - 1, py(box.bottom())); ++y)
        for (int x = std::max(0, px(box.left())); x <= std::min(image.width() - 1, px(box.right())); ++x)
            if (test(image.pixelColor(x, y)))
                return true;
    return false;
}

bool Dark(QColor c)
{
    return c.lightness() < 100;
}

std::function<bool(QColor)> Exactly(GraphColor bgr)
{
    const QColor want(int(bgr & 0xFF), int((bgr >> 8) & 0xFF), int((bgr >> 16) & 0xFF));
    return [want](QColor c) { return c.rgb() == want.rgb(); };
}

class WindowTest : public TempDirTest {
protected:
    // Two species, two fleets: Trawl catches both, Seine only Sardine.
    QString twoByTwo()
    {
        const QString sardine = WriteSpeciesTable(dir_.path(), QStringLiteral("sardine"), SmallSpecies());
        anchovy_ = WriteSpeciesTable(dir_.path(), QStringLiteral("anchovy"), SmallSpecies(QStringLiteral("Anchovy")));
        const QString path = CopyTemplateTo(QStringLiteral("SCE"), dir_.path(), QStringLiteral("fishery"));
        PutScenarioHeader(path, {QStringLiteral("Coastal fishery"), QStringLiteral("two fleets")});
        PutScenarioSpecies(path, {{QStringLiteral("Sardine"), sardine}, {QStringLiteral("Anchovy"), anchovy_}});
        PutScenarioFleets(path, {{QStringLiteral("Trawl"), QStringLiteral("/f/trawl.flt")},
                                  {QStringLiteral("Seine"), QStringLiteral("/f/seine.flt")}});
        const std::vector<CatchRecord> catches = {{10, 100}, {15, 300}, {20, 500}, {25, 400}, {30, 200}, {35, 50}};
        PutScenarioPair(path, QStringLiteral("Trawl"), QStringLiteral("Sardine"), {15, 20, kNegligibleR75, kNegligibleR50}, catches);
        PutScenarioPair(path, QStringLiteral("Seine"), QStringLiteral("Sardine"), {12, 16, 30, 40}, catches);
        PutScenarioPair(path, QStringLiteral("Trawl"), QStringLiteral("Anchovy"), {15, 20, kNegligibleR75, kNegligibleR50}, catches);
        return path;
    }
    // One species (Sardine, SmallSpecies) and one fleet (Trawl): the pair's
    // selection L50 15, L75 20, R75 30, R50 40 and a catch row per group.
    QString onePair()
    {
        const SpeciesTableData t = SmallSpecies();
        const QString species = WriteSpeciesTable(dir_.path(), QStringLiteral("sardine"), t);
        const QString path = CopyTemplateTo(QStringLiteral("SCE"), dir_.path(), QStringLiteral("one"));
        PutScenarioHeader(path, {QStringLiteral("One pair"), QString()});
        PutScenarioSpecies(path, {{QStringLiteral("Sardine"), species}});
        PutScenarioFleets(path, {{QStringLiteral("Trawl"), QStringLiteral("/f/trawl.flt")}});
        PutScenarioPair(path, QStringLiteral("Trawl"), QStringLiteral("Sardine"), {15, 20, 30, 40},
                        GroupCatches(t, std::vector<double>(6, 1.0)));
        return path;
    }
    std::unique_ptr<frmThompson> openWindow(const QString& active)
    {
        SetActiveFilePath(active);
        auto w = std::make_unique<frmThompson>();
        w->show();
        EXPECT_TRUE(WaitExposed(w.get()));
        return w;
    }
    QString anchovy_;
    static void click(QPushButton* b) { QTest::mouseClick(b, Qt::LeftButton); }
    static void toggleFleet(frmThompson& w, int row)
    {
        QListWidgetItem* item = w.lstThompson[1]->item(row);
        item->setCheckState(item->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
    }
};

TEST_F(WindowTest, LoadsActiveScenarioAndRefusesBrokenOnes)
{
    ScopedScriptedResponder messages;
    auto none = openWindow(QStringLiteral("No Active File"));
    EXPECT_EQ(none->lstThompson[0]->count(), 0);
    EXPECT_FALSE(none->cmdThompson[1]->isEnabled());

    const QString path = twoByTwo();
    auto w = openWindow(path);
    EXPECT_EQ(w->txtThompson[0]->text(), path);
    EXPECT_EQ(w->txtThompson[1]->text(), "Coastal fishery");
    EXPECT_EQ(w->lstThompson[0]->count(), 2);
    ASSERT_EQ(w->lstThompson[1]->count(), 2);
    EXPECT_EQ(w->lstThompson[1]->item(0)->text(), "Trawl (vary f-factor)");
    EXPECT_EQ(w->lstThompson[1]->item(1)->checkState(), Qt::Checked);
    // Every button shows its whole caption; the totals frame is spelt right.
    for (int i : {0, 1, 3, 4, 5}) {
        QPushButton* b = w->cmdThompson[std::size_t(i)];
        const QString caption = b->text().remove(QLatin1Char('&'));
        EXPECT_GE(b->width(), b->fontMetrics().horizontalAdvance(caption) + 8) << caption.toStdString();
    }
    EXPECT_EQ(w->fraThompson[2]->title(), "Cumulative");
    EXPECT_EQ(w->fraThompson[0]->title(), "Fleet List (Check/uncheck to simulate effort change)");
    EXPECT_EQ(w->cmbThompson[3]->count(), 2);
    EXPECT_TRUE(messages->messages().empty()) << "loading checks the fleets silently";

    // "..." onto a scenario without a header: the error window, the guide
    // over it, and everything as it was, the path included.
    const QString empty = CopyTemplateTo(QStringLiteral("SCE"), dir_.path(), QStringLiteral("empty"));
    ScopedScriptedFileDialog dialogs;
    dialogs->queuePath(empty);
    click(w->cmdThompson[2]);
    ASSERT_NE(w->errorWindow(), nullptr);
    auto* error = static_cast<frmErrorTB*>(w->errorWindow());
    EXPECT_EQ(error->windowTitle(), "File Access Error!");
    EXPECT_TRUE(error->lblTip2[1]->text().endsWith("like files created by other programs."));
    click(error->cmdHelp);
    QWidget* guide = error->findChild<QWidget*>(QStringLiteral("frmTip2"));
    ASSERT_NE(guide, nullptr);
    EXPECT_TRUE(guide->isVisible());
    guide->close();
    click(error->OKButton);
    EXPECT_EQ(w->txtThompson[0]->text(), path);
    EXPECT_EQ(w->txtThompson[1]->text(), "Coastal fishery");
    EXPECT_EQ(w->lstThompson[0]->count(), 2);

    // Cancel in the open dialog changes nothing.
    click(w->cmdThompson[2]);
    EXPECT_EQ(w->txtThompson[0]->text(), path);
}

TEST_F(WindowTest, ComputeReportsFailedChecksAndMissingSelection)
{
    ScopedScriptedResponder messages;
    // The worked example: Seine catches nothing, Trawl has no selection record.
    const QString sardine = WriteSpeciesTable(dir_.path(), QStringLiteral("sardine"), SmallSpecies());
    const QString path = CopyTemplateTo(QStringLiteral("SCE"), dir_.path(), QStringLiteral("s"));
    PutScenarioHeader(path, {QStringLiteral("T"), QStringLiteral("R")});
    PutScenarioSpecies(path, {{QStringLiteral("Sardine"), sardine}});
    PutScenarioFleets(path, {{QStringLiteral("Trawl"), QStringLiteral("/t.flt")}, {QStringLiteral("Seine"), QStringLiteral("/s.flt")}});
    {
        Database db(path);
        db.execute(QStringLiteral("INSERT INTO \"Catches\" VALUES ('Trawl', 'Sardine', 10, 5)"));
    }
    auto w = openWindow(path);
    click(w->cmdThompson[0]);
    ASSERT_EQ(messages->messages().size(), 1u);
    EXPECT_EQ(messages->messages()[0].title, "Invalid Data...");
    EXPECT_EQ(messages->messages()[0].text,
              "Insufficient Data! Fleet, Seine, is not exploiting any of the species. Species, Sardine, is caught by "
              "fleet, Trawl but no selection data is recorded. Please correct the data by deleting entities or by "
              "providing data to the catches and selection parameters before proceeding.");
    EXPECT_FALSE(w->results().has_value());
    EXPECT_FALSE(w->cmdThompson[1]->isEnabled());

    // One species, one fleet, no selection record.
    PutScenarioFleets(path, {{QStringLiteral("Seine"), QStringLiteral("/s.flt")}});
    ASSERT_TRUE(w->Initialize(path));
    messages->clear();
    click(w->cmdThompson[0]);
    EXPECT_EQ(messages->lastText(), "No records found. Please check the species files.");
    EXPECT_FALSE(w->results().has_value());

    // Catches recorded for both fleets, every one 0: the message names the
    // species and nothing is projected.
    PutScenarioFleets(path, {{QStringLiteral("Trawl"), QStringLiteral("/t.flt")}, {QStringLiteral("Seine"), QStringLiteral("/s.flt")}});
    PutScenarioPair(path, QStringLiteral("Trawl"), QStringLiteral("Sardine"), {15, 20, kNegligibleR75, kNegligibleR50},
                     GroupCatches(SmallSpecies(), std::vector<double>(6, 0.0)));
    PutScenarioPair(path, QStringLiteral("Seine"), QStringLiteral("Sardine"), {12, 16, 30, 40},
                     GroupCatches(SmallSpecies(), std::vector<double>(6, 0.0)));
    ASSERT_TRUE(w->Initialize(path));
    messages->clear();
    click(w->cmdThompson[0]);
    ASSERT_EQ(messages->messages().size(), 1u) << messages->lastText().toStdString();
    EXPECT_TRUE(messages->lastText().startsWith(QStringLiteral("The catch indices of the species 'Sardine' are 0")))
        << messages->lastText().toStdString();
    EXPECT_EQ(messages->messages()[0].icon, MsgIcon::Exclamation);
    EXPECT_FALSE(w->results().has_value());

    // A species table whose first group (10 to 15 cm) already reaches Loo 14:
    // no group would be projected, and zeros would pass for results. The
    // message names the table and its values; nothing is shown.
    SpeciesTableData stunted = SmallSpecies();
    stunted.Loo = 14;
    const QString stuntedTable = WriteSpeciesTable(dir_.path(), QStringLiteral("stunted"), stunted);
    PutScenarioSpecies(path, {{QStringLiteral("Sardine"), stuntedTable}});
    for (const char* fleet : {"Trawl", "Seine"})
        PutScenarioPair(path, QLatin1String(fleet), QStringLiteral("Sardine"), {12, 16, 30, 40},
                         GroupCatches(stunted, std::vector<double>(6, 1.0)));
    ASSERT_TRUE(w->Initialize(path));
    messages->clear();
    click(w->cmdThompson[0]);
    ASSERT_EQ(messages->messages().size(), 1u) << messages->lastText().toStdString();
    EXPECT_EQ(messages->lastText(),
              QStringLiteral("The species table ") + stuntedTable +
                  QStringLiteral(" cannot be projected. The \"Asymptotic length (Loo)\", 14, must be greater than the "
                                 "upper limit of the first length group, \"Smallest Class Lower Limit\" + \"Class "
                                 "size\" = 10 + 5 = 15: every length group would reach Loo. Please correct the input."));
    EXPECT_EQ(messages->messages()[0].title, "Invalid File...");
    EXPECT_FALSE(w->results().has_value());
}

TEST_F(WindowTest, FullRunFixedFleetsNoteAndTables)
{
    ScopedScriptedResponder messages;
    ScopedScriptedInputBox input;
    auto w = openWindow(twoByTwo());

    // Unchecking asks for the fixed f-factor; refusals ask again; Cancel varies again.
    input->queueText(QStringLiteral("abc"));
    input->queueText(QStringLiteral("4.01"));
    input->queueText(QStringLiteral("1.50"));
    toggleFleet(*w, 1);
    ASSERT_EQ(input->requests().size(), 3u);
    EXPECT_EQ(input->requests()[0].prompt, "Enter the f-factor for Seine (vary f-factor) to be fixed.");
    EXPECT_EQ(input->requests()[0].title, "Fixed f-factor");
    EXPECT_EQ(messages->messages().size(), 2u);
    EXPECT_EQ(messages->lastText(), "The f-factor can only be in the range from >0 to 4. Please try again.");
    EXPECT_EQ(w->lstThompson[1]->item(1)->text(), "Seine (fixed at f-factor=1.50)");
    EXPECT_FALSE(w->efforts()[1].varying);

    messages->clear();
    toggleFleet(*w, 0); // uncheck Trawl, then Cancel: varies again
    EXPECT_EQ(w->lstThompson[1]->item(0)->checkState(), Qt::Checked);
    EXPECT_EQ(messages->lastText(), "The Trawl  is set to vary from f-factor = 1 to 4.");
    EXPECT_EQ(w->lstThompson[1]->item(0)->text(), "Trawl (vary f-factor)");
    EXPECT_TRUE(w->efforts()[0].varying);

    messages->clear();
    click(w->cmdThompson[0]);
    EXPECT_TRUE(messages->messages().empty()) << messages->lastText().toStdString();
    ASSERT_TRUE(w->results().has_value());
    EXPECT_TRUE(w->cmdThompson[1]->isEnabled());
    const ThompsonBellResult& r = *w->results();
    // The fixed Seine shares Sardine with the varying Trawl: its yield grows
    // as Trawl's effort falls.
    double seine0 = 0, seine40 = 0;
    for (int g = 0; g < r.groupCount; ++g) {
        seine0 += r.pairYield(0, 1, 0, g);
        seine40 += r.pairYield(0, 1, 40, g);
    }
    EXPECT_GT(seine0, seine40);
    EXPECT_FALSE(r.pairCaught(1, 1));

    // The Tabular Results page names the first pair, whose table it shows,
    // in its Species and Fleet boxes as the plot page does.
    QTabBar* tabs = w->tabThompson->tabBar();
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(2).center());
    ASSERT_EQ(w->tabThompson->currentIndex(), 2);
    EXPECT_EQ(w->cmbThompson[2]->currentText(), "Sardine");
    EXPECT_EQ(w->cmbThompson[3]->currentText(), "Trawl (vary f-factor)");
    EXPECT_EQ(w->cmbThompson[0]->currentText(), w->cmbThompson[2]->currentText());
    EXPECT_EQ(w->cmbThompson[1]->currentText(), w->cmbThompson[3]->currentText());

    // Tables of the first pair and the totals.
    const SpreadGridModel& pair = *w->spdThompson[0]->model();
    const SpreadGridModel& totals = *w->spdThompson[1]->model();
    EXPECT_EQ(pair.Text(1, 1), "0.0");
    EXPECT_EQ(pair.Text(1, 41), "4.0");
    EXPECT_TRUE(totals.Text(2, 0).startsWith("Yield \n(10^ "));
    const int e = TableExponent(std::vector<double>(r.totalYield.begin(), r.totalYield.begin() + 41));
    EXPECT_EQ(totals.Text(2, 11), QString::number(r.totalYield[10] / std::pow(10.0, e), 'f', 3));

    // Anchovy with Seine is not caught: the note, and empty pair columns.
    messages->clear();
    w->tabThompson->setCurrentIndex(2);
    w->cmbThompson[2]->setCurrentIndex(1);
    emit w->cmbThompson[2]->activated(1);
    EXPECT_TRUE(messages->messages().empty()) << "Anchovy is caught by Trawl";
    w->cmbThompson[3]->setCurrentIndex(1);
    emit w->cmbThompson[3]->activated(1);
    EXPECT_EQ(w->cmbThompson[1]->currentIndex(), 1) << "the plot page's combo follows";
    EXPECT_EQ(messages->lastText(), "The species 'Anchovy' is not caught by the fleet 'Seine '.");
    EXPECT_TRUE(pair.Text(2, 5).isEmpty());
    EXPECT_FALSE(totals.Text(2, 5).isEmpty());
}

TEST_F(WindowTest, SelectivityDialogOkRefusedAndCancel)
{
    ScopedScriptedResponder messages;
    auto w = openWindow(twoByTwo());
    click(w->cmdThompson[0]);
    ASSERT_TRUE(w->results().has_value());
    const ThompsonBellResult before = *w->results();

    // Cancel: nothing changes, nothing is stored.
    click(w->cmdThompson[1]);
    ASSERT_NE(w->selectivityDialog(), nullptr);
    frmSimSelect* d = w->selectivityDialog();
    EXPECT_EQ(d->txtSelect[0]->text(), "15.00");
    EXPECT_TRUE(d->txtSelect[2]->text().isEmpty()) << "negligible deselection on file";
    EXPECT_TRUE(d->txtSelect[6]->text().isEmpty());
    click(d->CancelButton);
    EXPECT_EQ(w->results()->totalYield, before.totalYield);
    EXPECT_TRUE(GetSetting(kRunTimeApp, kRunTimeSection, QStringLiteral("TBL50")).isEmpty());

    // Out of order: the message and the dialog stays; then valid values run.
    click(w->cmdThompson[1]);
    d = w->selectivityDialog();
    ASSERT_NE(d, nullptr);
    d->txtSelect[4]->setText(QStringLiteral("20"));
    d->txtSelect[5]->setText(QStringLiteral("20"));
    click(d->OKButton);
    EXPECT_EQ(messages->lastText(), "ERROR! Please correct the selection parameters encoded.");
    EXPECT_EQ(w->selectivityDialog(), d);
    d->txtSelect[4]->setText(QStringLiteral("25"));
    d->txtSelect[5]->setText(QStringLiteral("30"));
    QTest::mouseClick(d->chkSelection, Qt::LeftButton);
    EXPECT_FALSE(d->txtSelect[6]->isEnabled());
    click(d->OKButton);
    EXPECT_EQ(w->selectivityDialog(), nullptr);
    EXPECT_EQ(GetSetting(kRunTimeApp, kRunTimeSection, QStringLiteral("TBL50")), "25.00");
    EXPECT_EQ(GetSetting(kRunTimeApp, kRunTimeSection, QStringLiteral("TBR75")), "99998.00");
    // The later selection spares most of the smallest fish.
    EXPECT_LT(w->results()->pairYield(0, 0, 10, 0), 0.7 * before.pairYield(0, 0, 10, 0));
}

TEST_F(WindowTest, PrintedReportHoldsEveryPairWithItsPlotsAndTableThenTheTotals)
{
    if (!CanReadPdfText())
        GTEST_SKIP() << "pdftotext (poppler-utils) is not installed: the printed report cannot be read back";
    ScopedScriptedResponder messages;
    auto w = openWindow(twoByTwo());
    click(w->cmdThompson[0]);
    ASSERT_TRUE(w->results().has_value());
    const ThompsonBellResult& r = *w->results();

    // Printed from the Graphical Results tab with the pair shown being the first.
    ScopedScriptedPrintDialog printing;
    const QString pdf = path(QStringLiteral("report.pdf"));
    printing->queuePrint(pdf);
    w->tabThompson->setCurrentIndex(1);
    click(w->cmdThompson[3]);
    EXPECT_TRUE(messages->messages().empty()) << messages->lastText().toStdString();
    const QString text = PdfText(pdf);
    ASSERT_FALSE(text.isEmpty());
    EXPECT_EQ(LinesWith(text, QStringLiteral("Thompson and Bell Yield-Stock Prediction")).size(), 1);

    // The text from a heading to the next one.
    const QStringList lines = text.split(QLatin1Char('\n'));
    const auto section = [&lines](const QString& heading, const QString& also) {
        QStringList part;
        bool in = false;
        for (const QString& line : lines) {
            const bool isHeading = line.contains(QStringLiteral("Species: ")) || line.contains(QStringLiteral("Totals over"));
            if (isHeading)
                in = line.contains(heading) && line.contains(also);
            else if (in)
                part << line.trimmed();
        }
        return part;
    };
    // The row of a table at an f-factor: its first cell.
    const auto row = [](const QStringList& part, int step) {
        const QString start = QString::number(step / 10.0, 'f', 1) + QLatin1Char(' ');
        for (const QString& line : part)
            if (line.startsWith(start))
                return line.simplified().split(QLatin1Char(' '));
        return QStringList();
    };
    // A column as the table shows it: divided by the power of ten that
    // leaves its largest value at most 1000.
    const auto shown = [](const std::vector<double>& column, int step) {
        double largest = *std::max_element(column.begin(), column.end());
        double unit = 1;
        while (largest > 1000) {
            largest /= 10;
            unit *= 10;
        }
        return QString::number(column[std::size_t(step)] / unit, 'f', 3);
    };
    const char* species[2] = {"Sardine", "Anchovy"};
    const char* fleets[2] = {"Trawl", "Seine"};
    for (int s = 0; s < 2; ++s) {
        for (int f = 0; f < 2; ++f) {
            SCOPED_TRACE(std::string(species[s]) + " by " + fleets[f]);
            const QStringList part = section(QStringLiteral("Species: ") + QLatin1String(species[s]),
                                             QStringLiteral("Fleet: ") + QLatin1String(fleets[f]));
            ASSERT_FALSE(part.isEmpty()) << "no section";
            if (!r.pairCaught(s, f)) {
                EXPECT_TRUE(part.join(QLatin1Char(' ')).contains(
                    QStringLiteral("The species '%1' is not caught by the fleet '%2'.").arg(species[s], fleets[f])));
                EXPECT_TRUE(row(part, 10).isEmpty());
                continue;
            }
            EXPECT_TRUE(part.join(QLatin1Char(' ')).contains(QStringLiteral("Yield (10^")));
            std::vector<double> yield(kFactorSteps, 0.0), value(kFactorSteps, 0.0);
            for (int k = 0; k < kFactorSteps; ++k)
                for (int g = 0; g < r.groupCount; ++g) {
                    yield[std::size_t(k)] += r.pairYield(s, f, k, g);
                    value[std::size_t(k)] += r.pairValue(s, f, k, g);
                }
            for (int k = 0; k < kFactorSteps; ++k) {
                const QStringList cells = row(part, k);
                ASSERT_EQ(cells.size(), 4) << "f-factor " << k / 10.0;
                EXPECT_EQ(cells[1], shown(yield, k)) << k;
                EXPECT_EQ(cells[3], shown(value, k)) << k;
            }
        }
    }
    const QStringList totals = section(QStringLiteral("Totals over all species and fleets"), QString());
    const std::vector<double> totalYield(r.totalYield.begin(), r.totalYield.begin() + kFactorSteps);
    for (int k : {0, 10, 40}) {
        const QStringList cells = row(totals, k);
        ASSERT_EQ(cells.size(), 4) << k;
        EXPECT_EQ(cells[1], shown(totalYield, k)) << k;
    }
}

// The printed pair plots number their y axes: at round values up to the
// tallest bar, in units of the title's power of ten, each label the value at
// its tick's height (the tallest bar at 10, 0 at 70) and apart from the
// others. They were the tallest bar's value and its half written with three
// figures (12.3 at the height of 12.345).
TEST_F(WindowTest, ThePrintedPairPlotsNumbersAreTheValuesAtTheirTicks)
{
    ScopedScriptedResponder messages;
    auto w = openWindow(twoByTwo());
    click(w->cmdThompson[0]);
    ASSERT_TRUE(w->results().has_value());
    const ThompsonBellResult& r = *w->results();
    int drawn = 0;
    for (int s = 0; s < r.speciesCount; ++s)
        for (int f = 0; f < r.fleetCount; ++f) {
            if (!r.pairCaught(s, f))
                continue;
            w->cmbThompson[0]->setCurrentIndex(s);
            w->cmbThompson[1]->setCurrentIndex(f);
            const std::vector<std::unique_ptr<PictureArea>> plots = w->PrintPlots();
            ASSERT_EQ(plots.size(), 4u);
            for (int i = 0; i < 3; ++i) {
                SCOPED_TRACE(testing::Message() << "pair " << s << ", " << f << ", plot " << i);
                double largest = 0;
                for (int k = 0; k < kFactorSteps; ++k) {
                    double sum = 0;
                    for (int g = 0; g < r.groupCount; ++g)
                        sum += i == 0   ? r.pairYield(s, f, k, g)
                               : i == 1 ? r.pairBiomass(s, f, k, g)
                                        : r.pairValue(s, f, k, g);
                    largest = std::max(largest, sum);
                }
                // The title's power: one digit before the point.
                double unit = 1;
                while (largest / unit >= 10)
                    unit *= 10;
                const std::vector<DrawnTickLabel> labels = TickLabelsLeft(*plots[static_cast<std::size_t>(i)], 5);
                ExpectLabelsNameRoundTicks(
                    labels, [&](double v) { return 70 - 60 * v * unit / largest; }, StepsFrom::Zero);
                ASSERT_FALSE(labels.empty());
                EXPECT_EQ(labels.front().text.toStdString(), "0.0");
                EXPECT_LE(ConvertTextToDouble(labels.back().text) * unit, largest * (1 + 1e-9));
                ExpectTickLabelsLeftApart(*plots[static_cast<std::size_t>(i)], 5);
                ++drawn;
            }
        }
    EXPECT_GT(drawn, 0);
}

// The printout of the Tabular Results page stands alone: the method, the
// scenario's file and title, its fleets and the fishing mortality the run
// used, then the page's two tables with their heads, the pair chosen there
// and the totals, each at all 41 f-factors.
TEST_F(WindowTest, TheTabularPagePrintsItsTablesUnderTheScenarioAndWhatTheyRestOn)
{
    if (!CanReadPdfText())
        GTEST_SKIP() << "pdftotext (poppler-utils) is not installed: the printed report cannot be read back";
    ScopedScriptedResponder messages;
    const QString scenario = twoByTwo();
    auto w = openWindow(scenario);
    click(w->cmdThompson[0]);
    ASSERT_TRUE(w->results().has_value());
    // The second pair chosen on the page.
    w->tabThompson->setCurrentIndex(2);
    w->cmbThompson[2]->setCurrentIndex(0);
    w->cmbThompson[3]->setCurrentIndex(1);
    ScopedScriptedPrintDialog printing;
    const QString pdf = path(QStringLiteral("tables.pdf"));
    printing->setDefaultPrinterOutput(pdf);
    click(w->cmdThompson[3]);
    const QString text = PdfText(pdf);
    ASSERT_FALSE(text.isEmpty());
    const QString flat = text.simplified();
    for (const QString& expected :
         {QStringLiteral("Thompson and Bell Yield-Stock Prediction"), QStringLiteral("Filename: ") + scenario,
          QStringLiteral("Title: Coastal fishery"), QStringLiteral("No. of species: 2"),
          QStringLiteral("Fleet: Trawl (vary f-factor)"), QStringLiteral("Fleet: Seine (vary f-factor)"),
          QStringLiteral("Fishing mortality: F at length = each fleet's share of the catch at length times the "
                         "F-array of the species' table."),
          QStringLiteral("Units: Yield and biomass are weights in the unit of W = aL^b"),
          QStringLiteral("Species: Sardine Fleet: Seine"),
          QStringLiteral("Cumulative: totals over all species and fleets")})
        EXPECT_TRUE(flat.contains(expected)) << expected.toStdString() << "\n" << text.toStdString();
    // Both tables under their heads, a row for each f-factor from 0.0 to 4.0.
    EXPECT_EQ(LinesWith(text, QStringLiteral("Yield (10^")).size(), 2);
    for (const QString& line : LinesWith(text, QStringLiteral("Yield (10^")))
        for (const char* head : {"f-factor", "Biomass (10^", "Value (10^"})
            EXPECT_TRUE(line.contains(QLatin1String(head))) << line.toStdString();
    int rows = 0;
    for (const QString& line : text.split(QLatin1Char('\n')))
        rows +=
            QRegularExpression(QStringLiteral("^\\s*[0-4]\\.\\d(\\s+-?\\d+\\.\\d{3}){3}\\s*$")).match(line).hasMatch();
    EXPECT_EQ(rows, 2 * kFactorSteps);
}

// Both printouts of a run, the General page's (every pair) and the Tabular
// Results page's, name each species table and every number the run took from
// it and from the scenario: the header values, and per length group its
// limits, its F and value, and each fleet's catch ("-" where the fleet has
// no catch rows for the species), as the fixture wrote them.
TEST_F(WindowTest, BothPrintoutsNameEachSpeciesTableAndEveryValueTheRunTook)
{
    if (!CanReadPdfText())
        GTEST_SKIP() << "pdftotext (poppler-utils) is not installed: the printed report cannot be read back";
    ScopedScriptedResponder messages;
    const QString scenario = twoByTwo();
    const QString sardine = path(QStringLiteral("sardine.SPC")); // as twoByTwo wrote it
    auto w = openWindow(scenario);
    click(w->cmdThompson[0]);
    ASSERT_TRUE(w->results().has_value()) << messages->lastText().toStdString();
    ScopedScriptedPrintDialog printing;
    const QString general = path(QStringLiteral("general.pdf")), tables = path(QStringLiteral("tables.pdf"));
    printing->queuePrint(general);
    w->tabThompson->setCurrentIndex(0);
    click(w->cmdThompson[3]);
    printing->setDefaultPrinterOutput(tables);
    w->tabThompson->setCurrentIndex(2);
    click(w->cmdThompson[3]);

    const SpeciesTableData t = SmallSpecies();
    const std::vector<double> catches = {100, 300, 500, 400, 200, 50};
    const auto n = [](double v) { return QString::number(v); };
    for (const QString& pdf : {general, tables}) {
        SCOPED_TRACE(pdf.toStdString());
        const QString text = PdfText(pdf);
        const QString flat = text.simplified();
        const struct {
            const char* name;
            QString path;
        } species[2] = {{"Sardine", sardine}, {"Anchovy", anchovy_}};
        for (const auto& sp : species) {
            EXPECT_TRUE(flat.contains(QStringLiteral("Species table of %1: %2").arg(QLatin1String(sp.name), sp.path)))
                << sp.name << "\n" << text.toStdString();
        }
        for (const QString& line :
             {QStringLiteral("Lower limit of length group 1: ") + n(t.lowerLimit), QStringLiteral("Class size: ") + n(t.classSize),
              QStringLiteral("Length groups (NoGroups): ") + n(t.noGroups), QStringLiteral("Ft (/yr.): ") + n(t.Ft),
              QStringLiteral("M (/yr.): ") + n(t.M), QStringLiteral("Loo: ") + n(t.Loo), QStringLiteral("K (/yr.): ") + n(t.K),
              QStringLiteral("Recruits: ") + n(t.recruit), QStringLiteral("a (W = aL^b): ") + n(t.a),
              QStringLiteral("b (W = aL^b): ") + n(t.b)})
            EXPECT_EQ(flat.count(line), 2) << line.toStdString() << "\n" << text.toStdString();
        EXPECT_EQ(flat.count(QStringLiteral("Group (limits) F-array Value Catch Trawl Catch Seine")), 2);
        for (int g = 0; g < t.noGroups; ++g) {
            const QString label = QStringLiteral("%1 (%2-%3)")
                                      .arg(g + 1)
                                      .arg(n(t.lowerLimit + g * t.classSize), n(t.lowerLimit + (g + 1) * t.classSize));
            QStringList rows;
            for (const QString& line : text.split(QLatin1Char('\n')))
                if (line.trimmed().startsWith(label + QLatin1Char(' ')))
                    rows << line.simplified();
            ASSERT_EQ(rows.size(), 2) << label.toStdString() << "\n" << text.toStdString();
            const QString values = label + QLatin1Char(' ') + n(t.F[std::size_t(g)]) + QLatin1Char(' ') +
                                   n(t.value[std::size_t(g)]) + QLatin1Char(' ') + n(catches[std::size_t(g)]);
            // Sardine: Trawl and Seine; Anchovy: Trawl, and no rows of Seine.
            EXPECT_EQ(rows[0], values + QLatin1Char(' ') + n(catches[std::size_t(g)]));
            EXPECT_EQ(rows[1], values + QStringLiteral(" -"));
        }
    }
}

// The report says which fishing mortality the run used: with one species
// and one fleet Ft times the scenario's selection ogive, not the F-array.
TEST_F(WindowTest, TheReportSaysWhichFishingMortalityTheRunUsed)
{
    if (!CanReadPdfText())
        GTEST_SKIP() << "pdftotext (poppler-utils) is not installed: the printed report cannot be read back";
    const QString scenario = onePair();
    ScopedScriptedResponder messages;
    auto w = openWindow(scenario);
    click(w->cmdThompson[0]);
    ASSERT_TRUE(w->results().has_value()) << messages->lastText().toStdString();
    ScopedScriptedPrintDialog printing;
    const QString pdf = path(QStringLiteral("one.pdf"));
    printing->queuePrint(pdf);
    w->tabThompson->setCurrentIndex(0);
    click(w->cmdThompson[3]);
    EXPECT_TRUE(PdfText(pdf).simplified().contains(
        QStringLiteral("Fishing mortality: F at length = Ft of the species table times the selection ogive of the "
                       "scenario (L50 = 15, L75 = 20, R75 = 30, R50 = 40); the species table's F-array is not used.")))
        << PdfText(pdf).toStdString();
}

// With one species and one fleet Compute projects the pair's selection
// record. A record the projection cannot use is refused naming the file, the
// pair and the field, and how the file records negligible deselection (R75
// 99998, R50 99999; R75 and R50 of 0 are no such record). A refused Compute
// leaves nothing to call out of date when the scenario is then changed.
TEST_F(WindowTest, ASelectionRecordThatCannotBeProjectedIsNamedWithItsField)
{
    const QString scenario = onePair();
    const QString pair = QStringLiteral("The selection of the species 'Sardine' by the fleet 'Trawl' ");
    const QString recorded = QStringLiteral("Negligible deselection is recorded as R75 = 99998 and R50 = 99999.");
    const struct {
        const char* name;
        SelectionRecord record;
        const char* fault; // empty: projected
    } cases[] = {
        {"R75 and R50 of 0", {15, 20, 0, 0}, "its field R75 holds 0, not above L75 (20)"},
        {"L50 of 0", {0, 20, 30, 40}, "its field L50 holds 0, not above 0"},
        {"L75 equal to L50", {20, 20, 30, 40}, "its field L75 holds 20, not above L50 (20)"},
        {"R50 below R75", {15, 20, 40, 30}, "its field R50 holds 30, not above R75 (40)"},
        {"negligible deselection, R50 left 0", {15, 20, kNegligibleR75, 0}, ""},
    };
    ScopedScriptedResponder messages;
    auto w = openWindow(scenario);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PutScenarioSelection(scenario, QStringLiteral("Trawl"), QStringLiteral("Sardine"), c.record);
        if (c.record.negligibleDeselection()) {
            // R75 99998 marks negligible deselection whatever R50 holds.
            Database db(scenario);
            db.execute(QStringLiteral("UPDATE \"Selection\" SET \"R50\" = ?"), {c.record.R50});
        }
        ASSERT_TRUE(w->Initialize(scenario));
        messages->clear();
        click(w->cmdThompson[0]);
        if (*c.fault == 0) {
            ASSERT_TRUE(w->results().has_value()) << messages->lastText().toStdString();
            EXPECT_TRUE(messages->messages().empty()) << messages->lastText().toStdString();
            // Not an R50 of 0, which would leave no fish to catch.
            EXPECT_GT(w->results()->totalYield[10], 0);
            continue;
        }
        ASSERT_EQ(messages->messages().size(), 1u);
        EXPECT_EQ(messages->lastText(), pair + QStringLiteral("in the scenario ") + scenario +
                                            QStringLiteral(" cannot be projected: ") + QLatin1String(c.fault) +
                                            QStringLiteral(". ") + recorded);
        EXPECT_EQ(messages->messages()[0].title, "Invalid Data");
        EXPECT_FALSE(w->results().has_value());
    }

    // An empty R75: the reader's words, with the pair and the rule.
    {
        Database db(scenario);
        db.execute(QStringLiteral("UPDATE \"Selection\" SET \"R75\" = NULL"));
    }
    ASSERT_TRUE(w->Initialize(scenario));
    messages->clear();
    click(w->cmdThompson[0]);
    ASSERT_EQ(messages->messages().size(), 1u);
    EXPECT_EQ(messages->lastText(), pair + QStringLiteral("cannot be read. The file ") + scenario +
                                        QStringLiteral(" cannot be read: in record 1 of \"Selection\" the field R75 "
                                                       "holds no number. ") +
                                        recorded);
    EXPECT_FALSE(w->results().has_value());

    // The scenario mended after the refusal: nothing computed, so nothing is
    // called out of date; Compute then projects it.
    PutScenarioSelection(scenario, QStringLiteral("Trawl"), QStringLiteral("Sardine"), {15, 20, 30, 40});
    auto* sources = w->findChild<ResultSources*>(QStringLiteral("resultSources"));
    ASSERT_NE(sources, nullptr);
    EXPECT_TRUE(sources->current());
    ASSERT_TRUE(ActivateWindow(w.get()));
    EXPECT_TRUE(sources->notice()->isHidden()) << sources->notice()->text().toStdString();
    messages->clear();
    click(w->cmdThompson[0]);
    ASSERT_TRUE(w->results().has_value()) << messages->lastText().toStdString();
    EXPECT_TRUE(sources->current());
}

TEST_F(WindowTest, PlotsAreDrawnAtTheSizeTheyShowAndTheYieldCurveShowsOverTheValueCurve)
{
    // One species worth 1 a unit of weight in every group: the total value
    // equals the total yield, and both curves share one scale.
    SpeciesTableData t = SmallSpecies();
    t.value.assign(6, 1.0);
    const QString species = WriteSpeciesTable(dir_.path(), QStringLiteral("sardine"), t);
    const QString scenario = CopyTemplateTo(QStringLiteral("SCE"), dir_.path(), QStringLiteral("unit"));
    PutScenarioHeader(scenario, {QStringLiteral("Unit value"), QString()});
    PutScenarioSpecies(scenario, {{QStringLiteral("Sardine"), species}});
    PutScenarioFleets(scenario, {{QStringLiteral("Trawl"), QStringLiteral("/f/trawl.flt")}});
    PutScenarioPair(scenario, QStringLiteral("Trawl"), QStringLiteral("Sardine"),
                     {15, 20, kNegligibleR75, kNegligibleR50}, GroupCatches(t, std::vector<double>(6, 1.0)));
    ScopedScriptedResponder messages;
    auto w = openWindow(scenario);
    w->activateWindow();
    click(w->cmdThompson[0]);
    ASSERT_TRUE(w->results().has_value()) << messages->lastText().toStdString();
    const ThompsonBellResult& r = *w->results();
    const std::vector<double> yield(r.totalYield.begin(), r.totalYield.end());
    const TotalsAxis yieldAxis = YieldAxis(yield);
    const TotalsAxis valueAxis = NamedAxis(QStringLiteral("Value"), *std::max_element(yield.begin(), yield.end()));
    ASSERT_EQ(yieldAxis.power, valueAxis.power);
    ASSERT_EQ(yieldAxis.top, valueAxis.top) << "the two curves would not run together";
    for (int k = 0; k < kFactorSteps; ++k)
        ASSERT_FLOAT_EQ(float(r.totalValue[std::size_t(k)]), float(r.totalYield[std::size_t(k)]));

    // The results page shown by a click on its tab, then the window made larger.
    QTabBar* tabs = w->tabThompson->tabBar();
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(1).center());
    QApplication::processEvents();
    const QRectF screen(0, 0, 100, 100);
    for (const QSize size : {w->size(), QSize(1000, 800)}) {
        w->resize(size);
        QApplication::processEvents();
        SCOPED_TRACE(std::to_string(size.width()) + " x " + std::to_string(size.height()));
        for (int i = 0; i < 4; ++i) {
            const QImage image = w->picThompson[std::size_t(i)]->image();
            ASSERT_EQ(image.size(), w->picThompson[std::size_t(i)]->size()) << i;
            // The last f-factor number, "4.0", at the right end of the f axis.
            const QRectF four = i < 3 ? QRectF(92, 70, 6, 8) : QRectF(92, 90, 6, 6);
            EXPECT_TRUE(AnyPixel(image, screen, four, Dark)) << i << ": the f axis is cut before 4.0";
        }
        // Along the totals, the yield curve is seen beside the value curve at
        // every f-factor, not hidden under it.
        const QImage totals = w->picThompson[3]->image();
        for (int k = 2; k <= 40; k += 4) {
            const double x = 36 + 14.75 * k / 10.0;
            const QRectF strip(x - 0.3, 4, 0.6, 87);
            EXPECT_TRUE(AnyPixel(totals, screen, strip, Exactly(0x0000FF))) << "no yield (red) at step " << k;
            EXPECT_TRUE(AnyPixel(totals, screen, strip, Exactly(0xFF0000))) << "no value (blue) at step " << k;
        }
    }
}

TEST_F(WindowTest, PrintOnEachTabAndMissingSpeciesTable)
{
    ScopedScriptedResponder messages;
    const QString scenario = twoByTwo();
    auto w = openWindow(scenario);
    click(w->cmdThompson[0]);
    ASSERT_TRUE(w->results().has_value());

    ScopedScriptedPrintDialog printing;
    ScopedScriptedFileDialog dialogs;
    w->tabThompson->setCurrentIndex(1);
    printing->queueSaveAsBitmap();
    dialogs->queuePath(path(QStringLiteral("run.bmp")));
    click(w->cmdThompson[3]);
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(QFile::exists(path(QStringLiteral("run_%1.bmp").arg(i)))) << i;
    EXPECT_EQ(messages->messages().back().title, "Plots Saved");

    // The printed charts carry what the screen leaves out, inside their
    // pictures: the pair plots' y numbers and a legend of the length groups'
    // colours, the totals plot's last f-factor number and a curve legend.
    const std::vector<std::unique_ptr<PictureArea>> printed = w->PrintPlots();
    ASSERT_EQ(printed.size(), 4u);
    const QRectF pairScale(-16, -10, 118, 126), totalsScale(0, -8, 104, 120);
    const int groups = w->results()->groupCount;
    for (int i = 0; i < 3; ++i) {
        const QImage image = printed[std::size_t(i)]->image();
        EXPECT_TRUE(AnyPixel(image, pairScale, QRectF(-10, 7, 14, 33), Dark))
            << i << ": no number in the upper half of the axis";
        EXPECT_TRUE(AnyPixel(image, pairScale, QRectF(-10, 67, 14, 4), Dark)) << i << ": no number at zero";
        EXPECT_TRUE(AnyPixel(image, pairScale, QRectF(-15, 20, 3, 50), Dark)) << i << ": no axis title";
        for (int g = 1; g <= groups; ++g)
            EXPECT_TRUE(AnyPixel(image, pairScale, QRectF(-16, 93, 118, 22), Exactly(GroupColour(g, groups))))
                << i << ": no legend swatch of group " << g;
    }
    const QImage totals = printed[3]->image();
    EXPECT_TRUE(AnyPixel(totals, totalsScale, QRectF(93, 90, 5, 5), Dark)) << "no 4.0 at the end of the f axis";
    EXPECT_FALSE(AnyPixel(totals, totalsScale, QRectF(101, -8, 3, 120), Dark)) << "something reaches the right edge";
    for (GraphColor c : {GraphColor(0x0000FF), GraphColor(0xFF0000), GraphColor(0xFF00FF)})
        EXPECT_TRUE(AnyPixel(totals, totalsScale, QRectF(30, 101, 74, 6), Exactly(c))) << std::hex << c;

    w->tabThompson->setCurrentIndex(0);
    printing->queuePrint(path(QStringLiteral("report.pdf")));
    click(w->cmdThompson[3]);
    EXPECT_GT(QFile(path(QStringLiteral("report.pdf"))).size(), 0);

    // The tables print at once on the default printer, no dialog.
    w->tabThompson->setCurrentIndex(2);
    const std::size_t asked = printing->requests().size();
    printing->setDefaultPrinterOutput(path(QStringLiteral("totals.pdf")));
    click(w->cmdThompson[3]);
    EXPECT_GT(QFile(path(QStringLiteral("totals.pdf"))).size(), 0);
    for (std::size_t i = asked; i < printing->requests().size(); ++i)
        EXPECT_NE(printing->requests()[i].kind, PrinterDialogKind::Print) << i;

    // A species table that went missing: the message names that table (and
    // the scenario to rebuild), and the scenario is read again.
    ASSERT_TRUE(QFile::remove(anchovy_));
    messages->clear();
    click(w->cmdThompson[0]);
    ASSERT_FALSE(messages->messages().empty());
    EXPECT_EQ(messages->messages()[0].title, "Invalid File Path");
    EXPECT_TRUE(messages->messages()[0].text.startsWith(QStringLiteral("The species table ") + anchovy_ +
                                                        QStringLiteral(" is missing or cannot be read. ")))
        << messages->messages()[0].text.toStdString();
    EXPECT_TRUE(messages->messages()[0].text.contains(scenario));
    EXPECT_EQ(w->lstThompson[0]->count(), 2);
    // Re-initialized as the message says: the scenario again, empty tables.
    EXPECT_FALSE(w->results().has_value());
    EXPECT_TRUE(w->spdThompson[1]->model()->Text(2, 5).isEmpty());
}

} // namespace

TEST_F(WindowTest, AScenarioThatCannotBeReadIsToldInTheReadersWords)
{
    ScopedScriptedResponder messages;
    const QString path = twoByTwo();
    auto w = openWindow(path);
    QFile sound(path);
    ASSERT_TRUE(sound.open(QIODevice::ReadOnly));
    const QByteArray before = sound.readAll();
    sound.close();

    // A sound scenario beside something that is no journal of it: the
    // reader's message names the journal, no window of causes tells the
    // user to delete the file, and the file stays as it was.
    QFile journal(path + "-journal");
    ASSERT_TRUE(journal.open(QIODevice::WriteOnly));
    journal.write("notes of another program");
    journal.close();
    messages->clear();
    ScopedScriptedFileDialog dialogs;
    dialogs->queuePath(path);
    click(w->cmdThompson[2]);
    EXPECT_EQ(w->errorWindow(), nullptr);
    ASSERT_EQ(messages->messages().size(), 1u);
    EXPECT_EQ(messages->messages()[0].title, "File Access Error!");
    const QString told = messages->lastText();
    EXPECT_TRUE(told.contains(path + "-journal")) << told.toStdString();
    EXPECT_FALSE(told.contains("corrupted")) << told.toStdString();
    EXPECT_FALSE(told.contains("Delete")) << told.toStdString();
    ASSERT_TRUE(sound.open(QIODevice::ReadOnly));
    EXPECT_EQ(sound.readAll(), before);
    sound.close();
    ASSERT_TRUE(QFile::remove(path + "-journal"));

    // A scenario without its fleet table: the error window, with the
    // reader's reason (the table) above the causes.
    const QString broken = CopyTemplateTo(QStringLiteral("SCE"), dir_.path(), QStringLiteral("broken"));
    PutScenarioHeader(broken, {QStringLiteral("Broken"), QStringLiteral("r")});
    {
        Database db(broken);
        db.execute(QStringLiteral("DROP TABLE \"Fleet\""));
    }
    messages->clear();
    dialogs->queuePath(broken);
    click(w->cmdThompson[2]);
    ASSERT_NE(w->errorWindow(), nullptr);
    auto* error = static_cast<frmErrorTB*>(w->errorWindow());
    EXPECT_TRUE(error->lblReason->isVisible());
    EXPECT_EQ(error->lblReason->text(), "The file " + broken + " cannot be read: the table \"Fleet\" is missing.");
    EXPECT_TRUE(messages->messages().empty());
    click(error->OKButton);
    // The window keeps the scenario it had.
    EXPECT_EQ(w->txtThompson[0]->text(), path);
}

TEST_F(WindowTest, ASpeciesTableStoredOutOfOrderIsProjectedInOrderOfLengthAndSaidSo)
{
    ScopedScriptedResponder messages;
    auto w = openWindow(twoByTwo());
    click(w->cmdThompson[0]);
    ASSERT_TRUE(w->results().has_value()) << messages->lastText().toStdString();
    EXPECT_TRUE(messages->messages().empty()) << messages->lastText().toStdString();
    const ThompsonBellResult inOrder = *w->results();

    // The same records of the anchovy's table, stored longest first.
    {
        Database db(anchovy_);
        for (const char* table : {"F-array", "Value"}) {
            const QString field = QString::fromLatin1(table) == "F-array" ? "F" : "Value";
            std::vector<QVariantList> rows;
            Statement st = db.prepare(QStringLiteral("SELECT \"Length Class\", \"%1\" FROM \"%2\" ORDER BY rowid")
                                          .arg(field, QLatin1String(table)));
            while (st.step())
                rows.push_back({st.value(0), st.value(1)});
            db.execute(QStringLiteral("DELETE FROM \"%1\"").arg(QLatin1String(table)));
            for (auto r = rows.rbegin(); r != rows.rend(); ++r)
                db.execute(QStringLiteral("INSERT INTO \"%1\" (\"Length Class\", \"%2\") VALUES (?, ?)")
                               .arg(QLatin1String(table), field),
                           *r);
        }
    }
    messages->clear();
    click(w->cmdThompson[0]);
    ASSERT_TRUE(w->results().has_value());
    ASSERT_EQ(messages->messages().size(), 1u);
    EXPECT_EQ(messages->messages()[0].title, "Species Table Order");
    EXPECT_TRUE(messages->lastText().contains(anchovy_)) << messages->lastText().toStdString();
    EXPECT_TRUE(messages->lastText().contains("record 2 of [F-array], length 30, follows length 35"))
        << messages->lastText().toStdString();
    // The answer of the table stored in order, value for value.
    const ThompsonBellResult& r = *w->results();
    EXPECT_EQ(r.yield, inOrder.yield);
    EXPECT_EQ(r.biomass, inOrder.biomass);
    EXPECT_EQ(r.value, inOrder.value);
    EXPECT_EQ(r.totalValue, inOrder.totalValue);
}

TEST_F(WindowTest, ComputeRefusesASpeciesTableWhoseGroupLacksItsRecordsNamingTheGroup)
{
    ScopedScriptedResponder messages;
    auto w = openWindow(twoByTwo());
    click(w->cmdThompson[0]);
    ASSERT_TRUE(w->results().has_value()) << messages->lastText().toStdString();
    const ThompsonBellResult earlier = *w->results();

    // The anchovy's records of 20 cm taken out of both arrays: its third
    // group (20 to 25) has none, and the later records are no reason to
    // shift every later group down by one.
    {
        Database db(anchovy_);
        for (const char* table : {"F-array", "Value"})
            db.execute(QStringLiteral("DELETE FROM \"%1\" WHERE \"Length Class\" = 20").arg(QLatin1String(table)));
    }
    messages->clear();
    click(w->cmdThompson[0]);
    ASSERT_EQ(messages->messages().size(), 1u);
    EXPECT_EQ(messages->lastText(), "The species table " + anchovy_ +
                                        " cannot be projected: each length group takes the [F-array] and [Value] "
                                        "records whose length is its lower limit, but length group 3 (20 to 25) has "
                                        "no record of length 20.");
    EXPECT_EQ(messages->messages()[0].title, "Invalid File...");
    // The earlier results stay as they were.
    ASSERT_TRUE(w->results().has_value());
    EXPECT_EQ(w->results()->yield, earlier.yield);
    EXPECT_EQ(w->results()->totalValue, earlier.totalValue);
}

TEST_F(WindowTest, TheNoteOfAPairNotCaughtIsShownOncePerChoice)
{
    // Seine, the first fleet, catches only Anchovy: the first pair the
    // projection shows, Sardine with Seine, is not caught.
    const QString sardine = WriteSpeciesTable(dir_.path(), QStringLiteral("sardine"), SmallSpecies());
    const QString anchovy = WriteSpeciesTable(dir_.path(), QStringLiteral("anchovy"), SmallSpecies("Anchovy"));
    const QString scenario = CopyTemplateTo(QStringLiteral("SCE"), dir_.path(), QStringLiteral("fishery"));
    PutScenarioHeader(scenario, {QStringLiteral("Coastal fishery"), QStringLiteral("two fleets")});
    PutScenarioSpecies(scenario, {{QStringLiteral("Sardine"), sardine}, {QStringLiteral("Anchovy"), anchovy}});
    PutScenarioFleets(scenario, {{QStringLiteral("Seine"), QStringLiteral("/f/seine.flt")},
                                  {QStringLiteral("Trawl"), QStringLiteral("/f/trawl.flt")}});
    const std::vector<CatchRecord> catches = {{10, 100}, {15, 300}, {20, 500}, {25, 400}, {30, 200}, {35, 50}};
    const SelectionRecord ogive{15, 20, kNegligibleR75, kNegligibleR50};
    PutScenarioPair(scenario, QStringLiteral("Seine"), QStringLiteral("Anchovy"), ogive, catches);
    PutScenarioPair(scenario, QStringLiteral("Trawl"), QStringLiteral("Sardine"), ogive, catches);
    PutScenarioPair(scenario, QStringLiteral("Trawl"), QStringLiteral("Anchovy"), ogive, catches);
    ScopedScriptedResponder messages;
    auto w = openWindow(scenario);
    ASSERT_TRUE(ActivateWindow(w.get()));
    const QString sardineNotCaught = "The species 'Sardine' is not caught by the fleet 'Seine '.";

    click(w->cmdThompson[0]);
    ASSERT_TRUE(w->results().has_value());
    ASSERT_EQ(messages->messages().size(), 1u);
    EXPECT_EQ(messages->lastText(), sardineNotCaught);

    // Simulate Selectivity projects again and shows the first pair: its note once.
    messages->clear();
    click(w->cmdThompson[1]);
    frmSimSelect* d = w->selectivityDialog();
    ASSERT_NE(d, nullptr);
    d->txtSelect[4]->setText(QStringLiteral("18"));
    d->txtSelect[5]->setText(QStringLiteral("22"));
    QTest::mouseClick(d->chkSelection, Qt::LeftButton);
    click(d->OKButton);
    ASSERT_EQ(w->selectivityDialog(), nullptr);
    ASSERT_EQ(messages->messages().size(), 1u) << messages->lastText().toStdString();
    EXPECT_EQ(messages->lastText(), sardineNotCaught);

    // A species chosen by typing its name, then Enter: the note once.
    QComboBox* species = w->cmbThompson[0];
    QTest::mouseClick(w->tabThompson->tabBar(), Qt::LeftButton, {}, w->tabThompson->tabBar()->tabRect(1).center());
    ASSERT_EQ(w->tabThompson->currentWidget(), species->parentWidget());
    messages->clear();
    species->lineEdit()->setFocus();
    species->lineEdit()->selectAll();
    QTest::keyClicks(species->lineEdit(), QStringLiteral("Anchovy"));
    EXPECT_TRUE(messages->messages().empty()) << "Anchovy is caught by Seine";
    messages->clear();
    species->lineEdit()->selectAll();
    QTest::keyClicks(species->lineEdit(), QStringLiteral("Sardine"));
    QTest::keyClick(species->lineEdit(), Qt::Key_Return);
    ASSERT_EQ(messages->messages().size(), 1u) << messages->lastText().toStdString();
    EXPECT_EQ(messages->lastText(), sardineNotCaught);
    EXPECT_EQ(species->currentIndex(), 0);

    // A name that is no species of the scenario, then Enter: no species is
    // added to the choice, and the pair shown stays.
    messages->clear();
    species->lineEdit()->selectAll();
    QTest::keyClicks(species->lineEdit(), QStringLiteral("Cod"));
    QTest::keyClick(species->lineEdit(), Qt::Key_Return);
    EXPECT_EQ(species->count(), 2);
    EXPECT_EQ(w->cmbThompson[2]->count(), 2);
    EXPECT_EQ(species->currentIndex(), 0);
    EXPECT_TRUE(messages->messages().empty()) << messages->lastText().toStdString();
}
