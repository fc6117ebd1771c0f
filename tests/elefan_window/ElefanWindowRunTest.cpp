// The ELEFAN I window driven through a whole run on a small grouped file:
// loading, K-scan with its trend line, response surface, automatic search,
// the hand-over to the growth-curve plot and the printed and saved output.
#include "ElefanWindowFixture.h"
#include "HeldLongTasks.h"
#include "MetreClasses.h"
#include "PdfText.h"
#include "TickLabelInk.h"
#include "WindowWaits.h"

#include "analyses/growth_lf/ElefanLoad.h"
#include "analyses/growth_lf/ElefanScan.h"
#include "analyses/growth_lf/ElefanSearch.h"
#include "analyses/growth_lf/ElefanSurfaceTable.h"
#include "analyses/growth_lf/frmOutELEFAN1.h"
#include "common/GridHelpers.h"
#include "common/NumericInput.h"
#include "common/SpreadGrid.h"
#include "core/FileDialogService.h"
#include "core/SettingsStore.h"
#include "datafiles/SharedData.h"
#include "graphics/PictureArea.h"
#include "graphics/PrintDialogService.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPrinter>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QScrollBar>
#include <QTabWidget>
#include <QTest>

namespace {
QString Setting(const QString& key)
{
    return GetSetting(kRunTimeApp, kRunTimeSection, key, QStringLiteral("<unset>"));
}

const QStringList kKeys{"LastLoo", "LastK", "LastC", "LastWP", "LastSS", "LastSL"};

// Whether the image holds a pixel of exactly this colour.
bool HasColour(const QImage& image, QRgb colour)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if ((image.pixel(x, y) & 0xFFFFFF) == (colour & 0xFFFFFF))
                return true;
    return false;
}
} // namespace

TEST_F(ElefanWindowTest, LoadFillsTheDataDefaultsAndSampleLists)
{
    auto w = openWindow(file);
    ASSERT_TRUE(w->HasData());
    EXPECT_EQ(w->windowTitle(), "ELEFAN I [" + file + "]...");
    EXPECT_EQ(w->tabELEFAN1->currentIndex(), frmELEFAN1::kSearchTab);
    const QString expected[6] = {file, "Lutjanus", "Reef", NumberToText(2), FormatNumber(43, "#0.0"), "cm"};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(w->txtELEFAN1[static_cast<std::size_t>(i)]->text(), expected[i]) << i;
    // Lmax 43: Loo from 21, to 65.5 cut to 65 plus 1, scan and seed Loo 45.15.
    EXPECT_EQ(w->txtLoo[0]->text(), FormatNumber(21, "0.00"));
    EXPECT_EQ(w->txtLoo[1]->text(), FormatNumber(65, "0.00"));
    EXPECT_EQ(w->txtLoo[2]->text(), FormatNumber(45.15, "0.00"));
    EXPECT_EQ(w->txtLoo[3]->text(), FormatNumber(45.15, "0.00"));
    EXPECT_EQ(w->txtK[0]->text(), FormatNumber(0.01, "0.00"));
    EXPECT_EQ(w->txtK[1]->text(), FormatNumber(10, "0.00"));
    EXPECT_EQ(w->txtK[2]->text(), FormatNumber(1, "0.00"));
    for (QComboBox* list : {w->txtSS, w->txtSS2, w->SSample}) {
        ASSERT_EQ(list->count(), 4);
        EXPECT_EQ(list->itemText(3), "4");
        EXPECT_EQ(list->currentIndex(), -1);
    }
    // Sample 1 has fish from class 1 (5 cm) to class 13 (29 cm): 4 to 30 by 1.
    w->txtSS->setCurrentIndex(0);
    ASSERT_EQ(w->txtSL->count(), 27);
    EXPECT_EQ(w->txtSL->itemText(0), FormatNumber(4, "0.00"));
    EXPECT_EQ(w->txtSL->itemText(26), FormatNumber(30, "0.00"));
    EXPECT_FALSE(w->txtSS->isEnabled());
    w->chkSP->setChecked(true);
    EXPECT_TRUE(w->txtSS->isEnabled());
    EXPECT_TRUE(w->txtSL->isEnabled());
}

// In a file in metres with classes of 0.001 m every list of starting
// lengths (the class limits and midlengths of the sample chosen, half a
// class apart) shows them with the decimals that tell them apart, so that
// the length taken from the list is the one chosen: item k names the k-th
// half class from the first sample's lower limit, 0.012 m (0.012, 0.0125,
// 0.013, not 0.01 for all three).
TEST_F(ElefanWindowTest, StartingLengthsInMetresNameTheirHalfClasses)
{
    auto w = openWindow(WriteMetreClassesFile(dir_.path()));
    ASSERT_TRUE(w->HasData()) << messages->lastText().toStdString();
    w->show();
    ASSERT_TRUE(ActivateWindow(w.get()));
    const double half = kMetreClassWidth / 2;
    const struct {
        int tab;
        QComboBox* samples;
        QComboBox* lengths;
    } lists[] = {{frmELEFAN1::kKScanTab, w->txtSS, w->txtSL},
                 {frmELEFAN1::kSurfaceTab, w->txtSS2, w->txtSL2},
                 {frmELEFAN1::kSearchTab, w->SSample, w->SLength}};
    w->chkSP->setChecked(true);
    w->optSearch[1]->setChecked(true);
    for (const auto& list : lists) {
        SCOPED_TRACE(list.tab);
        w->tabELEFAN1->setCurrentIndex(list.tab);
        list.samples->setFocus();
        QTest::keyClick(list.samples, Qt::Key_Down); // sample 1, which has fish in every class
        ASSERT_EQ(list.samples->currentText(), "1");
        // From the lower limit of class 1 on, every limit and midlength of the 40 classes.
        ASSERT_GE(list.lengths->count(), 2 * kMetreClasses);
        for (int k = 0; k < list.lengths->count(); ++k)
            EXPECT_EQ(ClassNamedBy(list.lengths->itemText(k), kMetreFirstMidlength - half, half), k + 1)
                << list.lengths->itemText(k).toStdString();
    }
}

// In a file in metres (classes of 0.001 m, fish up to 0.0515 m) the largest
// midlength is shown as its class names it, the K-scan's Loo is shown and
// printed with the digits that place it beside it (0.05408, not 0.05), and
// the defaults follow the fish's own scale: a range of Loo about them and a
// step of Loo well below them, so that the automatic search ends at a Loo
// among the largest lengths (not at 0.15 m after steps of 0.10 m).
TEST_F(ElefanWindowTest, InMetresLooKeepsItsDigitsAndTheSearchKeepsToTheScaleOfTheFish)
{
    if (!CanReadPdfText())
        GTEST_SKIP() << "pdftotext (poppler-utils) is needed to read the printout back";
    auto w = openWindow(WriteMetreClassesFile(dir_.path()));
    ASSERT_TRUE(w->HasData()) << messages->lastText().toStdString();
    w->show();
    ASSERT_TRUE(WaitExposed(w.get()));
    const double largest = kMetreFirstMidlength + (kMetreClasses - 1) * kMetreClassWidth;
    const auto value = [](const QLineEdit* box) { return ConvertTextToDouble(box->text()); };
    EXPECT_EQ(w->txtELEFAN1[4]->text(), NumberToText(0.0515));
    EXPECT_LT(value(w->txtLoo[0]), largest);
    EXPECT_GT(value(w->txtLoo[1]), largest);
    EXPECT_LT(value(w->txtLoo[1]), 2 * largest);
    EXPECT_GT(value(w->txtLoo[4]), 0);
    EXPECT_LE(value(w->txtLoo[4]), largest / 10);

    w->tabELEFAN1->setCurrentIndex(frmELEFAN1::kKScanTab);
    click(*w, frmELEFAN1::kCompute);
    ASSERT_FALSE(w->txtELEFAN1[6]->text().isEmpty()) << messages->lastText().toStdString();
    const QString loo = w->txtELEFAN1[6]->text();
    EXPECT_NEAR(ConvertTextToDouble(loo), 1.05 * largest, kMetreClassWidth / 100) << loo.toStdString();
    ScopedScriptedPrintDialog printer;
    printer->queuePrint(path("kscan.pdf"));
    click(*w, frmELEFAN1::kPrint);
    const QString text = PdfText(path("kscan.pdf"));
    const auto printed = [&text](const QString& caption) {
        const QStringList lines = LinesWith(text, caption);
        return lines.size() == 1 ? lines[0].mid(lines[0].indexOf(caption) + caption.size()).trimmed() : QString();
    };
    EXPECT_EQ(printed(QStringLiteral("Asymptotic length (Loo):")), loo) << text.toStdString();
    EXPECT_EQ(printed(QStringLiteral("Largest midlength:")), NumberToText(0.0515)) << text.toStdString();

    w->tabELEFAN1->setCurrentIndex(frmELEFAN1::kSearchTab);
    click(*w, frmELEFAN1::kCompute);
    const SpreadGrid& grid = *w->spdSearch;
    ASSERT_GE(grid.MaxRows(), 1) << messages->lastText().toStdString();
    const double found = ConvertTextToDouble(grid.Text(1, grid.MaxRows()));
    EXPECT_NEAR(found, CurrentLoo, kMetreClassWidth / 100) << grid.Text(1, grid.MaxRows()).toStdString();
    EXPECT_GT(found, largest - 10 * kMetreClassWidth);
    EXPECT_LT(found, 1.5 * largest);
}

// The same fish in millimetres and in metres, in classes of 1, 2, 25 and
// 50 mm: the window's defaults (the range, seed and step of Loo) are those
// of the file in millimetres, scaled, to the last digit of the seed (0.27248
// m for 272.48 mm), and the automatic search started from them ends at the
// same Loo and K, scaled (not, after steps of 0.01 m for fish of 0.1 to 1
// m, at another Loo), Loo shown with the millimetre file's digits.
TEST_F(ElefanWindowTest, TheSearchFromTheDefaultsInMetresEndsWhereTheFileInMillimetresEnds)
{
    const SteadyStock stocks[] = {kSmallFish1, kSmallFish2, kLargeFish25, kLargeFish50, kHalfSeedFish};
    for (const SteadyStock& stock : stocks) {
        SCOPED_TRACE(testing::Message() << stock.classes << " classes of " << stock.classWidth);
        struct Ended {
            std::array<QString, 5> defaults; // Loo from, to, scan, seed and step
            QString loo;
            float looValue = 0, k = 0;
            int rows = 0;
        };
        const auto search = [&](const LengthUnit& unit) {
            Ended e;
            const QString name = QStringLiteral("stock_%1_%2_%3")
                                     .arg(QString::fromLatin1(unit.name))
                                     .arg(stock.classWidth)
                                     .arg(stock.classes);
            auto w = openWindow(WriteSteadyStockFile(dir_.path(), name, stock, unit));
            EXPECT_TRUE(w->HasData()) << messages->lastText().toStdString();
            if (!w->HasData())
                return e;
            for (std::size_t i = 0; i < 5; ++i)
                e.defaults[i] = w->txtLoo[i]->text();
            w->tabELEFAN1->setCurrentIndex(frmELEFAN1::kSearchTab);
            click(*w, frmELEFAN1::kCompute);
            const SpreadGrid& grid = *w->spdSearch;
            e.rows = grid.MaxRows();
            if (e.rows >= 1)
                e.loo = grid.Text(1, e.rows);
            e.looValue = CurrentLoo;
            e.k = CurrentK;
            return e;
        };
        const Ended mm = search({"mm", 1000});
        const Ended m = search({"m", 1});
        ASSERT_GE(mm.rows, 2) << messages->lastText().toStdString();
        for (std::size_t i = 0; i < 5; ++i)
            EXPECT_NEAR(ConvertTextToDouble(m.defaults[i]) * 1000, ConvertTextToDouble(mm.defaults[i]), 1e-6)
                << m.defaults[i].toStdString() << " against " << mm.defaults[i].toStdString();
        EXPECT_EQ(m.rows, mm.rows);
        EXPECT_NEAR(m.looValue * 1000, mm.looValue, 1e-4 * mm.looValue);
        EXPECT_EQ(m.k, mm.k);
        const QChar point = QLocale().decimalPoint().front();
        EXPECT_EQ(m.loo.section(point, 1).size(), mm.loo.section(point, 1).size() + 3)
            << m.loo.toStdString() << " against " << mm.loo.toStdString();
        EXPECT_NEAR(ConvertTextToDouble(m.loo) * 1000, ConvertTextToDouble(mm.loo), 0.0101);
    }
}

TEST_F(ElefanWindowTest, KScanShowsItsMaximumAndTheTrendFollowsEveryNewScan)
{
    auto w = openWindow(file);
    loadEngineData(file);
    w->tabELEFAN1->setCurrentIndex(frmELEFAN1::kKScanTab);
    EXPECT_FALSE(w->cmdELEFAN1[frmELEFAN1::kPrint]->isEnabled());
    click(*w, frmELEFAN1::kCompute);
    EXPECT_FALSE(w->IsComputing());
    EXPECT_EQ(messages->lastText(), "K-scan completed.");
    EXPECT_EQ(messages->messages().back().title, "NOTE!");

    KScanInput input;
    input.loo = 45.15f;
    ElefanRunControl serial;
    serial.threads = 1;
    const KScanResult scan = ComputeELEFANKScan(data, restructured, input, serial);
    const ElefanMaximum& m = scan.maximum;
    EXPECT_EQ(w->txtELEFAN1[6]->text(), FormatNumber(45.15f, "0.00"));
    EXPECT_EQ(w->txtELEFAN1[7]->text(), FormatNumber(m.k, "0.000"));
    EXPECT_EQ(w->txtELEFAN1[10]->text(), FormatNumber(m.startSample, "0"));
    EXPECT_EQ(w->txtELEFAN1[11]->text(), FormatNumber(m.startLength, "0.00"));
    EXPECT_EQ(w->txtELEFAN1[12]->text(), FormatNumber(m.score, "0.000"));
    EXPECT_EQ(CurrentK, m.k);
    EXPECT_EQ(StartLength, m.startLength);
    EXPECT_TRUE(HasColour(w->picELEFAN1->image(), qRgb(255, 0, 0))); // the scan curve
    EXPECT_TRUE(w->cmdELEFAN1[frmELEFAN1::kPrint]->isEnabled());

    // Trend line of width 5.
    w->chkELEFAN1->setChecked(true);
    w->hscrELEFAN1->setValue(5);
    const KScanTrendResult trend = ComputeKScanTrend(scan.table, 5, 45.15f, 0, 0);
    EXPECT_EQ(w->txtELEFAN1[14]->text(), FormatNumber(trend.maximum.k, "0.000"));
    EXPECT_EQ(w->txtELEFAN1[19]->text(), FormatNumber(trend.maximum.score, "0.000"));
    EXPECT_TRUE(HasColour(w->picELEFAN1->image(), qRgb(0, 0, 255))); // the trend line

    // A drag of the bar that stops between the odd steps: the running mean is
    // centred, so the bar and its label move on to the odd width it uses.
    const struct {
        int dragged, used;
    } widths[] = {{8, 9}, {14, 15}};
    for (const auto& c : widths) {
        w->hscrELEFAN1->setValue(c.dragged);
        EXPECT_EQ(w->hscrELEFAN1->value(), c.used) << c.dragged;
        EXPECT_EQ(w->lblTrendWidth->text(), QString::number(c.used)) << c.dragged;
        const KScanTrendResult used = ComputeKScanTrend(scan.table, c.used, 45.15f, 0, 0);
        EXPECT_EQ(w->txtELEFAN1[14]->text(), FormatNumber(used.maximum.k, "0.000")) << c.dragged;
    }
    w->hscrELEFAN1->setValue(5);

    if (const QByteArray shot = qgetenv("TANVO_ELEFAN_SCREENSHOT"); !shot.isEmpty()) {
        w->resize(1100, 560);
        w->show();
        w->tabELEFAN1->setCurrentIndex(frmELEFAN1::kKScanTab);
        w->grab().save(QString::fromLocal8Bit(shot));
    }

    // A new scan at another C with the trend line still applied: the trend
    // boxes show the trend of the new scan, not the one before.
    w->txtC[2]->setText("0.50");
    click(*w, frmELEFAN1::kCompute);
    input.c = 0.5f;
    const KScanResult second = ComputeELEFANKScan(data, restructured, input, serial);
    const KScanTrendResult secondTrend = ComputeKScanTrend(second.table, 5, 45.15f, 0.5f, 0);
    EXPECT_EQ(w->txtELEFAN1[8]->text(), FormatNumber(0.5, "0.000"));
    EXPECT_EQ(w->txtELEFAN1[15]->text(), FormatNumber(0.5, "0.000"));
    EXPECT_EQ(w->txtELEFAN1[14]->text(), FormatNumber(secondTrend.maximum.k, "0.000"));
    EXPECT_EQ(w->txtELEFAN1[19]->text(), FormatNumber(secondTrend.maximum.score, "0.000"));

    // Untick and scan again: the trend boxes are emptied rather than left stale.
    w->chkELEFAN1->setChecked(false);
    click(*w, frmELEFAN1::kCompute);
    for (int i = 13; i <= 19; ++i)
        EXPECT_TRUE(w->txtELEFAN1[static_cast<std::size_t>(i)]->text().isEmpty()) << i;

    // A new scan Loo clears the plot: nothing left to print.
    w->txtLoo[2]->setText("50.00");
    EXPECT_FALSE(w->cmdELEFAN1[frmELEFAN1::kPrint]->isEnabled());
}

TEST_F(ElefanWindowTest, KScanOutputPrintsSavesAndHandsTheMaximumToThePlot)
{
    auto w = openWindow(file);
    w->tabELEFAN1->setCurrentIndex(frmELEFAN1::kKScanTab);
    click(*w, frmELEFAN1::kCompute);

    click(*w, frmELEFAN1::kPlotVBGF);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(Setting(kKeys[i]), w->txtELEFAN1[static_cast<std::size_t>(6 + i)]->text()) << i;
    EXPECT_EQ(plotRequests, 1);

    ScopedScriptedPrintDialog printer;
    ScopedScriptedFileDialog files;
    const QString pdf = path("kscan.pdf");
    printer->queuePrint(pdf);
    messages->clear();
    click(*w, frmELEFAN1::kPrint);
    EXPECT_GT(QFileInfo(pdf).size(), 0);
    EXPECT_TRUE(messages->messages().empty());

    const QString bmp = path("kscan.bmp");
    printer->queueSaveAsBitmap();
    files->queuePath(bmp);
    click(*w, frmELEFAN1::kPrint);
    EXPECT_TRUE(QFileInfo::exists(bmp));
    EXPECT_EQ(messages->lastText(), "The K-scan plot was saved in " + bmp + ".");
    EXPECT_EQ(files->requests().back().title, "Save image...");

    // A folder that does not exist: reported, not confirmed.
    const QString nowhere = path("missing/kscan.bmp");
    printer->queueSaveAsBitmap();
    files->queuePath(nowhere);
    click(*w, frmELEFAN1::kPrint);
    EXPECT_FALSE(QFileInfo::exists(nowhere));
    EXPECT_EQ(messages->lastText(),
              "The file " + nowhere + " cannot be written: the folder " + path("missing") + " does not exist.");

    // Cancel in the printer dialog: nothing more.
    messages->clear();
    printer->queueCancel();
    click(*w, frmELEFAN1::kPrint);
    EXPECT_TRUE(messages->messages().empty());

    // File Print prints the tab in front, when it shows something.
    QPrinter direct(QPrinter::HighResolution);
    direct.setOutputFormat(QPrinter::PdfFormat);
    direct.setOutputFileName(path("direct.pdf"));
    EXPECT_TRUE(w->PrintFile(direct));
    EXPECT_GT(QFileInfo(path("direct.pdf")).size(), 0);
    w->tabELEFAN1->setCurrentIndex(frmELEFAN1::kGeneralTab);
    EXPECT_FALSE(w->PrintFile(direct));
}

TEST_F(ElefanWindowTest, ResponseSurfaceFillsTheGridAndSavesItsTable)
{
    auto w = openWindow(file);
    loadEngineData(file);
    w->tabELEFAN1->setCurrentIndex(frmELEFAN1::kSurfaceTab);
    w->txtSS2->setCurrentIndex(1);
    w->txtSL2->setCurrentIndex(4);
    w->txtLoo[0]->setText("40");
    w->txtLoo[1]->setText("60");
    w->txtK[0]->setText("0.2");
    w->txtK[1]->setText("2.2");
    click(*w, frmELEFAN1::kCompute);
    EXPECT_EQ(messages->lastText(), "Response surface completed.");
    EXPECT_EQ(messages->messages().back().title, "NOTE!");

    SurfaceInput input{40, 60, 0.2f, 2.2f, 0, 0, 2, ConvertTextToSingle(w->txtSL2->currentText())};
    EXPECT_EQ(input.startLength, 12.0f); // sample 2 has fish from 9 cm: 8, 9, 10, 11, 12
    ElefanRunControl serial;
    serial.threads = 1;
    const ResponseSurface surface = ComputeELEFANResponseSurface(data, restructured, input, serial);
    const SpreadGrid& grid = *w->grdELEFAN1;
    ASSERT_EQ(grid.MaxCols(), 21);
    ASSERT_EQ(grid.MaxRows(), 21);
    EXPECT_EQ(grid.Text(0, 0), "K\\Loo");
    EXPECT_EQ(grid.Text(21, 0), FormatNumber(60, "0.00"));
    EXPECT_EQ(grid.Text(0, 21), FormatNumber(2.2, "0.00"));
    for (const auto& [c, r] : {std::pair{1, 1}, {11, 7}, {21, 21}})
        EXPECT_EQ(GetCellSingle(grid, c, r, -1), surface.score(c, r)) << c << "," << r;
    EXPECT_EQ(CurrentLoo, surface.loo(21));
    // The highest score is red, the lowest light cyan.
    int hi = 1, hiRow = 1, lo = 1, loRow = 1;
    for (int c = 1; c <= 21; ++c)
        for (int r = 1; r <= 21; ++r) {
            if (surface.score(c, r) == surface.max)
                hi = c, hiRow = r;
            if (surface.score(c, r) == surface.min)
                lo = c, loRow = r;
        }
    ASSERT_LT(surface.min, surface.max);
    EXPECT_EQ(grid.model()->Format(hi, hiRow).backColor & 0xFFFFFF, qRgb(255, 0, 0) & 0xFFFFFF);
    EXPECT_EQ(grid.model()->Format(lo, loRow).backColor & 0xFFFFFF, qRgb(128, 255, 255) & 0xFFFFFF);

    ScopedScriptedPrintDialog printer;
    ScopedScriptedFileDialog files;
    const QString table = path("surface.tab");
    printer->queueSaveAsBitmap();
    files->queuePath(table);
    click(*w, frmELEFAN1::kPrint);
    // Only the table is written, and only the table is named.
    EXPECT_EQ(messages->lastText(), "The response surface table was saved in " + table + ".");
    EXPECT_EQ(files->requests().back().title, "Save table...");
    QFile saved(table);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(saved.readAll());
    SurfaceReportInput report;
    for (int i = 0; i < 6; ++i)
        report.fileTexts << w->txtELEFAN1[static_cast<std::size_t>(i)]->text();
    // The table records the C, WP and starting point the surface was
    // computed from (input above), written as the user would write them.
    report.cText = SingleToText(input.c);
    report.wpText = SingleToText(input.wp);
    report.startSampleText = "2";
    report.startLengthText = "12";
    report.date = text.split("\r\n").at(2).section('\t', 0, 0).mid(QStringLiteral("Report Generated: ").size());
    report.surface = &surface;
    report.looDecimals = 2;
    EXPECT_EQ(text, SurfaceReportText(BuildSurfaceReportCells(report)));

    const QString pdf = path("surface.pdf");
    printer->queuePrint(pdf);
    click(*w, frmELEFAN1::kPrint);
    EXPECT_GT(QFileInfo(pdf).size(), 0);

    const QString nowhere = path("missing/surface.tab");
    printer->queueSaveAsBitmap();
    files->queuePath(nowhere);
    click(*w, frmELEFAN1::kPrint);
    EXPECT_EQ(messages->lastText(),
              "The file " + nowhere + " cannot be written: the folder " + path("missing") + " does not exist.");

    // A changed range empties the grid: nothing left to print.
    w->txtK[1]->setText("3");
    EXPECT_EQ(w->grdELEFAN1->MaxRows(), 0);
    EXPECT_FALSE(w->cmdELEFAN1[frmELEFAN1::kPrint]->isEnabled());
}

TEST_F(ElefanWindowTest, SearchListsItsCentresAndHandsTheLastRowToThePlot)
{
    auto w = openWindow(file);
    loadEngineData(file);
    ASSERT_EQ(w->tabELEFAN1->currentIndex(), frmELEFAN1::kSearchTab);
    EXPECT_FALSE(w->cmdELEFAN1[frmELEFAN1::kPlotVBGF]->isEnabled());
    EXPECT_FALSE(w->cmdELEFAN1[frmELEFAN1::kPrint]->isEnabled());
    click(*w, frmELEFAN1::kCompute);
    EXPECT_EQ(messages->lastText(), "Search completed.");
    EXPECT_TRUE(w->cmdELEFAN1[frmELEFAN1::kPrint]->isEnabled());
    EXPECT_FALSE(w->barSearch->isVisible());

    SearchInput input;
    input.seedLoo = 45.15f;
    input.seedK = 1;
    input.stepLoo = 0.1f;
    input.stepK = 0.1f;
    ElefanRunControl serial;
    serial.threads = 1;
    const SearchResult result = RunAutomaticSearch(data, restructured, input, serial);
    ASSERT_FALSE(result.rows.empty());
    const SpreadGrid& grid = *w->spdSearch;
    ASSERT_EQ(grid.MaxRows(), static_cast<int>(result.rows.size()));
    EXPECT_EQ(grid.Text(0, 0), "Base");
    EXPECT_EQ(grid.Text(7, 0), "Rn");
    const SearchRow& last = result.rows.back();
    const int r = grid.MaxRows();
    EXPECT_EQ(grid.Text(1, r), FormatNumber(last.loo, "0.00"));
    EXPECT_EQ(grid.Text(2, r), FormatNumber(last.k, "0.00"));
    EXPECT_EQ(grid.Text(7, r), FormatNumber(last.score, "0.000"));
    EXPECT_EQ(grid.model()->Format(3, r).backColor & 0xFFFFFF, qRgb(255, 255, 0) & 0xFFFFFF);
    EXPECT_EQ(CurrentLoo, last.loo);
    EXPECT_EQ(CurrentK, last.k);

    click(*w, frmELEFAN1::kPlotVBGF);
    EXPECT_EQ(plotRequests, 1);
    for (int c = 1; c <= 6; ++c) {
        const float cell = GetCellSingle(grid, c, r, -1);
        EXPECT_EQ(ConvertTextToSingle(Setting(kKeys[c - 1])), cell) << c;
        EXPECT_FALSE(Setting(kKeys[c - 1]).contains("e")) << c;
    }

    // Print: the file searched, the parameters at the highest score and every row.
    const std::unique_ptr<frmOutELEFAN1> report = w->SearchReport();
    const auto value = [&report](const QString& label) {
        for (int i = 0; i < report->valueCount(); ++i)
            if (report->valueLabel(i) == label)
                return report->valueText(i);
        return QStringLiteral("<none>");
    };
    EXPECT_EQ(report->headerLine(2), "ELEFAN 1 Method: Automatic Search");
    EXPECT_EQ(value("Filename: "), file);
    EXPECT_EQ(value("Asymptotic length (Loo): "), FormatNumber(last.loo, "0.00"));
    EXPECT_EQ(value("Score:"), FormatNumber(last.score, "0.000"));
    // A sample number, not a measurement: "2", not "2.00".
    ASSERT_GE(last.startSample, 1.0f);
    EXPECT_EQ(value("Starting Sample:"), QString::number(static_cast<int>(last.startSample)));
    EXPECT_EQ(value("Starting length:"), FormatNumber(last.startLength, "0.00"));
    EXPECT_EQ(value("Base 1:").split(" / ").value(4),
              QString::number(static_cast<int>(result.rows.front().startSample)));
    EXPECT_EQ(value(QStringLiteral("Base %1:").arg(r)).split(" / ").value(6), FormatNumber(last.score, "0.000"));
    EXPECT_EQ(value("Base 1:").split(" / ").value(0), FormatNumber(result.rows.front().loo, "0.00"));
    ScopedScriptedPrintDialog printer;
    printer->queuePrint(path("search.pdf"));
    click(*w, frmELEFAN1::kPrint);
    EXPECT_GT(QFileInfo(path("search.pdf")).size(), 0);
    ASSERT_EQ(printer->requests().size(), 1u);
    EXPECT_EQ(printer->requests().front().kind, PrinterDialogKind::Print);
    // The page names what the search started from, as the boxes showed it.
    if (!CanReadPdfText())
        GTEST_SKIP() << "pdftotext (poppler-utils) is needed to read the printout back";
    const QString text = PdfText(path("search.pdf")).simplified();
    const auto boxes = [](std::initializer_list<const QLineEdit*> four) {
        QStringList values;
        for (const QLineEdit* box : four)
            values << SingleToText(ConvertTextToSingle(box->text()));
        return values.join(" / ");
    };
    for (const QString& line :
         {"Seeds (Loo / K / C / WP): " + boxes({w->txtLoo[3], w->txtK[2], w->txtC[4], w->txtWP[4]}),
          "Steps (Loo / K / C / WP): " + boxes({w->txtLoo[4], w->txtK[3], w->txtC[3], w->txtWP[3]}),
          QStringLiteral("Starting point: variable"), QStringLiteral("Filename: ") + file})
        EXPECT_TRUE(text.contains(line)) << line.toStdString() << "\n" << text.toStdString();
}

TEST_F(ElefanWindowTest, ClosingDuringARunCancelsIt)
{
    const QString large = WriteLargeGroupedFile(dir_.path(), 24, 110);
    auto w = openWindow(large);
    ASSERT_TRUE(w->HasData());
    w->tabELEFAN1->setCurrentIndex(frmELEFAN1::kKScanTab);
    w->cmdELEFAN1_Click(frmELEFAN1::kCompute);
    EXPECT_TRUE(w->IsComputing());
    EXPECT_FALSE(w->cmdELEFAN1[frmELEFAN1::kCompute]->isEnabled());
    EXPECT_TRUE(w->cmdELEFAN1[frmELEFAN1::kClose]->isEnabled());
    QCoreApplication::processEvents(); // progress arrives while the scan runs
    w->cmdELEFAN1_Click(frmELEFAN1::kClose);
    EXPECT_FALSE(w->IsComputing());
    w.reset();
    QCoreApplication::processEvents();
    EXPECT_FALSE(sawMessage("K-scan completed."));

    // Destroyed while searching, without closing first.
    auto second = openWindow(large);
    second->cmdELEFAN1_Click(frmELEFAN1::kCompute);
    EXPECT_TRUE(second->IsComputing());
    second.reset();
    QCoreApplication::processEvents();
    EXPECT_FALSE(sawMessage("Search completed."));
}

// Another file chosen with "..." and read on a worker: while it is read the
// window shows the file it holds whole (name, header and results alike), and
// once the other is taken nothing computed from the first is left on any tab,
// to hand on or to print.
TEST_F(ElefanWindowTest, WhileAnotherFileIsReadTheWindowShowsItsFileWholeAndOnceTakenNoResultOfIt)
{
    auto w = openWindow(file);
    w->show();
    QApplication::setActiveWindow(w.get());
    ASSERT_TRUE(w->HasData());
    const auto press = [&w](int button) {
        QTest::mouseClick(w->cmdELEFAN1[static_cast<std::size_t>(button)], Qt::LeftButton);
        w->WaitForComputation();
    };
    // The K-scan with its trend line, the response surface and the search of the first file.
    w->tabELEFAN1->setCurrentIndex(frmELEFAN1::kKScanTab);
    press(frmELEFAN1::kCompute);
    QTest::mouseClick(w->chkELEFAN1, Qt::LeftButton, {}, QPoint(6, w->chkELEFAN1->height() / 2));
    ASSERT_TRUE(w->chkELEFAN1->isChecked());
    w->tabELEFAN1->setCurrentIndex(frmELEFAN1::kSurfaceTab);
    w->txtSS2->setCurrentIndex(1);
    w->txtSL2->setCurrentIndex(4);
    press(frmELEFAN1::kCompute);
    w->tabELEFAN1->setCurrentIndex(frmELEFAN1::kSearchTab);
    press(frmELEFAN1::kCompute);
    for (int i = 6; i <= 19; ++i)
        ASSERT_FALSE(w->txtELEFAN1[static_cast<std::size_t>(i)]->text().isEmpty()) << i;
    ASSERT_GE(w->grdELEFAN1->MaxRows(), 1);
    ASSERT_GE(w->spdSearch->MaxRows(), 1);
    QStringList shown;
    for (const QLineEdit* box : w->txtELEFAN1)
        shown << box->text();

    const QString second = WriteSmallGroupedFile(dir_.path(), QStringLiteral("second"), QStringLiteral("Upeneus"));
    const qint64 bound = ElefanInlineLoadBytes();
    const auto restore = qScopeGuard([bound] { ElefanInlineLoadBytes() = bound; });
    ElefanInlineLoadBytes() = 0; // read on a worker, however small
    HeldLongTasks held;
    ScopedScriptedFileDialog files;
    files->queuePath(second);
    w->tabELEFAN1->setCurrentIndex(frmELEFAN1::kGeneralTab);
    QTest::mouseClick(w->cmdELEFAN1[frmELEFAN1::kOpen], Qt::LeftButton);
    ASSERT_TRUE(w->IsComputing());
    ASSERT_TRUE(HeldLongTasks::waitHeld());
    QCoreApplication::processEvents();
    for (std::size_t i = 0; i < w->txtELEFAN1.size(); ++i)
        EXPECT_EQ(w->txtELEFAN1[i]->text(), shown[static_cast<int>(i)]) << i;

    held.release();
    w->WaitForComputation();
    ASSERT_TRUE(w->HasData()) << messages->lastText().toStdString();
    EXPECT_EQ(w->txtELEFAN1[0]->text(), second);
    EXPECT_EQ(w->txtELEFAN1[1]->text(), "Upeneus");
    for (int i = 6; i <= 19; ++i)
        EXPECT_TRUE(w->txtELEFAN1[static_cast<std::size_t>(i)]->text().isEmpty()) << i;
    EXPECT_EQ(w->grdELEFAN1->MaxRows(), 0);
    EXPECT_EQ(w->spdSearch->MaxRows(), 0);
    const QImage scan = w->picELEFAN1->image();
    EXPECT_TRUE(InkedBox(scan, scan.rect()).isEmpty()) << "the K-scan of the first file is left";
    // Nothing to print from any tab, by its button or by the main window's
    // print of the active window, and no growth parameters to hand on.
    QPrinter pdf;
    pdf.setOutputFormat(QPrinter::PdfFormat);
    pdf.setOutputFileName(path("tab.pdf"));
    for (int tab : {frmELEFAN1::kKScanTab, frmELEFAN1::kSurfaceTab, frmELEFAN1::kSearchTab}) {
        w->tabELEFAN1->setCurrentIndex(tab);
        EXPECT_FALSE(w->cmdELEFAN1[frmELEFAN1::kPrint]->isEnabled()) << tab;
        EXPECT_FALSE(w->PrintFile(pdf)) << tab;
        if (tab != frmELEFAN1::kSurfaceTab) { // the surface hands on only what the user types
            EXPECT_FALSE(w->cmdELEFAN1[frmELEFAN1::kPlotVBGF]->isEnabled()) << tab;
        }
    }
}
