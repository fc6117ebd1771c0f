// What the ELEFAN I window prints and how it asks: the K-scan's tick labels,
// the question before each tab's output, the surface printed whole.
#include "DrawnTickLabels.h"
#include "ElefanWindowFixture.h"
#include "PdfText.h"
#include "WindowWaits.h"

#include "analyses/growth_lf/ElefanKScanPlot.h"
#include "analyses/growth_lf/ElefanOutput.h"
#include "analyses/growth_lf/frmOutELEFAN1.h"
#include "common/NumericInput.h"
#include "core/FileDialogService.h"
#include "graphics/PrintDialogService.h"
#include "storage/Database.h"
#include "storage/TemplateFileSave.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPrinter>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QtTest/QTest>

namespace {
// The page sizes of a PDF file written by the printer, in points.
std::vector<QSizeF> PdfPages(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QString text = QString::fromLatin1(file.readAll());
    std::vector<QSizeF> pages;
    static const QRegularExpression box(QStringLiteral("/MediaBox \\[0 0 ([0-9.]+) ([0-9.]+)\\]"));
    for (auto it = box.globalMatch(text); it.hasNext();) {
        const auto m = it.next();
        pages.emplace_back(m.captured(1).toDouble(), m.captured(2).toDouble());
    }
    return pages;
}

// A number text written with a point, with the user's decimal separator.
QString InUserFormat(const char* text)
{
    return QString::fromLatin1(text).replace(QLatin1Char('.'), QLocale().decimalPoint());
}

// A click on a check box's indicator, at its left end.
void ClickBox(QCheckBox* box)
{
    QTest::mouseClick(box, Qt::LeftButton, Qt::NoModifier, QPoint(6, box->height() / 2));
}
} // namespace

// The K-scan's three axes for Loo of 10, 63 and 88.2 cm at a small and a
// large picture: the K labels (0.1, 0.5, 1.0, 5.0, 10.0) each at the place of
// its K on the logarithmic axis, the scores 0.00 to 1.00 at theirs, and the
// growth performance index phi' = log10 K + 2 log10 Loo at round values,
// each where the K of that phi' stands. The phi' labels were the values at
// the K ticks rounded (3.60 under K = 1 for 3.5987), the ticks set at places
// rounded to whole units of the plot (K = 0.5 at 46 for 46.21).
TEST(ElefanKScanTicks, EveryLabelIsTheValueAtItsTick)
{
    for (const double loo : {10.0, 63.0, 88.2})
        for (const QSize size : {QSize(420, 300), QSize(1000, 700)}) {
            SCOPED_TRACE(testing::Message() << "Loo " << loo << " cm, " << size.width() << " x " << size.height());
            PictureArea picture;
            picture.resize(size);
            DrawKScanFrame(picture, static_cast<float>(loo), UnitNamed("cm"));
            const std::vector<DrawnTickLabel> ks = TickLabelsBelow(picture, 70);
            std::vector<std::string> texts;
            for (const DrawnTickLabel& label : ks) {
                texts.push_back(label.text.toStdString());
                EXPECT_NEAR(57.5 + 37.5 * std::log10(ConvertTextToDouble(label.text)), label.x, 1e-3)
                    << label.text.toStdString() << " is not its tick's K";
            }
            EXPECT_EQ(texts, (std::vector<std::string>{"0.1", "0.5", "1.0", "5.0", "10.0"}));
            const double phiAtOne = 2 * std::log10(loo);
            const std::vector<DrawnTickLabel> phis = TickLabelsBelow(picture, 85);
            ExpectLabelsNameRoundTicks(
                phis, [&](double phi) { return 57.5 + 37.5 * (phi - phiAtOne); }, StepsFrom::Zero);
            for (const DrawnTickLabel& label : phis) {
                const double phi = ConvertTextToDouble(label.text);
                EXPECT_TRUE(phi >= phiAtOne - 1 - 1e-9 && phi <= phiAtOne + 1 + 1e-9)
                    << label.text.toStdString() << " lies beyond K of 0.1 to 10";
            }
            ExpectTickLabelsBelowApart(picture, 85);
            const std::vector<DrawnTickLabel> scores = TickLabelsLeft(picture, 20);
            // All eleven where there is room, else every other.
            ASSERT_EQ(scores.size(), size.height() >= 700 ? 11u : 6u);
            ExpectLabelsNameRoundTicks(
                scores, [](double r) { return 70 - 65 * r; }, StepsFrom::Zero);
            EXPECT_EQ(scores.back().text.toStdString(), "1.00");
            ExpectTickLabelsLeftApart(picture, 20);
        }
}

TEST_F(ElefanWindowTest, PrintAsksInTheWordsOfWhatEachTabSavesAndPrintsTheSurfaceOnOneLandscapePage)
{
    auto w = openWindow(file);
    w->show();
    ASSERT_TRUE(WaitExposed(w.get()));
    w->tabELEFAN1->setCurrentIndex(frmELEFAN1::kKScanTab);
    QTest::mouseClick(w->cmdELEFAN1[frmELEFAN1::kCompute], Qt::LeftButton);
    w->WaitForComputation();
    w->tabELEFAN1->setCurrentIndex(frmELEFAN1::kSurfaceTab);
    w->txtSS2->setCurrentIndex(1);
    w->txtSL2->setCurrentIndex(4);
    w->txtLoo[0]->setText("40");
    w->txtLoo[1]->setText("60");
    QTest::mouseClick(w->cmdELEFAN1[frmELEFAN1::kCompute], Qt::LeftButton);
    w->WaitForComputation();

    ScopedScriptedPrintDialog printer;
    ScopedScriptedFileDialog files;
    struct Case {
        int tab;
        const char* question;
        const char* saveButton;
    };
    for (const Case& c :
         {Case{frmELEFAN1::kKScanTab, "Print the report with the K-scan plot, or save the plot as a BMP image?",
               "&Save as Bitmap..."},
          Case{frmELEFAN1::kSurfaceTab, "Print the response surface table, or save it as a tab-delimited text file?",
               "&Save as Table..."}}) {
        w->tabELEFAN1->setCurrentIndex(c.tab);
        printer->queueCancel();
        QTest::mouseClick(w->cmdELEFAN1[frmELEFAN1::kPrint], Qt::LeftButton);
        ASSERT_FALSE(printer->requests().empty());
        EXPECT_EQ(printer->requests().back().kind, PrinterDialogKind::Question);
        EXPECT_EQ(printer->requests().back().title, QString::fromLatin1(c.question));
        EXPECT_EQ(printer->requests().back().saveButton, QString::fromLatin1(c.saveButton));
    }
    EXPECT_TRUE(files->requests().empty()); // cancelled: nothing saved

    // The 21 columns of the surface with their K headings fit one landscape page.
    const QString pdf = path("surface.pdf");
    printer->queuePrint(pdf);
    QTest::mouseClick(w->cmdELEFAN1[frmELEFAN1::kPrint], Qt::LeftButton);
    const std::vector<QSizeF> pages = PdfPages(pdf);
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_GT(pages[0].width(), pages[0].height());
    // The surface is printed with the starting point its scores come from.
    const QString text = PdfText(pdf);
    const auto valueAfter = [&text](const char* label) {
        const QRegularExpressionMatch m =
            QRegularExpression(QString::fromLatin1(label) + QStringLiteral(":\\s*([-0-9.,]+)")).match(text);
        return m.hasMatch() ? ConvertTextToSingle(m.captured(1)) : -9999.0f;
    };
    EXPECT_EQ(valueAfter("Starting sample"), ConvertTextToSingle(w->txtSS2->currentText())) << text.toStdString();
    EXPECT_EQ(valueAfter("Starting length"), ConvertTextToSingle(w->txtSL2->currentText()));

    // File Print uses the main window's printer, which serves every window:
    // the surface is printed landscape and the printer is left as it was.
    QPrinter shared;
    shared.setOutputFormat(QPrinter::PdfFormat);
    shared.setOutputFileName(path("shared.pdf"));
    ASSERT_TRUE(w->PrintFile(shared));
    EXPECT_EQ(shared.pageLayout().orientation(), QPageLayout::Portrait);
    const std::vector<QSizeF> sharedPages = PdfPages(path("shared.pdf"));
    ASSERT_EQ(sharedPages.size(), 1u);
    EXPECT_GT(sharedPages[0].width(), sharedPages[0].height());
}

TEST_F(ElefanWindowTest, TrendLineResultsLookEnabledShowTheirWidthAndFitTheOpenedWindow)
{
    auto w = openWindow(file);
    // The size the main window opens it at, before the trend line is shown.
    const QSize opened = w->sizeHint().expandedTo(w->minimumSizeHint());
    w->resize(opened);
    w->show();
    ASSERT_TRUE(WaitExposed(w.get()));
    w->tabELEFAN1->setCurrentIndex(frmELEFAN1::kKScanTab);
    QTest::mouseClick(w->cmdELEFAN1[frmELEFAN1::kCompute], Qt::LeftButton);
    w->WaitForComputation();

    EXPECT_EQ(w->lblTrendWidth->text(), "3");
    ClickBox(w->chkELEFAN1);
    ASSERT_TRUE(w->chkELEFAN1->isChecked());
    // One click on the scroll bar's right arrow: one step of 2.
    QScrollBar* bar = w->hscrELEFAN1;
    QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, QPoint(bar->width() - 4, bar->height() / 2));
    EXPECT_EQ(w->hscrELEFAN1->value(), 5);
    EXPECT_EQ(w->lblTrendWidth->text(), "5");
    QCoreApplication::processEvents();

    // Every result box of the trend line: filled, enabled and read-only like
    // those of the scan's maximum, and inside the window at its opened size.
    const QSize needed = w->minimumSizeHint();
    EXPECT_LE(needed.width(), opened.width());
    EXPECT_LE(needed.height(), opened.height());
    for (std::size_t i = 13; i <= 19; ++i) {
        const QLineEdit* box = w->txtELEFAN1[i];
        EXPECT_FALSE(box->text().isEmpty()) << i;
        EXPECT_TRUE(box->isVisible()) << i;
        EXPECT_TRUE(box->isEnabled()) << i;
        EXPECT_TRUE(box->isReadOnly()) << i;
        const QRect inWindow(box->mapTo(w.get(), QPoint(0, 0)), box->size());
        EXPECT_TRUE(w->rect().contains(inWindow)) << i;
        EXPECT_GE(box->height(), box->minimumSizeHint().height()) << i;
    }

    // Unticked: the boxes go, the width stays shown but cannot be changed.
    ClickBox(w->chkELEFAN1);
    EXPECT_FALSE(w->txtELEFAN1[19]->isVisible());
    EXPECT_FALSE(w->hscrELEFAN1->isEnabled());
}

// The K-scan's printout stands alone: the file, the window's method, the
// parameters as the boxes show them (those of the trend line while it is
// applied) and what they rest on: the K scanned, the starting point and the
// maximum they were taken at.
TEST_F(ElefanWindowTest, KScanPrintoutNamesItsFileParametersAndWhatTheyRestOn)
{
    if (!CanReadPdfText())
        GTEST_SKIP() << "pdftotext (poppler-utils) is needed to read the printout back";
    auto w = openWindow(file);
    w->show();
    ASSERT_TRUE(WaitExposed(w.get()));
    w->tabELEFAN1->setCurrentIndex(frmELEFAN1::kKScanTab);
    ScopedScriptedPrintDialog printer;
    struct Case {
        bool fixStart, trend;
        const char* startingPoint;
        const char* maximum;
    };
    for (const Case& c :
         {Case{false, false, "best for each K", "the K-scan"}, Case{true, true, "fixed", "the trend line (width 3)"}}) {
        SCOPED_TRACE(c.maximum);
        if (w->chkELEFAN1->isChecked())
            ClickBox(w->chkELEFAN1);
        if (w->chkSP->isChecked() != c.fixStart)
            ClickBox(w->chkSP);
        ASSERT_EQ(w->chkSP->isChecked(), c.fixStart);
        QTest::mouseClick(w->cmdELEFAN1[frmELEFAN1::kCompute], Qt::LeftButton);
        w->WaitForComputation();
        if (c.trend)
            ClickBox(w->chkELEFAN1);
        ASSERT_EQ(w->chkELEFAN1->isChecked(), c.trend);
        // The starting point is a setting of the scan, not of the printout:
        // changed after the scan, it is printed as the scan used it.
        ClickBox(w->chkSP);

        const QString pdf = path(c.trend ? "kscan-trend.pdf" : "kscan.pdf");
        printer->queuePrint(pdf);
        QTest::mouseClick(w->cmdELEFAN1[frmELEFAN1::kPrint], Qt::LeftButton);
        const QString text = PdfText(pdf);
        // What follows a caption on its one line of the page.
        const auto printed = [&text](const QString& caption) {
            const QStringList lines = LinesWith(text, caption);
            return lines.size() == 1 ? lines[0].mid(lines[0].indexOf(caption) + caption.size()).trimmed()
                                     : QStringLiteral("(%1 lines)").arg(lines.size());
        };
        EXPECT_EQ(LinesWith(text, QStringLiteral("ELEFAN 1 Method")).size(), 1) << text.toStdString();
        EXPECT_EQ(printed(QStringLiteral("Filename:")), file);
        const std::size_t first = c.trend ? 13 : 6;
        const char* const captions[7] = {"Asymptotic length (Loo):",
                                         "VBGF growth constant (K):",
                                         "Amplitude of oscillation (C):",
                                         "\"Winter Point\" (WP):",
                                         "Starting Sample:",
                                         "Starting length:",
                                         "Score:"};
        for (std::size_t i = 0; i < 7; ++i) {
            ASSERT_FALSE(w->txtELEFAN1[first + i]->text().isEmpty()) << i;
            EXPECT_EQ(printed(QString::fromLatin1(captions[i])), w->txtELEFAN1[first + i]->text()) << captions[i];
        }
        EXPECT_EQ(printed(QStringLiteral("Unit of measurement:")), w->txtELEFAN1[5]->text());
        EXPECT_EQ(printed(QStringLiteral("K scanned (/yr.):")), InUserFormat("0.01") + QStringLiteral(" to ") +
                                                                    InUserFormat("10.00") +
                                                                    QStringLiteral(" (190 values)"));
        EXPECT_EQ(printed(QStringLiteral("Starting point:")), QString::fromLatin1(c.startingPoint));
        EXPECT_EQ(printed(QStringLiteral("Maximum of:")), QString::fromLatin1(c.maximum));
    }
}

TEST(ElefanReport, ParameterCaptionsAreSpelledCorrectly)
{
    const frmOutELEFAN1 report;
    // Captions 23, 22, 21, 20, 19, 12 and 25: Loo, K, C, WP, starting sample, starting length, score.
    EXPECT_EQ(report.lblData(21), "Amplitude of oscillation (C):");
    EXPECT_EQ(report.lblData(20), "\"Winter Point\" (WP):");
    EXPECT_EQ(report.lblData(22), "VBGF growth constant (K):");
}

TEST_F(ElefanWindowTest, ResultsOfAFileChangedOnDiskAreNotPrintedFromAnyTabUntilComputedAgain)
{
    auto w = openWindow(file);
    w->show();
    ASSERT_TRUE(WaitExposed(w.get()));
    click(*w, frmELEFAN1::kCompute); // the automatic search, on its own tab
    w->tabELEFAN1->setCurrentIndex(frmELEFAN1::kKScanTab);
    click(*w, frmELEFAN1::kCompute);
    w->tabELEFAN1->setCurrentIndex(frmELEFAN1::kSurfaceTab);
    w->txtSS2->setCurrentIndex(1);
    w->txtSL2->setCurrentIndex(4);
    click(*w, frmELEFAN1::kCompute);
    auto* notice = w->findChild<QLabel*>(QStringLiteral("lblOutOfDate"));
    ASSERT_NE(notice, nullptr);
    EXPECT_TRUE(notice->isHidden());

    // One frequency changed in a copy that replaces the file through the
    // program's write routine, as a tool or an editor's save replaces it.
    QTemporaryDir elsewhere;
    const QString copy = WriteSmallGroupedFile(elsewhere.path());
    Database(copy).execute(QStringLiteral("UPDATE \"GLF_Measures\" SET \"Frequency\" = 9 WHERE \"SampleNo\" = 2 AND "
                                          "\"Midlength\" = 21"));
    ASSERT_TRUE(CopyFileReplacing(copy, file));
    EXPECT_FALSE(notice->isHidden());
    EXPECT_TRUE(notice->text().contains(QDir::toNativeSeparators(file))) << notice->text().toStdString();

    ScopedScriptedPrintDialog printer;
    ScopedScriptedFileDialog files;
    const QString refused = QStringLiteral("The results are not printed. The file ") + QDir::toNativeSeparators(file);
    for (const int tab : {frmELEFAN1::kSearchTab, frmELEFAN1::kKScanTab, frmELEFAN1::kSurfaceTab}) {
        SCOPED_TRACE(tab);
        w->tabELEFAN1->setCurrentIndex(tab);
        messages->clear();
        QTest::mouseClick(w->cmdELEFAN1[frmELEFAN1::kPrint], Qt::LeftButton);
        EXPECT_TRUE(printer->requests().empty());
        ASSERT_EQ(messages->messages().size(), 1u);
        EXPECT_TRUE(messages->lastText().startsWith(refused)) << messages->lastText().toStdString();
    }
    EXPECT_TRUE(files->requests().empty()); // nothing saved instead

    // File Print: the window refuses before the main window asks for a printer,
    // and prints nothing on a printer it is handed all the same.
    messages->clear();
    EXPECT_FALSE(w->ReadyToPrint());
    EXPECT_EQ(messages->messages().size(), 1u);
    QPrinter shared;
    shared.setOutputFormat(QPrinter::PdfFormat);
    shared.setOutputFileName(path("shared.pdf"));
    w->tabELEFAN1->setCurrentIndex(frmELEFAN1::kKScanTab);
    EXPECT_FALSE(w->PrintFile(shared));
    EXPECT_FALSE(QFile::exists(path("shared.pdf")));

    // Opened again with "..." and scanned again: current, and it prints.
    files->queuePath(file);
    QTest::mouseClick(w->cmdELEFAN1[frmELEFAN1::kOpen], Qt::LeftButton);
    EXPECT_TRUE(notice->isHidden());
    click(*w, frmELEFAN1::kCompute);
    messages->clear();
    printer->queuePrint(path("kscan.pdf"));
    QTest::mouseClick(w->cmdELEFAN1[frmELEFAN1::kPrint], Qt::LeftButton);
    EXPECT_TRUE(messages->messages().empty()) << messages->lastText().toStdString();
    EXPECT_GT(QFile(path("kscan.pdf")).size(), 0);
    EXPECT_TRUE(w->ReadyToPrint());
}
