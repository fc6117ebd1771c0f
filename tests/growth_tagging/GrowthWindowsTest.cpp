// The growth windows driven as a user drives them, from the main window's
// Assess menu on small files written here: loading, computing, clicking a
// point to exclude and include it, fixed Loo, "..." with an unreadable file,
// printing to PDF and bitmap, and fits that run off the user-interface thread.
#include "EditorTestSupport.h"
#include "FileContents.h"
#include "GrowthIncrementFile.h"
#include "LargerWindows.h"
#include "MainWindowFixture.h"
#include "PdfText.h"
#include "PrintedText.h"
#include "ResultSaveRefusal.h"
#include "TestEnvironment.h"
#include "TickLabelInk.h"
#include "UserGestures.h"
#include "WindowWaits.h"

#include "analyses/growth_tagging/Appeldoorn.h"
#include "analyses/growth_tagging/MunroFabens.h"
#include "analyses/growth_tagging/frmAppledoorn.h"
#include "analyses/growth_tagging/frmFaben.h"
#include "analyses/growth_tagging/frmGulland.h"
#include "analyses/growth_tagging/frmLAAAnalysis.h"
#include "analyses/growth_tagging/frmMunro.h"
#include "common/NumericInput.h"
#include "common/SpreadGrid.h"
#include "core/FileDialogService.h"
#include "core/MessageService.h"
#include "core/SettingsStore.h"
#include "datafiles/DataReaders.h"
#include "datafiles/LAAWriter.h"
#include "datafiles/SharedData.h"
#include "editors/frame/EditorFrame.h"
#include "editors/other/RegisterOtherEditors.h"
#include "graphics/PictureArea.h"
#include "graphics/PrintDialogService.h"
#include "numerics/MarquardtFit.h"
#include "shell/frmMain.h"
#include "storage/Database.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTest>

#include <cmath>
#include <functional>

namespace {
using Tag = TagRecord;

QString WriteGIN(const QString& folder, const QString& name, const std::vector<Tag>& tags)
{
    return WriteGrowthIncrementFile(folder, name, tags);
}

// Records on Loo 60, K 0.8 with a little scatter, tagged through the year.
std::vector<Tag> GrowthTags(int extraDays = 0)
{
    std::vector<Tag> tags;
    const double l1[] = {12, 20, 25, 33, 40, 44, 50, 18};
    const int months[] = {1, 3, 5, 7, 9, 11, 2, 6};
    int span[] = {200, 150, 300, 120, 250, 180, 90, 400};
    for (int& d : span)
        d += extraDays;
    const double wobble[] = {0.3, -0.2, 0.1, 0.25, -0.15, 0.05, 0.1, -0.1};
    for (int i = 0; i < 8; ++i) {
        const double l2 = 60 - (60 - l1[i]) * std::exp(-0.8 * span[i] / 365.0) + wobble[i];
        // Recapture: span days after day 1 of the month, as day of a month-0 date.
        GinRecord r;
        r.day1 = 1, r.month1 = static_cast<float>(months[i]), r.year1 = 2000;
        const double t2 = TaggingDay(r) + span[i];
        const int y2 = static_cast<int>(std::floor(t2 / 365.0));
        int rest = static_cast<int>(t2 - 365.0 * y2);
        int m2 = 1;
        while (m2 < 12 && kMonthStart[m2 + 1] < rest)
            ++m2;
        tags.push_back({1, months[i], 2000, l1[i], rest - static_cast<int>(kMonthStart[m2]), m2, y2, l2});
    }
    return tags;
}

QString WriteLAA(const QString& folder, const QString& name, const std::vector<std::array<double, 3>>& rows,
                 const QString& ageUnit = QStringLiteral("years"))
{
    const QString path = CopyTemplateTo(QStringLiteral("LAA"), folder, name);
    Database db(path);
    db.execute(QStringLiteral("INSERT INTO \"LAA\" (\"Speciesname\", \"Other_ID\", \"Unit_Of_Length_Measurement\", "
                              "\"Unit_Of_Age_Measurement\") VALUES (?, ?, ?, ?)"),
               {QStringLiteral("Sardinella"), QStringLiteral("Coast"), QStringLiteral("cm"), ageUnit});
    for (const auto& r : rows)
        db.execute(QStringLiteral("INSERT INTO \"LAA_Measures\" (\"Age\", \"Length\", \"WF\") VALUES (?, ?, ?)"),
                   {r[0], r[1], r[2]});
    return path;
}

std::vector<std::array<double, 3>> CurveRows(int n, double loo = 80, double k = 0.35)
{
    std::vector<std::array<double, 3>> rows;
    for (int a = n; a >= 1; --a) // stored out of length order
        rows.push_back({static_cast<double>(a), loo * (1 - std::exp(-k * a)), 1});
    return rows;
}

// Twelve records that grow exactly as Appeldoorn's seasonal curve with Loo
// 100, K 0.5, C 0.5 and WP 0.3 says.
std::vector<Tag> SeasonalTags()
{
    std::vector<Tag> tags;
    const double l1[] = {10, 20, 30, 40, 50, 60, 15, 25, 35, 45, 55, 65};
    for (int i = 0; i < 12; ++i) {
        GinRecord r;
        r.day1 = 1, r.month1 = static_cast<float>(1 + i), r.year1 = 1, r.length1 = static_cast<float>(l1[i]);
        r.day2 = 15, r.month2 = static_cast<float>(1 + (i * 5 + 3) % 12), r.year2 = static_cast<float>(2 + i % 2);
        const double inc = AppeldoornIncrement(TaggingDay(r) / 365.0, RecaptureDay(r) / 365.0, l1[i], 100, 0.5f,
                                               0.5f, 0.3f);
        tags.push_back({1, 1 + i, 1, l1[i], 15, static_cast<int>(r.month2), static_cast<int>(r.year2), l1[i] + inc});
    }
    return tags;
}

// Lowers the Marquardt fit's iteration cap for the life of the object.
struct ScopedIterationCap {
    explicit ScopedIterationCap(int cap) { SetMarquardtIterationCap(cap); }
    ~ScopedIterationCap() { SetMarquardtIterationCap(0); }
};

class GrowthWindowsTest : public MainWindowFixture {
protected:
    static void type(QLineEdit* box, const QString& text) { TypeOver(box, text); }
    // A click on the check box's indicator.
    static void tick(QCheckBox* box) { QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2)); }
    static void clickPoint(GrowthIncrementFrame& w, int record)
    {
        w.vaTabPro1->setCurrentIndex(w.pickTab());
        PictureArea* pic = w.pickPicture();
        const QPoint p = pic->toDevice(w.pointX(record), w.pointY(record)).toPoint();
        QTest::mouseMove(pic, p);
        QTest::mouseClick(pic, Qt::LeftButton, {}, p);
    }
    void printBoth(QPushButton* print, const QString& stem)
    {
        ScopedScriptedPrintDialog printer;
        printer->queuePrint(path(stem + ".pdf"));
        QTest::mouseClick(print, Qt::LeftButton);
        EXPECT_GT(QFileInfo(path(stem + ".pdf")).size(), 0);
        printer->queueSaveAsBitmap();
        files->queuePath(path(stem + ".bmp"));
        QTest::mouseClick(print, Qt::LeftButton);
        EXPECT_GT(QFileInfo(path(stem + ".bmp")).size(), 0);
    }
    // Prints to PDF with the window's Print button and returns the text of the page.
    QString printedText(QPushButton* print, const QString& stem) { return PrintedText(print, path(stem + ".pdf")); }
    ScopedScriptedFileDialog files;
};
} // namespace

TEST_F(GrowthWindowsTest, GullandWindowComputesTogglesRecordsAndPrints)
{
    const QString file = WriteGIN(dir_.path(), QStringLiteral("tags"), GrowthTags());
    SetActiveFilePath(file);
    auto* w = open<frmGulland>("GINMenu(0)", "frmGulland");
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->txt[0]->text(), file);
    EXPECT_EQ(w->txt[1]->text(), "Lutjanus");
    ASSERT_FALSE(w->txt[3]->text().isEmpty()) << messages->lastText().toStdString();
    EXPECT_EQ(w->txtRegression[0]->text(), "8");
    const QString k = w->txt[4]->text();
    EXPECT_EQ(QString::number(CurrentK, 'f', 3), w->txt[4]->text());
    EXPECT_GE(CurrentWP, 1);
    EXPECT_LE(CurrentWP, 12);

    // A click on a point excludes the record and recomputes; a second includes it again.
    clickPoint(*w, 3);
    EXPECT_EQ(w->PointUnderCursor(), 3);
    EXPECT_FALSE(w->data().records[2].included);
    EXPECT_EQ(w->txtRegression[0]->text(), "7");
    EXPECT_NE(w->txt[4]->text(), k);
    clickPoint(*w, 3);
    EXPECT_TRUE(w->data().records[2].included);
    EXPECT_EQ(w->txt[4]->text(), k);

    // The exclusion stays in its window: another window reading the same file keeps every record.
    clickPoint(*w, 3);
    auto* munro = open<frmMunro>("GINMenu(1)", "frmMunro");
    ASSERT_NE(munro, nullptr);
    EXPECT_TRUE(munro->data().records[2].included);
    EXPECT_FALSE(w->data().records[2].included);
    // Reading a catch-at-age file elsewhere does not change what this window computes on.
    GINTable.resize(1, 9, 1, 2);
    ActiveDataHeader.NumSamples = 2;
    tick(w->chkFixed);
    tick(w->chkFixed); // unticked: recompute
    EXPECT_EQ(w->txtRegression[0]->text(), "7");

    // A click on the residual plot only explains where to click.
    messages->clear();
    w->vaTabPro1->setCurrentIndex(1);
    QTest::mouseClick(w->pic[1], Qt::LeftButton, {}, QPoint(50, 50));
    EXPECT_EQ(messages->lastText(), "Please select and de-select points from the Gulland and Holt Plot.");

    // Fixed Loo: empty refused, a value computes with "n.a" on the regression page.
    w->vaTabPro1->setCurrentIndex(0);
    tick(w->chkFixed);
    EXPECT_TRUE(w->txt[3]->text().isEmpty());
    messages->clear();
    QTest::mouseClick(w->button(GrowthIncrementFrame::kCompute), Qt::LeftButton);
    EXPECT_EQ(messages->lastText(), "No fixed value was encoded. Please check the input.");
    for (const char* bad : {"0", "0.00"}) {
        type(w->txt[5], bad);
        QTest::mouseClick(w->button(GrowthIncrementFrame::kCompute), Qt::LeftButton);
        EXPECT_EQ(messages->lastText(), "The fixed value of Loo must be above 0. Please check the input.") << bad;
    }
    type(w->txt[5], "1e308");
    QTest::mouseClick(w->button(GrowthIncrementFrame::kCompute), Qt::LeftButton);
    EXPECT_EQ(messages->lastText(), "The fixed value of Loo \"1e308\" is out of range. Please check the input.");
    type(w->txt[5], "70");
    QTest::mouseClick(w->button(GrowthIncrementFrame::kCompute), Qt::LeftButton);
    EXPECT_EQ(w->txt[3]->text(), "70.00");
    EXPECT_EQ(w->txtRegression[5]->text(), "n.a");

    // "..." with an unreadable file: the reader's message; the boxes still name the loaded file.
    QFile junk(path("junk.gin"));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("not a database");
    junk.close();
    files->queuePath(path("junk.gin"));
    messages->clear();
    QTest::mouseClick(w->button(GrowthIncrementFrame::kOpen), Qt::LeftButton);
    EXPECT_EQ(messages->lastText(), CorruptedFileMessage(path("junk.gin")));
    EXPECT_EQ(w->txt[0]->text(), file);

    // The page says what the estimate rests on: the records left in (record 3
    // is out) and the Loo fixed at 70.
    if (CanReadPdfText()) {
        const QString text = printedText(w->button(GrowthIncrementFrame::kPrint), QStringLiteral("gulland-page"));
        EXPECT_EQ(LinesWith(text, QStringLiteral("Records used:")).value(0).simplified(),
                  QStringLiteral("Records used: %1 of %2").arg(GrowthTags().size() - 1).arg(GrowthTags().size()));
        EXPECT_EQ(LinesWith(text, QStringLiteral("Use fixed Loo:")).value(0).simplified(),
                  "Use fixed Loo: ticked, Loo 70");
    }
    printBoth(w->button(GrowthIncrementFrame::kPrint), QStringLiteral("gulland"));
}

TEST_F(GrowthWindowsTest, ARecordClickedInTheMaximisedGullandWindowGivesTheResultOfTheWindowAsOpened)
{
    main->resize(1400, 1000); // a work area far larger than the window
    SettleWindows();
    SetActiveFilePath(WriteGIN(dir_.path(), QStringLiteral("tags"), GrowthTags()));
    auto* w = open<frmGulland>("GINMenu(0)", "frmGulland");
    ASSERT_NE(w, nullptr);
    auto* frame = qobject_cast<QMdiSubWindow*>(w->parentWidget());
    ASSERT_NE(frame, nullptr);
    w->vaTabPro1->setCurrentIndex(w->pickTab());
    PictureArea& pic = *w->pickPicture();
    const auto results = [&] {
        QString all = w->txt[3]->text() + QLatin1Char('|') + w->txt[4]->text();
        for (const QLineEdit* box : w->txtRegression)
            all += QLatin1Char('|') + box->text();
        return all.toStdString();
    };
    const auto clickRecord = [&](int record) { ClickShown(pic, w->pointX(record), w->pointY(record)); };

    // In the window as opened record 3 is excluded, then taken in again.
    SettleWindows();
    const QSize normal = pic.size();
    clickRecord(3);
    ASSERT_FALSE(w->data().records[2].included);
    const std::string expected = results();
    const QImage asOpened = pic.image();
    clickRecord(3);
    ASSERT_TRUE(w->data().records[2].included);

    frame->showMaximized();
    SettleWindows();
    ASSERT_GT(pic.width(), normal.width());
    ASSERT_GT(pic.height(), normal.height());
    // The record is drawn where it is clicked: yellow while included, black once excluded.
    EXPECT_EQ(ShownColour(pic, w->pointX(3), w->pointY(3)), QColor(Qt::yellow));
    messages->clear();
    clickRecord(3);
    EXPECT_FALSE(w->data().records[2].included);
    EXPECT_EQ(ShownColour(pic, w->pointX(3), w->pointY(3)), QColor(Qt::black));
    EXPECT_EQ(results(), expected);
    EXPECT_TRUE(messages->messages().empty()) << messages->lastText().toStdString();

    frame->showNormal();
    SettleWindows();
    ASSERT_EQ(pic.size(), normal);
    EXPECT_TRUE(pic.image() == asOpened);
}

// The markers of the Gulland and Holt graph keep the size they have in the
// window as opened when the Fabens window is maximised (they grew with the
// picture's width, to discs of some 25 pixels): measured across a record's
// marker, through its centre, on the screen.
TEST_F(GrowthWindowsTest, TheFabensWindowsMarkersKeepTheirSizeMaximised)
{
    main->resize(1400, 1000);
    SettleWindows();
    SetActiveFilePath(WriteGIN(dir_.path(), QStringLiteral("tags"), GrowthTags()));
    auto* w = open<frmFaben>("GINMenu(2)", "frmFaben");
    ASSERT_NE(w, nullptr);
    auto* frame = qobject_cast<QMdiSubWindow*>(w->parentWidget());
    ASSERT_NE(frame, nullptr);
    w->vaTabPro1->setCurrentIndex(w->pickTab());
    SettleWindows();
    PictureArea& pic = *w->pickPicture();
    // The pixels across the marker of record 1, from its centre out to the
    // white around it.
    const auto across = [&] {
        const QImage shown = pic.grab().toImage();
        const QPoint centre = ShownAt(pic, w->pointX(1), w->pointY(1));
        int width = 1;
        for (const int step : {-1, 1})
            for (int x = centre.x() + step; shown.valid(x, centre.y()) && shown.pixelColor(x, centre.y()) != Qt::white;
                 x += step)
                ++width;
        return width;
    };
    const int asOpened = across();
    const QSize normal = pic.size();
    frame->showMaximized();
    SettleWindows();
    ASSERT_GT(pic.width(), normal.width() * 3 / 2) << "the work area is not much wider than the window";
    // As in a picture of ordinary width (some 480 pixels; the window as
    // opened may show one a little narrower).
    const int maximised = across();
    EXPECT_LE(maximised, asOpened + 2);
    EXPECT_GE(maximised, 5);
    EXPECT_LE(maximised, 15);
}

TEST_F(GrowthWindowsTest, GullandRefusesWhatCannotBeEstimatedAndHandsNothingOn)
{
    // A record recaptured before tagging, one on the same day, and a month outside 1..12.
    std::vector<Tag> tags = GrowthTags();
    tags.push_back({10, 5, 2001, 30, 10, 5, 2001, 31});
    tags.push_back({10, 5, 2001, 30, 10, 4, 2001, 35});
    const QString ok = WriteGIN(dir_.path(), QStringLiteral("odd"), tags);
    SetActiveFilePath(ok);
    auto* w = open<frmGulland>("GINMenu(0)", "frmGulland");
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(messages->saw(QStringLiteral("2 records have a recapture date that is not after")));
    EXPECT_EQ(w->txtRegression[0]->text(), "8");
    EXPECT_LT(w->pointX(9), 0) << "a record without interval is not pickable";

    std::vector<Tag> bad = GrowthTags();
    bad[4].m2 = 14;
    const QString badMonth = WriteGIN(dir_.path(), QStringLiteral("badmonth"), bad);
    files->queuePath(badMonth);
    messages->clear();
    QTest::mouseClick(w->button(GrowthIncrementFrame::kOpen), Qt::LeftButton);
    EXPECT_TRUE(messages->lastText().startsWith("The file " + badMonth + " cannot be read: record 5 is dated "))
        << messages->lastText().toStdString();

    // Exclude every record: no estimate, nothing handed on, and the points can be clicked back.
    messages->clear();
    for (int i = 1; i <= 8; ++i)
        clickPoint(*w, i);
    CurrentK = -1;
    CurrentWP = -1;
    QTest::mouseClick(w->pic[0], Qt::LeftButton, {}, QPoint(2, 2)); // empty space: recomputes, changes nothing
    EXPECT_EQ(w->PointUnderCursor(), 0);
    EXPECT_TRUE(w->txt[3]->text().isEmpty());
    EXPECT_EQ(messages->messages().back().title, "Unable to compute...");
    EXPECT_EQ(CurrentK, -1) << "a refused estimate is not handed on";
    EXPECT_EQ(CurrentWP, -1);
    clickPoint(*w, 1);
    clickPoint(*w, 2);
    clickPoint(*w, 5);
    EXPECT_TRUE(w->data().records[0].included && w->data().records[4].included);
    EXPECT_EQ(w->txtRegression[0]->text(), "3");
}

TEST_F(GrowthWindowsTest, MunroAndFabensDeselectComputeAndPrint)
{
    std::vector<Tag> tags = GrowthTags();
    tags.push_back({1, 3, 2000, 30, 1, 6, 2000, 30}); // no growth
    tags.push_back({1, 3, 2000, 40, 1, 9, 2000, 38}); // shrank
    const QString file = WriteGIN(dir_.path(), QStringLiteral("tags"), tags);
    SetActiveFilePath(file);
    CurrentLoo = 123;
    auto* m = open<frmMunro>("GINMenu(1)", "frmMunro");
    ASSERT_NE(m, nullptr);
    EXPECT_TRUE(messages->saw(QStringLiteral("A total of 2 were deselected")));
    ASSERT_FALSE(m->txt[3]->text().isEmpty()) << messages->lastText().toStdString();
    EXPECT_EQ(QString::number(CurrentLoo, 'f', 2), m->txt[3]->text());
    EXPECT_FALSE(m->data().records[8].included);

    // Fixed Loo at the largest tagged length: the message, then the search.
    tick(m->chkFixed);
    type(m->txt[5], "50");
    messages->clear();
    QTest::mouseClick(m->button(GrowthIncrementFrame::kCompute), Qt::LeftButton);
    ASSERT_FALSE(messages->messages().empty());
    EXPECT_EQ(messages->messages().front().text,
              "The fixed value of Loo is less than Lmax. Munro's method does not allow the Loo estimate to be less "
              "than Lmax. If Loo is perceived to be less than Lmax, use the method proposed by Fabens (1965). Click "
              "OK to allow Munro's method to estimate Loo.");
    type(m->txt[5], "75");
    QTest::mouseClick(m->button(GrowthIncrementFrame::kCompute), Qt::LeftButton);
    EXPECT_EQ(m->txt[3]->text(), "75.00");
    EXPECT_EQ(m->txtRegression[0]->text(), "n.a");
    // Excluding down to two growing records stops without clearing the points, which can be clicked back.
    for (int i = 1; i <= 6; ++i)
        clickPoint(*m, i);
    EXPECT_TRUE(messages->saw(QString::fromLatin1(kTooFewSamples)));
    clickPoint(*m, 1);
    EXPECT_TRUE(m->data().records[0].included);
    printBoth(m->button(GrowthIncrementFrame::kPrint), QStringLiteral("munro"));

    // Fabens' iteration on records at liberty for more than a year.
    SetActiveFilePath(WriteGIN(dir_.path(), QStringLiteral("long"), GrowthTags(365)));
    auto* f = open<frmFaben>("GINMenu(2)", "frmFaben");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->vaTabPro1->tabText(0), "Fa&bens' Plot");
    ASSERT_FALSE(f->txt[3]->text().isEmpty()) << messages->lastText().toStdString();
    EXPECT_EQ(QString::number(CurrentK, 'f', 3), f->txt[4]->text());
    // A fixed Loo of 0 is refused by the Loo check.
    tick(f->chkFixed);
    type(f->txt[5], "0");
    messages->clear();
    QTest::mouseClick(f->button(GrowthIncrementFrame::kCompute), Qt::LeftButton);
    EXPECT_EQ(messages->lastText(), "The input for the asymptotic length (Loo) is invalid. Please check input.");
    type(f->txt[5], "70");
    QTest::mouseClick(f->button(GrowthIncrementFrame::kCompute), Qt::LeftButton);
    EXPECT_EQ(f->txtRegression[0]->text(), "n.a");
    printBoth(f->button(GrowthIncrementFrame::kPrint), QStringLiteral("fabens"));
}

// The regression page of every growth-increment window shows its results,
// the slope of growth in cm per day among them, to four significant figures
// at least: each agrees with the least squares of the growth rates on the
// mean lengths, computed here, to its last figure.
TEST_F(GrowthWindowsTest, TheRegressionPageShowsFourSignificantFiguresOfASlopeInCmPerDay)
{
    // Loo 60, K 0.8 per year: a slope of some -0.0022 cm per day.
    std::vector<Tag> tags;
    std::vector<double> x, y;
    const double l1[] = {12, 20, 25, 33, 40, 44, 50, 18};
    const int days[] = {565, 515, 665, 485, 615, 545, 455, 765};
    const double wobble[] = {0.3, -0.2, 0.1, 0.25, -0.15, 0.05, 0.1, -0.1};
    for (int i = 0; i < 8; ++i) {
        const double l2 = 60 - (60 - l1[i]) * std::exp(-0.8 * days[i] / 365.0) + wobble[i];
        tags.push_back(TagAfterDays(1 + i, l1[i], days[i], l2));
        x.push_back((l1[i] + l2) / 2);
        y.push_back((l2 - l1[i]) / days[i]);
    }
    const double n = static_cast<double>(x.size());
    double sx = 0, sy = 0, sxx = 0, syy = 0, sxy = 0;
    for (std::size_t i = 0; i < x.size(); ++i) {
        sx += x[i], sy += y[i], sxx += x[i] * x[i], syy += y[i] * y[i], sxy += x[i] * y[i];
    }
    const double ssx = sxx - sx * sx / n, ssy = syy - sy * sy / n, spxy = sxy - sx * sy / n;
    const double b = spxy / ssx, a = (sy - b * sx) / n;
    const double sb = std::sqrt((ssy - b * spxy) / (n - 2) / ssx);
    const double r = spxy / std::sqrt(ssx * ssy);
    ASSERT_LT(std::abs(b), 0.01); // thousandths would show one figure or none
    ASSERT_LT(sb, 0.001);

    SetActiveFilePath(WriteGIN(dir_.path(), QStringLiteral("tags"), tags));
    const std::pair<const char*, const char*> windows[] = {
        {"GINMenu(0)", "frmGulland"}, {"GINMenu(1)", "frmMunro"}, {"GINMenu(2)", "frmFaben"}};
    for (const auto& [action, name] : windows) {
        SCOPED_TRACE(name);
        auto* w = open<GrowthIncrementFrame>(action, name);
        ASSERT_NE(w, nullptr);
        ASSERT_EQ(w->txtRegression[0]->text(), "8") << messages->lastText().toStdString();
        struct Shown {
            const char* what;
            int box;
            double computed;
        } shown[] = {{"intercept", 1, a}, {"slope", 5, b}, {"s.d. of the slope", 6, sb}, {"r", 13, r}};
        for (const Shown& s : shown) {
            const QString text = w->txtRegression[static_cast<std::size_t>(s.box)]->text();
            // Four significant figures written, each right: the window's single
            // precision may round the fourth the other way, no more.
            const int first = static_cast<int>(std::floor(std::log10(std::abs(s.computed))));
            const double unit = std::pow(10.0, first - 3);
            EXPECT_GE(text.size() - text.indexOf(QLatin1Char('.')) - 1, 3 - first)
                << s.what << ": " << text.toStdString();
            EXPECT_NEAR(text.toDouble(), s.computed, unit) << s.what << ": " << text.toStdString();
        }
        main->mdiArea()->closeAllSubWindows();
    }
}

TEST_F(GrowthWindowsTest, ThePointerReadsOutTheRecordUnderItAndNoRecordOfAFileNotDrawn)
{
    SetActiveFilePath(WriteGIN(dir_.path(), QStringLiteral("tags"), GrowthTags()));
    auto* m = open<frmMunro>("GINMenu(1)", "frmMunro");
    ASSERT_NE(m, nullptr);
    m->vaTabPro1->setCurrentIndex(m->pickTab());
    SettleWindows();
    PictureArea& pic = *m->pickPicture();
    // Over each record's point: the record's growth rate per day and mean length.
    for (int record = 1; record <= 8; ++record) {
        SCOPED_TRACE(record);
        QTest::mouseMove(&pic, ShownAt(pic, m->pointX(record), m->pointY(record)));
        const int under = m->PointUnderCursor();
        ASSERT_GE(under, 1);
        ASSERT_LE(under, record) << "a later record is never read out before an earlier one at its place";
        const GinRecord& r = m->data().records[static_cast<std::size_t>(under - 1)];
        const double rate = std::fabs(r.length2 - r.length1) / DaysAtLiberty(r);
        EXPECT_EQ(m->txt[6]->text(), QString::number(rate, 'f', 3));
        EXPECT_EQ(m->txt[7]->text(), QString::number((r.length1 + r.length2) / 2.0, 'f', 2));
    }
    QTest::mouseMove(&pic, QPoint(2, 2));
    EXPECT_EQ(m->PointUnderCursor(), 0);
    EXPECT_EQ(m->txt[6]->text(), "n.a.");

    // A file too small to compute: where the eighth point of the file before
    // was, no record of this file is read out or clicked.
    const QPointF eighth(m->pointX(8), m->pointY(8));
    files->queuePath(WriteGIN(dir_.path(), QStringLiteral("few"),
                              {{1, 3, 2000, 20, 1, 9, 2000, 30}, {1, 3, 2000, 30, 1, 9, 2000, 36},
                               {1, 3, 2000, 40, 1, 9, 2000, 39}}));
    messages->clear();
    QTest::mouseClick(m->button(GrowthIncrementFrame::kOpen), Qt::LeftButton);
    ASSERT_TRUE(messages->saw(QString::fromLatin1(kTooFewSamples)));
    ASSERT_EQ(m->data().count(), 3);
    const QPoint at = ShownAt(pic, static_cast<float>(eighth.x()), static_cast<float>(eighth.y()));
    QTest::mouseMove(&pic, at);
    EXPECT_EQ(m->PointUnderCursor(), 0);
    EXPECT_EQ(m->txt[6]->text(), "n.a.");
    QTest::mouseClick(&pic, Qt::LeftButton, {}, at);
    EXPECT_EQ(m->data().count(), 3);
    EXPECT_TRUE(m->data().records[0].included && m->data().records[1].included);
}

TEST_F(GrowthWindowsTest, MunroWithoutAMinimumShowsNoEstimate)
{
    // One growth rate at every length: the K agree better and better as Loo
    // grows, so there is no Loo to show.
    std::vector<Tag> tags;
    for (double l1 : {10.0, 20.0, 30.0, 40.0})
        tags.push_back({1, 1, 2000, l1, 1, 1, 2001, l1 + 5});
    SetActiveFilePath(WriteGIN(dir_.path(), QStringLiteral("linear"), tags));
    CurrentLoo = 123;
    auto* m = open<frmMunro>("GINMenu(1)", "frmMunro");
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(messages->lastText(), QString::fromLatin1(kMunroNoMinimum));
    EXPECT_TRUE(m->txt[3]->text().isEmpty());
    EXPECT_TRUE(m->txt[4]->text().isEmpty());
    EXPECT_EQ(CurrentLoo, 123) << "nothing handed on";
    // A fixed Loo still gives its K.
    tick(m->chkFixed);
    type(m->txt[5], "80");
    QTest::mouseClick(m->button(GrowthIncrementFrame::kCompute), Qt::LeftButton);
    EXPECT_EQ(m->txt[3]->text(), "80.00");
    EXPECT_FALSE(m->txt[4]->text().isEmpty());
}

TEST_F(GrowthWindowsTest, GullandPrintsNoNumberOfAnEstimateItRefuses)
{
    if (!CanReadPdfText())
        GTEST_SKIP() << "pdftotext (poppler-utils) is not installed: the printed report cannot be read";
    // Three identical records, 20 to 30 cm in one year (mean length 25), and
    // records whose growth rate rises with length (largest mean length 33).
    const QString same = WriteGIN(dir_.path(), QStringLiteral("same"),
                                  {{1, 1, 2000, 20, 1, 1, 2001, 30},
                                   {1, 1, 2000, 20, 1, 1, 2001, 30},
                                   {1, 1, 2000, 20, 1, 1, 2001, 30}});
    const QString rising = WriteGIN(dir_.path(), QStringLiteral("rising"),
                                    {{1, 1, 2000, 10, 1, 1, 2001, 12},
                                     {1, 3, 2000, 20, 1, 3, 2001, 24},
                                     {1, 5, 2000, 30, 1, 5, 2001, 36}});
    struct Case {
        const char* what;
        QString file;
        const char* acceptedLoo; // a fixed Loo the window accepts, first
        const char* refusedLoo;  // the fixed Loo refused; none: the regression, Loo unticked
        QString message;
        const char* refusedK;    // K of the refused line, as it would be printed
    } cases[] = {
        {"fixed Loo below the mean length", same, "30", "22",
         "The fixed Loo, 22.00, is below the mean length of the included records, 25.00, so the growth constant K "
         "would be negative. Enter a Loo above the mean length.",
         "-3.333"},
        {"fixed Loo above 999", same, "30", "1500",
         "The fixed Loo, 1500.00, is above 999, the largest Loo the Gulland and Holt plot accepts. Enter a smaller "
         "Loo.",
         nullptr},
        {"regression with a positive slope", rising, "90", nullptr, QString::fromLatin1(kGullandRejected), nullptr},
    };
    SetActiveFilePath(same);
    auto* w = open<frmGulland>("GINMenu(0)", "frmGulland");
    ASSERT_NE(w, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (w->chkFixed->isChecked())
            tick(w->chkFixed);
        files->queuePath(c.file);
        QTest::mouseClick(w->button(GrowthIncrementFrame::kOpen), Qt::LeftButton);
        ASSERT_EQ(w->txt[0]->text(), c.file);
        // An accepted estimate first, so that a stale one would show.
        tick(w->chkFixed);
        type(w->txt[5], QString::fromLatin1(c.acceptedLoo));
        QTest::mouseClick(w->button(GrowthIncrementFrame::kCompute), Qt::LeftButton);
        ASSERT_EQ(w->txt[3]->text(), QString::fromLatin1(c.acceptedLoo) + ".00") << messages->lastText().toStdString();
        const QString acceptedK = w->txt[4]->text();
        CurrentK = 123;

        messages->clear();
        if (c.refusedLoo) {
            type(w->txt[5], QString::fromLatin1(c.refusedLoo));
            QTest::mouseClick(w->button(GrowthIncrementFrame::kCompute), Qt::LeftButton);
        } else {
            tick(w->chkFixed); // unticked: the regression
        }
        ASSERT_FALSE(messages->messages().empty());
        EXPECT_EQ(messages->messages().back().title, "Unable to compute...");
        EXPECT_EQ(messages->lastText(), c.message);
        EXPECT_TRUE(w->txt[3]->text().isEmpty());
        EXPECT_TRUE(w->txt[4]->text().isEmpty());
        EXPECT_EQ(CurrentK, 123) << "a refused K is not handed on";

        const QString text = printedText(w->button(GrowthIncrementFrame::kPrint), QStringLiteral("refused"));
        EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("Estimate of Loo:\\s+no estimate"))))
            << text.toStdString();
        EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("Estimate of K:\\s+no estimate"))));
        EXPECT_TRUE(text.contains(QRegularExpression(
            QStringLiteral("Note:\\s+") + QRegularExpression::escape(c.message.section(QLatin1Char(' '), 0, 3)))));
        EXPECT_FALSE(text.contains(acceptedK)) << "the estimate before";
        if (c.refusedK) {
            EXPECT_FALSE(text.contains(QString::fromLatin1(c.refusedK)));
        }
    }
}

TEST_F(GrowthWindowsTest, AComputationOnTheWorkerShowsWhatTheWindowComputesAtOnce)
{
    std::vector<Tag> tags = GrowthTags(365);
    tags.push_back({1, 3, 2000, 30, 1, 6, 2000, 30}); // no growth
    tags.push_back({1, 3, 2000, 40, 1, 9, 2000, 38}); // shrank
    const QString file = WriteGIN(dir_.path(), QStringLiteral("tags"), tags);
    SetActiveFilePath(file);
    struct Shown {
        QStringList texts; // boxes, the regression page, the messages, the values handed on, Print
        QImage pictures[2];
        bool operator==(const Shown& o) const
        {
            return texts == o.texts && pictures[0] == o.pictures[0] && pictures[1] == o.pictures[1];
        }
    };
    const struct {
        const char *action, *name;
    } windows[] = {{"GINMenu(0)", "frmGulland"}, {"GINMenu(1)", "frmMunro"}, {"GINMenu(2)", "frmFaben"}};
    const int atOnce = GrowthIncrementFrame::InlineRecordLimit();
    for (const auto& win : windows) {
        SCOPED_TRACE(win.name);
        auto* w = open<GrowthIncrementFrame>(win.action, win.name);
        ASSERT_NE(w, nullptr);
        // What the window shows after each step: the file read again, a
        // record clicked out, a fixed Loo, the Loo free again.
        const std::vector<std::function<void()>> steps = {
            [&] {
                files->queuePath(file);
                QTest::mouseClick(w->button(GrowthIncrementFrame::kOpen), Qt::LeftButton);
            },
            [&] { clickPoint(*w, 3); },
            [&] {
                tick(w->chkFixed);
                type(w->txt[5], QStringLiteral("75"));
                QTest::mouseClick(w->button(GrowthIncrementFrame::kCompute), Qt::LeftButton);
            },
            [&] { tick(w->chkFixed); },
        };
        const auto runSteps = [&](bool onWorker) {
            GrowthIncrementFrame::InlineRecordLimit() = onWorker ? 0 : atOnce;
            // Pictures are drawn at their size on their tab, which is laid
            // out once shown: both runs start with both picture tabs laid out, on the first.
            w->vaTabPro1->setCurrentIndex(1);
            QCoreApplication::processEvents();
            w->vaTabPro1->setCurrentIndex(0);
            std::vector<Shown> shown;
            for (std::size_t i = 0; i < steps.size(); ++i) {
                messages->clear();
                CurrentLoo = 0, CurrentK = 0;
                steps[i]();
                if (onWorker) {
                    EXPECT_TRUE(w->IsComputing()) << "step " << i << " ran at once";
                }
                w->WaitForComputation();
                Shown s;
                for (int b : {3, 4})
                    s.texts << w->txt[static_cast<std::size_t>(b)]->text();
                for (const QLineEdit* box : w->txtRegression)
                    s.texts << box->text();
                if (w->lblSeasonality)
                    s.texts << w->lblSeasonality->text();
                for (const MessageRecord& m : messages->messages())
                    s.texts << m.title + QLatin1Char('|') + m.text;
                s.texts << QString::number(CurrentLoo, 'g', 9) << QString::number(CurrentK, 'g', 9)
                        << QString::number(w->button(GrowthIncrementFrame::kPrint)->isEnabled());
                s.pictures[0] = w->pic[0]->image(), s.pictures[1] = w->pic[1]->image();
                shown.push_back(s);
            }
            return shown;
        };
        const std::vector<Shown> atOnceShown = runSteps(false);
        ASSERT_FALSE(atOnceShown[0].texts[0].isEmpty()) << atOnceShown[0].texts.join(QLatin1Char('\n')).toStdString();
        const std::vector<Shown> workerShown = runSteps(true);
        GrowthIncrementFrame::InlineRecordLimit() = atOnce;
        ASSERT_EQ(workerShown.size(), atOnceShown.size());
        for (std::size_t i = 0; i < atOnceShown.size(); ++i) {
            EXPECT_EQ(workerShown[i].texts, atOnceShown[i].texts) << "step " << i;
            EXPECT_TRUE(workerShown[i] == atOnceShown[i]) << "step " << i << ": the pictures differ";
        }
    }
}

TEST_F(GrowthWindowsTest, MunroShowsNoPictureOfTheFileBeforeWhileItComputesTheNextOne)
{
    const QString first = WriteGIN(dir_.path(), QStringLiteral("first"), GrowthTags());
    const QString second = WriteGIN(dir_.path(), QStringLiteral("second"), GrowthTags(365));
    SetActiveFilePath(first);
    auto* w = open<GrowthIncrementFrame>("GINMenu(1)", "frmMunro");
    ASSERT_NE(w, nullptr);
    // Both picture tabs laid out, then the first file read again and drawn at that size.
    w->vaTabPro1->setCurrentIndex(1);
    QCoreApplication::processEvents();
    w->vaTabPro1->setCurrentIndex(0);
    QCoreApplication::processEvents();
    files->queuePath(first);
    QTest::mouseClick(w->button(GrowthIncrementFrame::kOpen), Qt::LeftButton);
    w->WaitForComputation();
    ASSERT_FALSE(w->txt[3]->text().isEmpty()) << messages->lastText().toStdString();
    const auto blank = [](const QImage& image) {
        const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
        for (int y = 0; y < rgb.height(); ++y)
            for (int x = 0; x < rgb.width(); ++x)
                if (rgb.pixel(x, y) != rgb.pixel(0, 0))
                    return false;
        return true;
    };
    ASSERT_FALSE(blank(w->pic[0]->image()));

    // The second file is computed on the worker: from the click that opens
    // it, before the worker's outcome can come back, its name is shown over
    // empty pictures, not over the first file's.
    const int atOnce = GrowthIncrementFrame::InlineRecordLimit();
    GrowthIncrementFrame::InlineRecordLimit() = 0;
    files->queuePath(second);
    QTest::mouseClick(w->button(GrowthIncrementFrame::kOpen), Qt::LeftButton);
    const bool computing = w->IsComputing();
    const QString shownFile = w->txt[0]->text();
    const bool blank0 = blank(w->pic[0]->image()), blank1 = blank(w->pic[1]->image());
    w->WaitForComputation();
    GrowthIncrementFrame::InlineRecordLimit() = atOnce;
    ASSERT_TRUE(computing);
    EXPECT_EQ(shownFile, second);
    EXPECT_TRUE(blank0);
    EXPECT_TRUE(blank1);
    // And its own pictures once computed.
    EXPECT_FALSE(blank(w->pic[0]->image()));
}

TEST_F(GrowthWindowsTest, EveryTaggingWindowRefusesLengthsNotAbove0)
{
    // Lengths at 0, which the reader takes (a length below 0 it refuses
    // itself) and no tagging analysis can: Munro's search used to step by 0
    // for ever on lengths at or below 0.
    std::vector<Tag> atZero;
    for (int month : {1, 2, 3, 4})
        atZero.push_back({1, month, 2000, 0.0, 1, month + 6, 2000, 5.0});
    const QString bad = WriteGIN(dir_.path(), QStringLiteral("zero"), atZero);
    const QString want = "The file " + bad + " cannot be read: in record 1 the field Length1 holds 0, not above 0.";
    struct Window {
        const char *action, *name;
    } windows[] = {{"GINMenu(0)", "frmGulland"},
                   {"GINMenu(1)", "frmMunro"},
                   {"GINMenu(2)", "frmFaben"},
                   {"GINMenu(3)", "frmAppledoorn"}};
    for (const Window& win : windows) {
        SCOPED_TRACE(win.name);
        SetActiveFilePath(bad);
        messages->clear();
        auto* w = open<QWidget>(win.action, win.name);
        ASSERT_NE(w, nullptr);
        ASSERT_EQ(messages->messages().size(), 1u);
        EXPECT_EQ(messages->lastText(), want);
        EXPECT_EQ(messages->messages().back().title, "Invalid Data");
        if (auto* frame = qobject_cast<GrowthIncrementFrame*>(w)) {
            EXPECT_FALSE(frame->loaded());
            EXPECT_TRUE(frame->txt[0]->text().isEmpty());
            EXPECT_TRUE(frame->txt[3]->text().isEmpty());
            EXPECT_FALSE(frame->button(GrowthIncrementFrame::kPrint)->isEnabled());
        } else {
            auto* apple = qobject_cast<frmAppledoorn*>(w);
            ASSERT_NE(apple, nullptr);
            EXPECT_TRUE(apple->txtAppledoorn[0]->text().isEmpty());
            EXPECT_FALSE(apple->cmdAppledoorn[3]->isEnabled()) << "nothing to fit";
        }
        w->close();
        QCoreApplication::processEvents();
    }

    // Picked with "..." in a window that holds a file: refused, and the
    // window still names and computes on the file it holds.
    const QString good = WriteGIN(dir_.path(), QStringLiteral("tags"), GrowthTags());
    SetActiveFilePath(good);
    auto* m = open<frmMunro>("GINMenu(1)", "frmMunro");
    ASSERT_NE(m, nullptr);
    const QString loo = m->txt[3]->text();
    ASSERT_FALSE(loo.isEmpty());
    files->queuePath(bad);
    messages->clear();
    QTest::mouseClick(m->button(GrowthIncrementFrame::kOpen), Qt::LeftButton);
    EXPECT_TRUE(messages->lastText().startsWith(want));
    EXPECT_EQ(m->txt[0]->text(), good);
    EXPECT_EQ(m->txt[3]->text(), loo);
}

TEST_F(GrowthWindowsTest, NoEstimateAndAChangedLooAreSaidInTheMessageAndTheReport)
{
    if (!CanReadPdfText())
        GTEST_SKIP() << "pdftotext (poppler-utils) is not installed: the printed report cannot be read";
    const QString good = WriteGIN(dir_.path(), QStringLiteral("tags"), GrowthTags(365));
    // One length at tagging and one time at liberty: identical records, and
    // records whose recapture lengths differ (their Gulland and Holt line exists).
    std::vector<Tag> identical, oneStart;
    for (int i = 0; i < 4; ++i) {
        identical.push_back({1, 1 + i, 2000, 20, 1, 1 + i, 2001, 30});
        oneStart.push_back({1, 1 + i, 2000, 20, 1, 1 + i, 2001, 28.0 + i});
    }
    struct Case {
        const char* what;
        QString file;
    } cases[] = {
        {"identical records", WriteGIN(dir_.path(), QStringLiteral("same"), identical)},
        {"one length at tagging, one time at liberty", WriteGIN(dir_.path(), QStringLiteral("one"), oneStart)},
    };
    SetActiveFilePath(good);
    auto* f = open<frmFaben>("GINMenu(2)", "frmFaben");
    ASSERT_NE(f, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // An estimate first, so that a stale one would show.
        files->queuePath(good);
        QTest::mouseClick(f->button(GrowthIncrementFrame::kOpen), Qt::LeftButton);
        ASSERT_FALSE(f->txt[3]->text().isEmpty()) << messages->lastText().toStdString();
        const float loo = CurrentLoo, k = CurrentK;

        files->queuePath(c.file);
        messages->clear();
        QTest::mouseClick(f->button(GrowthIncrementFrame::kOpen), Qt::LeftButton);
        EXPECT_EQ(messages->lastText(), QString::fromLatin1(kFabenNoEstimate));
        EXPECT_TRUE(f->txt[3]->text().isEmpty());
        EXPECT_TRUE(f->txt[4]->text().isEmpty());
        EXPECT_EQ(CurrentLoo, loo) << "nothing handed on";
        EXPECT_EQ(CurrentK, k);
        const QString text = printedText(f->button(GrowthIncrementFrame::kPrint), QStringLiteral("none"));
        EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("Estimate of Loo:\\s+no estimate"))))
            << text.toStdString();
        EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("Estimate of K:\\s+no estimate"))));
        EXPECT_TRUE(
            text.contains(QRegularExpression(QStringLiteral("Note:\\s+All included records have the same"))));
        EXPECT_TRUE(text.contains(c.file.section(QLatin1Char('/'), -1)));
    }

    // A fixed Loo below the largest mean length: twice that length is used, and both places say why.
    files->queuePath(good);
    QTest::mouseClick(f->button(GrowthIncrementFrame::kOpen), Qt::LeftButton);
    tick(f->chkFixed);
    type(f->txt[5], "30");
    messages->clear();
    QTest::mouseClick(f->button(GrowthIncrementFrame::kCompute), Qt::LeftButton);
    ASSERT_TRUE(messages->saw(QStringLiteral("The fixed value of Loo, 30.00, is not above the largest mean length")));
    const QString used = f->txt[3]->text();
    EXPECT_TRUE(messages->saw(QStringLiteral("so Fabens' method used twice that length, %1, as Loo.").arg(used)))
        << messages->lastText().toStdString();
    EXPECT_FALSE(f->txt[4]->text().isEmpty());
    const QString text = printedText(f->button(GrowthIncrementFrame::kPrint), QStringLiteral("doubled"));
    const QString looLine = QStringLiteral("Estimate of Loo:\\s+") + QRegularExpression::escape(used);
    EXPECT_TRUE(text.contains(QRegularExpression(looLine))) << text.toStdString();
    EXPECT_TRUE(
        text.contains(QRegularExpression(QStringLiteral("Note:\\s+The fixed value of Loo, 30\\.00, is not"))));

    // The Gulland and Holt window refuses identical records (one mean length):
    // its printout no longer shows the estimate of the file before.
    SetActiveFilePath(good);
    auto* gh = open<frmGulland>("GINMenu(0)", "frmGulland");
    ASSERT_NE(gh, nullptr);
    ASSERT_FALSE(gh->txt[3]->text().isEmpty());
    files->queuePath(cases[0].file);
    messages->clear();
    QTest::mouseClick(gh->button(GrowthIncrementFrame::kOpen), Qt::LeftButton);
    EXPECT_EQ(messages->messages().back().title, "Unable to compute...");
    const QString gulland = printedText(gh->button(GrowthIncrementFrame::kPrint), QStringLiteral("gulland"));
    EXPECT_TRUE(gulland.contains(QRegularExpression(QStringLiteral("Estimate of Loo:\\s+no estimate"))))
        << gulland.toStdString();
    EXPECT_TRUE(gulland.contains(QRegularExpression(QStringLiteral("Note:\\s+The included records need"))));

    // Munro's window: an estimate from a fixed Loo, then none once the Loo is
    // free again: the report says so instead of printing the fixed-Loo result.
    std::vector<Tag> linear;
    for (double l1 : {10.0, 20.0, 30.0, 40.0})
        linear.push_back({1, 1, 2000, l1, 1, 1, 2001, l1 + 5});
    SetActiveFilePath(WriteGIN(dir_.path(), QStringLiteral("linear"), linear));
    auto* m = open<frmMunro>("GINMenu(1)", "frmMunro");
    ASSERT_NE(m, nullptr);
    tick(m->chkFixed);
    type(m->txt[5], "80");
    QTest::mouseClick(m->button(GrowthIncrementFrame::kCompute), Qt::LeftButton);
    ASSERT_EQ(m->txt[3]->text(), "80.00");
    messages->clear();
    tick(m->chkFixed);
    EXPECT_EQ(messages->lastText(), QString::fromLatin1(kMunroNoMinimum));
    const QString munro = printedText(m->button(GrowthIncrementFrame::kPrint), QStringLiteral("munro"));
    EXPECT_TRUE(munro.contains(QRegularExpression(QStringLiteral("Estimate of Loo:\\s+no estimate"))))
        << munro.toStdString();
    EXPECT_FALSE(munro.contains(QStringLiteral("80.00")));
    EXPECT_TRUE(munro.contains(QRegularExpression(QStringLiteral("Note:\\s+The coefficient of variation"))));
}

TEST_F(GrowthWindowsTest, MunroAndFabensForgetTheirEstimateOnceTooFewRecordsAreLeft)
{
    if (!CanReadPdfText())
        GTEST_SKIP() << "pdftotext (poppler-utils) is not installed: the printed report cannot be read";
    // Two growing records: too few from the start.
    const QString few = WriteGIN(dir_.path(), QStringLiteral("few"),
                                 {{1, 1, 2000, 20, 1, 1, 2001, 30}, {1, 6, 2000, 35, 1, 6, 2001, 40}});
    struct Case {
        const char *action, *name;
        int extraDays; // Fabens' iteration wants records at liberty for more than a year
    } cases[] = {{"GINMenu(1)", "frmMunro", 0}, {"GINMenu(2)", "frmFaben", 365}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString good = WriteGIN(dir_.path(), QString::fromLatin1(c.name), GrowthTags(c.extraDays));
        SetActiveFilePath(good);
        auto* w = open<GrowthIncrementFrame>(c.action, c.name);
        ASSERT_NE(w, nullptr);
        const QString loo = w->txt[3]->text();
        ASSERT_FALSE(loo.isEmpty()) << messages->lastText().toStdString();
        ASSERT_FALSE(w->txtRegression[0]->text().isEmpty());
        const auto expectNoEstimate = [&](const QString& file, const QString& stem) {
            EXPECT_TRUE(w->txt[3]->text().isEmpty());
            EXPECT_TRUE(w->txt[4]->text().isEmpty());
            EXPECT_TRUE(w->txtRegression[0]->text().isEmpty()) << "the regression of the records before";
            const QString text = printedText(w->button(GrowthIncrementFrame::kPrint), stem);
            EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("Estimate of Loo:\\s+no estimate"))))
                << text.toStdString();
            EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("Estimate of K:\\s+no estimate"))));
            EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("Note:\\s+The model requires more than 2"))));
            EXPECT_FALSE(text.contains(loo)) << text.toStdString();
            EXPECT_TRUE(text.contains(file.section(QLatin1Char('/'), -1)));
        };

        // Records clicked out down to two: the message, and the estimate gone.
        messages->clear();
        for (int i = 1; i <= 6; ++i)
            clickPoint(*w, i);
        ASSERT_EQ(messages->messages().back().text, QString::fromLatin1(kTooFewSamples));
        EXPECT_EQ(messages->messages().back().title, "Invalid Data...");
        expectNoEstimate(good, QStringLiteral("clicked-%1").arg(c.name));
        // The picture shows the clicked record as left out, and it can be clicked back.
        clickPoint(*w, 6);
        EXPECT_TRUE(w->data().records[5].included);
        EXPECT_FALSE(w->txt[3]->text().isEmpty());

        // A file of too few records opened with "...": its points replace those
        // of the file before, and nothing of that file's estimate is printed.
        const QPointF oldPoint(w->pointX(8), w->pointY(8));
        files->queuePath(few);
        messages->clear();
        QTest::mouseClick(w->button(GrowthIncrementFrame::kOpen), Qt::LeftButton);
        EXPECT_EQ(messages->lastText(), QString::fromLatin1(kTooFewSamples));
        EXPECT_EQ(w->txt[0]->text(), few);
        expectNoEstimate(few, QStringLiteral("few-%1").arg(c.name));
        w->vaTabPro1->setCurrentIndex(w->pickTab());
        const QPoint at = w->pickPicture()->toDevice(oldPoint.x(), oldPoint.y()).toPoint();
        QTest::mouseClick(w->pickPicture(), Qt::LeftButton, {}, at);
        EXPECT_EQ(w->PointUnderCursor(), 0) << "a point of the file before was picked";
        clickPoint(*w, 2);
        EXPECT_EQ(w->PointUnderCursor(), 2);
        EXPECT_FALSE(w->data().records[1].included);

        if (QLatin1String(c.name) == QLatin1String("frmFaben")) {
            // Fabens' run also stops on a fixed Loo that is no length; a
            // record clicked then leaves no estimate of other records behind.
            files->queuePath(good);
            QTest::mouseClick(w->button(GrowthIncrementFrame::kOpen), Qt::LeftButton);
            ASSERT_FALSE(w->txt[3]->text().isEmpty());
            tick(w->chkFixed);
            type(w->txt[5], "-5");
            messages->clear();
            clickPoint(*w, 3);
            EXPECT_EQ(messages->lastText(), "The input for the asymptotic length (Loo) is invalid. Please check input.");
            EXPECT_FALSE(w->data().records[2].included);
            EXPECT_TRUE(w->txt[3]->text().isEmpty());
            EXPECT_TRUE(w->txtRegression[0]->text().isEmpty());
            const QString text = printedText(w->button(GrowthIncrementFrame::kPrint), QStringLiteral("badloo"));
            EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("Estimate of Loo:\\s+no estimate"))))
                << text.toStdString();
        }
        w->close();
        QCoreApplication::processEvents();
    }
}

TEST_F(GrowthWindowsTest, LengthAtAgeWindowTakesLargeFilesAndSaysWhyAFileIsNotRead)
{
    // A file of n observations: ages 1 to 10, length 10 + age, written by the engine itself.
    const auto many = [&](const char* name, int n) {
        const QString path = WriteLAA(dir_.path(), QString::fromLatin1(name), {});
        Database db(path);
        Transaction t(db);
        // In blocks: the engine stops a single statement that runs long on a small file.
        for (int first = 0; first < n; first += 100'000)
            db.execute(QStringLiteral("WITH RECURSIVE c(x) AS (SELECT ?1 UNION ALL SELECT x + 1 FROM c WHERE x < ?2) "
                                      "INSERT INTO \"LAA_Measures\" (\"Age\", \"Length\", \"WF\") "
                                      "SELECT 10 - x % 10, 20 - x % 10, 1 FROM c"),
                       {first, std::min(first + 99'999, n - 1)});
        t.commit();
        return path;
    };
    const QString seven = WriteLAA(dir_.path(), QStringLiteral("seven"), CurveRows(7));
    SetActiveFilePath(seven);
    auto* w = open<frmLAAAnalysis>("LAAMnu", "frmLAAAnalysis");
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(w->cmdLAA[1]->isEnabled());

    const QString beyond = many("beyond", 1'000'001);
    const QString journalled = WriteLAA(dir_.path(), QStringLiteral("journalled"), CurveRows(9));
    {
        QFile notes(journalled + QStringLiteral("-journal"));
        ASSERT_TRUE(notes.open(QIODevice::WriteOnly));
        notes.write("notes kept beside the file\n");
    }
    struct Case {
        QString file;
        QString title; // of the one message; empty when the file is taken
        QStringList says;
    };
    const Case cases[] = {
        // More observations than the editor holds: the analysis takes them.
        {many("large", 40'000), {}, {}},
        {beyond,
         QStringLiteral("File Too Large"),
         {QDir::toNativeSeparators(beyond), QStringLiteral("1,000,001 observations"), QStringLiteral("1,000,000")}},
        {journalled,
         QStringLiteral("Invalid Data"),
         {QDir::toNativeSeparators(journalled + QStringLiteral("-journal"))}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file.toStdString());
        const QByteArray before = FileBytes(c.file);
        messages->clear();
        files->queuePath(c.file);
        QTest::mouseClick(w->cmdLAA[0], Qt::LeftButton);
        EXPECT_EQ(FileBytes(c.file), before);
        if (c.title.isEmpty()) {
            EXPECT_TRUE(messages->messages().empty()) << messages->lastText().toStdString();
            EXPECT_EQ(w->txtLAA[0]->text(), c.file);
            EXPECT_TRUE(w->cmdLAA[1]->isEnabled());
            EXPECT_EQ(w->txtLAA[3]->text(), QStringLiteral("11.00")) << "the smallest length";
            continue;
        }
        ASSERT_EQ(messages->messages().size(), 1u);
        EXPECT_EQ(messages->messages().front().title, c.title);
        EXPECT_FALSE(messages->saw(QStringLiteral("corrupted"))) << messages->lastText().toStdString();
        for (const QString& part : c.says)
            EXPECT_TRUE(messages->lastText().contains(part)) << messages->lastText().toStdString();
        EXPECT_NE(w->txtLAA[0]->text(), c.file) << "the window took the file";
    }
}

TEST_F(GrowthWindowsTest, LengthAtAgeWindowLoadsChecksFitsAndPrints)
{
    const QString six = WriteLAA(dir_.path(), QStringLiteral("six"), CurveRows(6));
    SetActiveFilePath(six);
    auto* w = open<frmLAAAnalysis>("LAAMnu", "frmLAAAnalysis");
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(messages->saw(QStringLiteral("The algorithm employed requires more than 6 records.")));
    EXPECT_FALSE(w->cmdLAA[1]->isEnabled());
    EXPECT_FALSE(w->cmdLAA[2]->isEnabled());

    const QString seven = WriteLAA(dir_.path(), QStringLiteral("seven"), CurveRows(7));
    files->queuePath(seven);
    QTest::mouseClick(w->cmdLAA[0], Qt::LeftButton);
    EXPECT_EQ(w->txtLAA[0]->text(), seven);
    ASSERT_TRUE(w->cmdLAA[1]->isEnabled());
    const double smallest = 80 * (1 - std::exp(-0.35));
    // The smallest length first (sorted), with two decimals, or with the more
    // that keep it from falling below the length its check compares it with
    // (23.625 for 23.62496, which 23.62 falls below).
    const QString minimum = w->txtLAA[3]->text();
    EXPECT_GE(ConvertTextToSingle(minimum), static_cast<float>(smallest)) << minimum.toStdString();
    EXPECT_NEAR(ConvertTextToDouble(minimum), smallest, 0.005) << minimum.toStdString();
    EXPECT_EQ(w->txtLAA[13]->text(), QString::number(2 * 80 * (1 - std::exp(-0.35 * 7)), 'f', 2));

    // Leaving a box: "3" becomes "3.00", a word stays as typed (and is refused at Start).
    type(w->txtLAA[14], "3");
    w->txtLAA[9]->setFocus();
    EXPECT_EQ(w->txtLAA[14]->text(), "3.00");
    type(w->txtLAA[14], "abc");
    w->txtLAA[9]->setFocus();
    EXPECT_EQ(w->txtLAA[14]->text(), "abc");
    messages->clear();
    QTest::mouseClick(w->cmdLAA[1], Qt::LeftButton);
    EXPECT_EQ(messages->lastText(),
              "Invalid input detected. Please check inputs for the constraints and starting estimates.");
    EXPECT_FALSE(w->IsComputing());
    type(w->txtLAA[14], "10");

    // A minimum Loo below the smallest length is refused.
    const QString minLoo = w->txtLAA[3]->text();
    type(w->txtLAA[3], "1");
    QTest::mouseClick(w->cmdLAA[1], Qt::LeftButton);
    EXPECT_FALSE(w->IsComputing());
    type(w->txtLAA[3], minLoo);

    // The fit runs off the user-interface thread with the buttons disabled.
    QTest::mouseClick(w->cmdLAA[1], Qt::LeftButton);
    EXPECT_TRUE(w->IsComputing());
    EXPECT_FALSE(w->cmdLAA[1]->isEnabled());
    w->WaitForComputation();
    EXPECT_GT(w->pbarLAA->value(), 0);
    EXPECT_EQ(w->txtLAA[18]->text(), "80.00");
    EXPECT_EQ(w->txtLAA[19]->text(), "0.35");
    EXPECT_EQ(w->txtLAA[35]->text(), "***");
    EXPECT_EQ(w->txtLAA[25]->text(), "n.a.");
    EXPECT_TRUE(w->txtRemarks->toPlainText().startsWith(QStringLiteral("NOTE: Convergence")));
    ASSERT_TRUE(w->cmdLAA[2]->isEnabled());
    // A result clicked into and left keeps the decimals it was shown with.
    const QString seLoo = w->txtLAA[23]->text();
    ASSERT_EQ(seLoo.section(QLocale().decimalPoint(), 1).size(), 4) << seLoo.toStdString();
    QTest::mouseClick(w->txtLAA[23], Qt::LeftButton);
    QTest::mouseClick(w->txtLAA[28], Qt::LeftButton);
    EXPECT_EQ(w->txtLAA[23]->text(), seLoo);

    // A fit that fails (the curve overflows with K and t0 held at 10): its message, the
    // remark says so, and the earlier results stay.
    for (int i : {4, 9, 14, 7, 12, 17})
        type(w->txtLAA[static_cast<std::size_t>(i)], "10");
    messages->clear();
    QTest::mouseClick(w->cmdLAA[1], Qt::LeftButton);
    w->WaitForComputation();
    EXPECT_EQ(messages->lastText(), "Computational error, adjust limit.");
    EXPECT_EQ(messages->messages().back().title, "Computational Error");
    EXPECT_TRUE(w->txtRemarks->toPlainText().startsWith(QStringLiteral("The fit failed")));
    EXPECT_EQ(w->txtLAA[18]->text(), "80.00");
    EXPECT_EQ(w->txtLAA[19]->text(), "0.35");

    // "..." with an unreadable file: the message, and the boxes still name the loaded file.
    QFile junk(path("junk.laa"));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("not a database");
    junk.close();
    files->queuePath(path("junk.laa"));
    messages->clear();
    QTest::mouseClick(w->cmdLAA[0], Qt::LeftButton);
    EXPECT_EQ(messages->lastText(), CorruptedFileMessage(path("junk.laa")));
    EXPECT_EQ(w->txtLAA[0]->text(), seven);
    EXPECT_EQ(w->data().rows.size(), 7u);

    printBoth(w->cmdLAA[2], QStringLiteral("laa"));
}

// Seven records whose weights leave five rows: the fit is refused with the
// number of observations it needs and the number the weights give.
TEST_F(GrowthWindowsTest, LengthAtAgeWeightedToFewerThanSixObservationsSaysHowManyItNeeds)
{
    std::vector<std::array<double, 3>> rows = CurveRows(7);
    for (std::size_t i = 0; i < rows.size(); ++i)
        rows[i][2] = i < 3 ? 0 : (i == 3 ? 2 : 1);
    SetActiveFilePath(WriteLAA(dir_.path(), QStringLiteral("weighted"), rows));
    auto* w = open<frmLAAAnalysis>("LAAMnu", "frmLAAAnalysis");
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(w->cmdLAA[1]->isEnabled());
    messages->clear();
    messages->queueAnswer(MsgResult::Yes); // use the weights
    QTest::mouseClick(w->cmdLAA[1], Qt::LeftButton);
    EXPECT_FALSE(w->IsComputing());
    EXPECT_EQ(messages->lastText(), "The fit needs at least 6 observations (records repeated by their weights); the "
                                    "file gives 5. More data are required to compute for the parameters.");
    EXPECT_EQ(messages->messages().back().title, "Invalid Data");
}

// The user opens the analysis on a file of six records, is told it needs
// more, adds a seventh in the file's editor, saves with Ctrl+S and chooses
// the analysis again: the window reads the file anew, fills its boxes,
// computes, and says nothing of a changed file (it showed no results of it).
TEST_F(GrowthWindowsTest, LengthAtAgeOpenedAgainAfterItsFileWasMendedComputes)
{
    ScopedEditorFactories editors({"LAA"}, RegisterOtherEditors);
    // A file as the program writes it, which its editor opens.
    LAAFileContents contents;
    contents.Speciesname = QStringLiteral("Sardinella");
    contents.Sampling_Date = QDate(2001, 5, 1);
    contents.Unit_Of_Length_Measurement = QStringLiteral("cm");
    contents.Type_Of_Measurement = QStringLiteral("TL");
    contents.Unit_Of_Age_Measurement = QStringLiteral("years");
    for (const auto& r : CurveRows(6))
        contents.records.push_back({r[0], r[1], r[2]});
    const QString file = path(QStringLiteral("a1.laa"));
    ASSERT_TRUE(WriteLAAFile(file, contents, ComputedFrom::NoFile()));
    TriggerChoosing(main->action("mnuFileOpen"), file);
    auto* editor = dynamic_cast<EditorFrame*>(main->activeEditor());
    ASSERT_NE(editor, nullptr) << messages->lastText().toStdString();
    QMdiSubWindow* editorFrame = main->mdiArea()->activeSubWindow();
    ASSERT_EQ(ActiveFilePath(), file);

    auto* w = open<frmLAAAnalysis>("LAAMnu", "frmLAAAnalysis");
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(messages->lastText(), "The algorithm employed requires more than 6 records. Add more data points or you "
                                    "may repeat the same data points to estimate the parameters.");
    EXPECT_FALSE(w->cmdLAA[1]->isEnabled());

    // The seventh record, typed into the editor's new row, saved with Ctrl+S.
    main->mdiArea()->setActiveSubWindow(editorFrame);
    SpreadGrid& grid = *editor->grdData();
    grid.setCurrentIndex(grid.model()->index(5, 0));
    main->action("mnuInsertRow")->trigger();
    ASSERT_EQ(grid.MaxRows(), 7);
    int added = 1;
    while (added <= 7 && !grid.Text(1, added).isEmpty())
        ++added;
    ASSERT_LE(added, 7);
    const QStringList seventh = {"7", QString::number(80 * (1 - std::exp(-0.35 * 7)), 'f', 2), "1"};
    for (int c = 1; c <= 3; ++c)
        ASSERT_TRUE(TypeCell(grid, c, added, seventh[c - 1])) << c;
    QTest::keyClick(&grid, Qt::Key_S, Qt::ControlModifier);
    ASSERT_TRUE(editor->IsSaved()) << messages->lastText().toStdString();

    messages->clear();
    EXPECT_EQ(open<frmLAAAnalysis>("LAAMnu", "frmLAAAnalysis"), w);
    EXPECT_TRUE(messages->messages().empty()) << messages->lastText().toStdString();
    EXPECT_EQ(w->data().rows.size(), 7u);
    ASSERT_TRUE(w->cmdLAA[1]->isEnabled());
    QTest::mouseClick(w->cmdLAA[1], Qt::LeftButton);
    w->WaitForComputation();

    // The estimates of the file as saved, fitted here within the bounds the window showed.
    LAAFile saved;
    ASSERT_TRUE(ReadLAA(file, saved));
    QString why;
    const auto matrix = BuildLAAMatrix(saved, false, why);
    ASSERT_TRUE(matrix) << why.toStdString();
    ParameterBounds shown;
    for (std::size_t r = 0; r < 5; ++r) {
        shown.minimum[r] = ConvertTextToSingle(w->txtLAA[3 + r]->text());
        shown.start[r] = ConvertTextToSingle(w->txtLAA[8 + r]->text());
        shown.maximum[r] = ConvertTextToSingle(w->txtLAA[13 + r]->text());
    }
    const LAAFitOutcome direct = FitLAA(*matrix, shown, {});
    ASSERT_TRUE(direct.ok);
    EXPECT_EQ(w->txtLAA[18]->text(), FormatNumber(direct.estimates[0], QStringLiteral("#0.00")));
    EXPECT_EQ(w->txtLAA[19]->text(), FormatNumber(direct.estimates[1], QStringLiteral("#0.00")));
    EXPECT_NEAR(direct.estimates[0], 80.0, 0.5);
    auto* notice = w->findChild<QLabel*>(QStringLiteral("lblOutOfDate"));
    EXPECT_TRUE(notice == nullptr || notice->isHidden()) << notice->text().toStdString();
}

TEST_F(GrowthWindowsTest, LengthAtAgeWeightsInMonthsAndCloseMidFit)
{
    std::vector<std::array<double, 3>> rows;
    for (int a = 1; a <= 8; ++a)
        rows.push_back({6.0 * a, 80 * (1 - std::exp(-0.35 * a / 2.0)), a == 3 ? 0.5 : (a == 5 ? 1.5 : 1.0)});
    SetActiveFilePath(WriteLAA(dir_.path(), QStringLiteral("months"), rows, QStringLiteral("month")));
    auto* w = open<frmLAAAnalysis>("LAAMnu", "frmLAAAnalysis");
    ASSERT_NE(w, nullptr);
    messages->queueAnswer(MsgResult::Yes);
    QTest::mouseClick(w->cmdLAA[1], Qt::LeftButton);
    w->WaitForComputation();
    EXPECT_TRUE(messages->saw(QStringLiteral("Do you want to use the weighting factors?")));
    EXPECT_EQ(w->txtLAA[19]->text(), "0.35") << "K per year from ages in months";

    // Closed while a fit runs: the window waits for it and goes away.
    messages->queueAnswer(MsgResult::No);
    QTest::mouseClick(w->cmdLAA[1], Qt::LeftButton);
    main->mdiArea()->closeAllSubWindows();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    EXPECT_EQ(main->analysisWindow("frmLAAAnalysis"), nullptr);
}

TEST_F(GrowthWindowsTest, AppeldoornWindowDefaultsFitsHandsOnAndPrints)
{
    const std::vector<Tag> tags = SeasonalTags();
    const QString file = WriteGIN(dir_.path(), QStringLiteral("seasonal"), tags);
    SetActiveFilePath(file);
    auto* w = open<frmAppledoorn>("GINMenu(3)", "frmAppledoorn");
    ASSERT_NE(w, nullptr);
    double lmax = 0;
    for (const Tag& t : tags)
        lmax = std::max(lmax, t.l2);
    EXPECT_EQ(w->txtParam[0]->text(), QString::number(static_cast<float>(lmax), 'f', 2));
    EXPECT_EQ(w->txtParam[5]->text(), "1.00");
    EXPECT_EQ(w->txtParam[2]->text(), "0.00");
    EXPECT_FALSE(w->cmdAppledoorn[0]->isEnabled()) << "no results to print yet";

    // Enter walks along the rows.
    w->txtParam[0]->setFocus();
    QTest::keyClick(w->txtParam[0], Qt::Key_Return);
    EXPECT_TRUE(w->txtParam[4]->hasFocus());

    // With the defaults C and WP are held at 0.
    QTest::mouseClick(w->cmdAppledoorn[3], Qt::LeftButton);
    w->WaitForComputation();
    EXPECT_EQ(w->txtAppledoorn[17]->text(), "*** 0.00");
    EXPECT_EQ(w->txtAppledoorn[21]->text(), "n.a.");
    EXPECT_EQ(CurrentC, 0);
    EXPECT_TRUE(w->cmdAppledoorn[0]->isEnabled());

    // Checks in order: a start above its maximum for K.
    type(w->txtParam[5], "11");
    messages->clear();
    QTest::mouseClick(w->cmdAppledoorn[3], Qt::LeftButton);
    EXPECT_EQ(messages->lastText(), "Please check the constraints for the K value.");
    EXPECT_FALSE(w->IsComputing());

    // Free C and WP: the seasonal parameters come back, and all four are handed on.
    type(w->txtParam[5], "0.8");
    type(w->txtParam[4], "90");
    type(w->txtParam[6], "0.3");
    type(w->txtParam[10], "1");
    type(w->txtParam[7], "0.5");
    type(w->txtParam[11], "1");
    messages->clear();
    QTest::mouseClick(w->cmdAppledoorn[3], Qt::LeftButton);
    EXPECT_TRUE(w->IsComputing());
    w->WaitForComputation();
    EXPECT_GT(w->pbarAppledoorn->value(), 0);
    EXPECT_TRUE(messages->saw(QStringLiteral("Convergence criteria met and growth parameters computed.")));
    EXPECT_NEAR(CurrentLoo, 100, 0.5);
    EXPECT_NEAR(CurrentK, 0.5, 0.01);
    EXPECT_NEAR(CurrentC, 0.5, 0.02);
    EXPECT_NEAR(CurrentWP, 0.3, 0.01);
    EXPECT_EQ(w->txtAppledoorn[3]->text(), QString::number(CurrentLoo, 'f', 2));
    EXPECT_TRUE(w->txtAppledoorn[15]->text().startsWith(QStringLiteral(" "))) << "an unmarked estimate";
    printBoth(w->cmdAppledoorn[0], QStringLiteral("apple"));

    // Five usable records are refused before any fit.
    const QString five = WriteGIN(dir_.path(), QStringLiteral("five"),
                                  std::vector<Tag>(tags.begin(), tags.begin() + 5));
    files->queuePath(five);
    QTest::mouseClick(w->cmdAppledoorn[2], Qt::LeftButton);
    messages->clear();
    QTest::mouseClick(w->cmdAppledoorn[3], Qt::LeftButton);
    EXPECT_EQ(messages->lastText(), "Appeldoorn's method needs at least 6 records with days at liberty; the file "
                                    "has 5. More data are required to compute for the parameters.");
    EXPECT_FALSE(w->IsComputing());
}

// Lengths in metres: the bounds of Loo carry the digits of the lengths (not
// 0.09 for 0.0873), the default minimum passes its own check, and the check
// compares a typed minimum with the largest length itself: equal to it
// passes, the next number below it is refused.
TEST_F(GrowthWindowsTest, AppeldoornInMetresChecksTheMinimumOfLooAgainstTheLargestLengthItself)
{
    std::vector<Tag> tags = SeasonalTags();
    for (Tag& t : tags)
        t.l1 /= 1000, t.l2 /= 1000;
    SetActiveFilePath(WriteGIN(dir_.path(), QStringLiteral("metres"), tags));
    auto* w = open<frmAppledoorn>("GINMenu(3)", "frmAppledoorn");
    ASSERT_NE(w, nullptr);
    float lmax = 0;
    for (const Tag& t : tags)
        lmax = std::max(lmax, static_cast<float>(t.l2));
    const QString shown = w->txtParam[0]->text();
    EXPECT_GE(ConvertTextToSingle(shown), lmax) << shown.toStdString();
    EXPECT_NEAR(ConvertTextToDouble(shown), lmax, 1e-5) << shown.toStdString();
    EXPECT_NEAR(ConvertTextToDouble(w->txtParam[8]->text()), 2 * lmax, 1e-4) << w->txtParam[8]->text().toStdString();
    const auto refused = [&] {
        messages->clear();
        QTest::mouseClick(w->cmdAppledoorn[3], Qt::LeftButton);
        w->WaitForComputation();
        return messages->saw(
            QStringLiteral("The minimum constraint for the Loo value cannot be less than the largest tagged length."));
    };
    EXPECT_FALSE(refused()) << "the default";
    type(w->txtParam[0], SingleToText(lmax));
    EXPECT_FALSE(refused()) << "the largest length";
    type(w->txtParam[0], SingleToText(std::nextafter(lmax, 0.0f)));
    EXPECT_TRUE(refused()) << "below the largest length";
}

TEST_F(GrowthWindowsTest, AppeldoornPrintsNoEstimateWithoutAPositiveKAndSaysWhenTheFitStoppedAtItsCap)
{
    if (!CanReadPdfText())
        GTEST_SKIP() << "pdftotext (poppler-utils) is not installed: the printed report cannot be read";
    SetActiveFilePath(WriteGIN(dir_.path(), QStringLiteral("seasonal"), SeasonalTags()));
    auto* w = open<frmAppledoorn>("GINMenu(3)", "frmAppledoorn");
    ASSERT_NE(w, nullptr);
    const QString loo[3] = {w->txtParam[0]->text(), w->txtParam[4]->text(), w->txtParam[8]->text()};
    struct Case {
        const char* what;
        const char* k[3]; // minimum, start, maximum of K
        int cap;          // the iteration cap, 0 for the usual one
        const char* message;
        bool estimated;   // the report prints the estimates
    } cases[] = {
        {"K held at 0", {"0", "0", "0"}, 0, "K is 0, so relative ages are undefined and no growth curve can be drawn.",
         false},
        {"K held below 0", {"-0.2", "-0.2", "-0.2"}, 0,
         "K is negative, so relative ages are undefined and no growth curve can be drawn.", false},
        {"the fit stopped at its cap", {"0.01", "1", "10"}, 1,
         "The fit stopped after 1000 iterations without meeting its convergence criterion. The growth parameters "
         "were not handed on.",
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // An accepted estimate first, so that a stale one would show.
        for (int i = 0; i < 3; ++i)
            type(w->txtParam[static_cast<std::size_t>(4 * i)], loo[i]);
        type(w->txtParam[1], "0.01"), type(w->txtParam[5], "1"), type(w->txtParam[9], "10");
        QTest::mouseClick(w->cmdAppledoorn[3], Qt::LeftButton);
        w->WaitForComputation();
        ASSERT_FALSE(w->txtAppledoorn[3]->text().isEmpty()) << messages->lastText().toStdString();
        const QString acceptedLoo = w->txtAppledoorn[3]->text();
        CurrentLoo = 123, CurrentK = 123;

        ScopedIterationCap cap(c.cap);
        type(w->txtParam[1], c.k[0]), type(w->txtParam[5], c.k[1]), type(w->txtParam[9], c.k[2]);
        messages->clear();
        QTest::mouseClick(w->cmdAppledoorn[3], Qt::LeftButton);
        w->WaitForComputation();
        ASSERT_TRUE(messages->saw(QString::fromLatin1(c.message))) << messages->lastText().toStdString();
        EXPECT_FALSE(messages->saw(QStringLiteral("Convergence criteria met")));
        EXPECT_EQ(CurrentLoo, 123) << "nothing is handed on";
        EXPECT_EQ(CurrentK, 123);
        EXPECT_EQ(w->txtAppledoorn[3]->text().isEmpty(), !c.estimated);
        EXPECT_EQ(w->txtAppledoorn[15]->text().isEmpty(), !c.estimated);

        const QString text = printedText(w->cmdAppledoorn[0], QStringLiteral("apple"));
        for (const char* name : {"Loo", "K", "C", "WP"}) {
            const QRegularExpression none(QStringLiteral("Estimate of %1:\\s+no estimate").arg(QLatin1String(name)));
            EXPECT_EQ(text.contains(none), !c.estimated) << name << "\n" << text.toStdString();
        }
        if (c.estimated)
            EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("Estimate of Loo:\\s+") +
                                                         QRegularExpression::escape(w->txtAppledoorn[3]->text()))));
        else
            EXPECT_FALSE(text.contains(acceptedLoo)) << "the estimate before";
        EXPECT_TRUE(text.contains(QRegularExpression(
            QStringLiteral("Note:\\s+") + QRegularExpression::escape(QString::fromLatin1(c.message).section(' ', 0, 4)))))
            << text.toStdString();
    }
}

TEST_F(GrowthWindowsTest, LengthAtAgePrintsThatEstimatesAreApproximateWhenTheFitStoppedAtItsCap)
{
    if (!CanReadPdfText())
        GTEST_SKIP() << "pdftotext (poppler-utils) is not installed: the printed report cannot be read";
    SetActiveFilePath(WriteLAA(dir_.path(), QStringLiteral("seven"), CurveRows(7)));
    auto* w = open<frmLAAAnalysis>("LAAMnu", "frmLAAAnalysis");
    ASSERT_NE(w, nullptr);
    const QString warning = QStringLiteral("The fit stopped after 1000 iterations without meeting its convergence "
                                           "criterion. The estimates are approximate.");
    struct Case {
        const char* what;
        int cap;
        bool approximate;
    } cases[] = {{"the fit stopped at its cap", 1, true}, {"the fit converged", 0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScopedIterationCap cap(c.cap);
        messages->clear();
        QTest::mouseClick(w->cmdLAA[1], Qt::LeftButton);
        w->WaitForComputation();
        EXPECT_EQ(messages->saw(warning), c.approximate);
        ASSERT_FALSE(w->txtLAA[18]->text().isEmpty());
        const QString text = printedText(w->cmdLAA[2], QStringLiteral("laa"));
        EXPECT_TRUE(text.contains(QStringLiteral("Computed value ") + w->txtLAA[18]->text())) << text.toStdString();
        EXPECT_EQ(text.contains(QRegularExpression(QStringLiteral("Note:\\s+The fit stopped after 1000 iterations"))),
                  c.approximate)
            << text.toStdString();
        EXPECT_EQ(text.contains(QStringLiteral("approximate")), c.approximate);
    }
}

// A window that fitted one file and is given another, with "..." once the
// fit is shown or by a read while the fit still runs, shows nothing of that
// fit under the other's name: no estimate, s.e., C.V., mark, remark or curve,
// and Print has nothing to print until the file it names is fitted.
TEST_F(GrowthWindowsTest, AFitOfOneFileIsNeitherShownNorPrintedUnderTheNameOfAnotherReadAfterOrWhileItRuns)
{
    struct Controls {
        QLineEdit* name;
        QPushButton *open, *start, *print;
        std::vector<QLineEdit*> results; // estimate of Loo first
        QPlainTextEdit* remark;
        PictureArea* picture;
    };
    const auto laa = [](QWidget* window) {
        auto* w = qobject_cast<frmLAAAnalysis*>(window);
        return Controls{w->txtLAA[0],
                        w->cmdLAA[0],
                        w->cmdLAA[1],
                        w->cmdLAA[2],
                        std::vector<QLineEdit*>(w->txtLAA.begin() + 18, w->txtLAA.end()),
                        w->txtRemarks,
                        w->picLAA};
    };
    const auto apple = [](QWidget* window) {
        auto* w = qobject_cast<frmAppledoorn*>(window);
        return Controls{w->txtAppledoorn[0],
                        w->cmdAppledoorn[2],
                        w->cmdAppledoorn[3],
                        w->cmdAppledoorn[0],
                        std::vector<QLineEdit*>(w->txtAppledoorn.begin() + 3, w->txtAppledoorn.end()),
                        w->txtRemarks,
                        w->picAppledoorn};
    };
    const auto readLAA = [](QWidget* w, const QString& file) { qobject_cast<frmLAAAnalysis*>(w)->LoadLAA(file); };
    const auto readGIN = [](QWidget* w, const QString& file) { qobject_cast<frmAppledoorn*>(w)->Initialize(file); };
    const QString seven = WriteLAA(dir_.path(), QStringLiteral("seven"), CurveRows(7));
    const QString eight = WriteLAA(dir_.path(), QStringLiteral("eight"), CurveRows(8, 60, 0.5));
    const QString six = WriteLAA(dir_.path(), QStringLiteral("six"), CurveRows(6));
    const QString tags = WriteGIN(dir_.path(), QStringLiteral("tags"), GrowthTags());
    const QString later = WriteGIN(dir_.path(), QStringLiteral("later"), GrowthTags(30));
    struct Case {
        const char *menu, *window;
        QString fitted, other;
        bool whileRunning; // read while the fit runs ("..." waits for the fit, so the window reads it itself)
        std::function<Controls(QWidget*)> controls;
        std::function<void(QWidget*, const QString&)> read;
    };
    const Case cases[] = {
        {"LAAMnu", "frmLAAAnalysis", seven, eight, false, laa, readLAA},
        {"LAAMnu", "frmLAAAnalysis", seven, six, false, laa, readLAA}, // a file too short to fit
        {"LAAMnu", "frmLAAAnalysis", seven, eight, true, laa, readLAA},
        {"GINMenu(3)", "frmAppledoorn", tags, later, false, apple, readGIN},
        {"GINMenu(3)", "frmAppledoorn", tags, later, true, apple, readGIN},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 then %2%3")
                         .arg(c.window, QFileInfo(c.other).fileName(), c.whileRunning ? " while it runs" : "")
                         .toStdString());
        SetActiveFilePath(c.fitted);
        auto* w = open<BackgroundFitWindow>(c.menu, c.window);
        ASSERT_NE(w, nullptr);
        const Controls k = c.controls(w);
        messages->clear();
        QTest::mouseClick(k.start, Qt::LeftButton);
        ASSERT_TRUE(w->IsComputing()) << messages->lastText().toStdString();
        if (c.whileRunning) {
            c.read(w, c.other); // before the fit's end reaches the window
            w->WaitForComputation();
        } else {
            w->WaitForComputation();
            ASSERT_FALSE(k.results[0]->text().isEmpty()) << messages->lastText().toStdString();
            ASSERT_FALSE(InkedBox(k.picture->image(), k.picture->image().rect()).isEmpty());
            ASSERT_TRUE(k.print->isEnabled());
            files->queuePath(c.other);
            QTest::mouseClick(k.open, Qt::LeftButton);
        }

        EXPECT_EQ(k.name->text(), c.other);
        for (const QLineEdit* box : k.results)
            EXPECT_TRUE(box->text().isEmpty()) << box->objectName().toStdString() << ": " << box->text().toStdString();
        EXPECT_FALSE(k.remark->toPlainText().contains(QStringLiteral("onvergence")))
            << k.remark->toPlainText().toStdString();
        EXPECT_TRUE(InkedBox(k.picture->image(), k.picture->image().rect()).isEmpty()) << "a curve is left";
        EXPECT_FALSE(k.print->isEnabled());
        ScopedScriptedPrintDialog printer;
        printer->queuePrint(path(QString::fromLatin1(c.window) + ".pdf"));
        QTest::mouseClick(k.print, Qt::LeftButton);
        EXPECT_TRUE(printer->requests().empty());
        EXPECT_FALSE(QFileInfo::exists(path(QString::fromLatin1(c.window) + ".pdf")));
        main->mdiArea()->closeAllSubWindows();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// Alt and a menu's letter opens that menu of the main window whichever
// growth window is active: no tab or button of theirs takes the same letter
// (Fabens' plot tab took Alt+F, the residual tab Alt+E). A tab's own letter
// still picks it.
TEST_F(GrowthWindowsTest, AltWithAMenuLetterOpensTheMenuAndATabLetterPicksTheTab)
{
    SetActiveFilePath(WriteGIN(dir_.path(), QStringLiteral("tags"), GrowthTags()));
    ASSERT_TRUE(ActivateWindow(main.get()));
    const struct {
        const char *action, *name;
        Qt::Key ownTab; // the letter of the tab at index 1
    } windows[] = {{"GINMenu(0)", "frmGulland", Qt::Key_I}, {"GINMenu(1)", "frmMunro", Qt::Key_G},
                   {"GINMenu(2)", "frmFaben", Qt::Key_G}};
    for (const auto& win : windows) {
        SCOPED_TRACE(win.name);
        auto* w = open<GrowthIncrementFrame>(win.action, win.name);
        ASSERT_NE(w, nullptr);
        w->vaTabPro1->setCurrentIndex(0);
        w->vaTabPro1->setFocus();
        QCoreApplication::processEvents();
        for (QAction* menu : main->menuBar()->actions()) {
            const QString caption = menu->text();
            const int amp = caption.indexOf(QLatin1Char('&'));
            if (amp < 0 || amp + 1 >= caption.size())
                continue;
            const auto key = static_cast<Qt::Key>(caption.at(amp + 1).toUpper().unicode());
            QTest::keyClick(QApplication::focusWidget(), key, Qt::AltModifier);
            QCoreApplication::processEvents();
            EXPECT_EQ(main->menuBar()->activeAction(), menu) << caption.toStdString();
            EXPECT_EQ(w->vaTabPro1->currentIndex(), 0) << caption.toStdString();
            // The menu closed again, the focus back in the window.
            if (QWidget* popup = QApplication::activePopupWidget())
                QTest::keyClick(popup, Qt::Key_Escape);
            QTest::keyClick(main->menuBar(), Qt::Key_Escape);
            QCoreApplication::processEvents();
            w->vaTabPro1->setFocus();
            QCoreApplication::processEvents();
        }
        QTest::keyClick(QApplication::focusWidget(), win.ownTab, Qt::AltModifier);
        QCoreApplication::processEvents();
        EXPECT_EQ(w->vaTabPro1->currentIndex(), 1);
    }
}

// Fabens' bar moves from the start of a computation on the worker: a busy
// bar while the Gulland and Holt estimate it starts from is computed (which
// reports no steps), not a bar standing at 0%; the results come as before.
TEST_F(GrowthWindowsTest, FabensBarIsBusyUntilTheIterationReportsItsSteps)
{
    SetActiveFilePath(WriteGIN(dir_.path(), QStringLiteral("long"), GrowthTags(365)));
    const int atOnce = GrowthIncrementFrame::InlineRecordLimit();
    GrowthIncrementFrame::InlineRecordLimit() = 0;
    auto* f = open<frmFaben>("GINMenu(2)", "frmFaben");
    ASSERT_NE(f, nullptr);
    f->WaitForComputation();
    ASSERT_FALSE(f->txt[4]->text().isEmpty()) << messages->lastText().toStdString();
    const QString freeK = f->txt[4]->text();
    tick(f->chkFixed);
    type(f->txt[5], QStringLiteral("75"));
    // The click starts the worker; nothing it reports is shown before the
    // window's event loop runs again.
    QTest::mouseClick(f->button(GrowthIncrementFrame::kCompute), Qt::LeftButton);
    EXPECT_TRUE(f->pbarCompute->isVisible());
    EXPECT_EQ(f->pbarCompute->minimum(), 0);
    EXPECT_EQ(f->pbarCompute->maximum(), 0) << "a bar of steps standing at 0%";
    f->WaitForComputation();
    EXPECT_FALSE(f->pbarCompute->isVisible());
    EXPECT_FALSE(f->txt[4]->text().isEmpty());
    EXPECT_NE(f->txt[4]->text(), freeK);
    GrowthIncrementFrame::InlineRecordLimit() = atOnce;
}

TEST_F(GrowthWindowsTest, LengthAtAgeKeepsItsBoxesTogetherMaximised)
{
    SetActiveFilePath(WriteLAA(dir_.path(), QStringLiteral("seven"), CurveRows(7)));
    auto* w = open<frmLAAAnalysis>("LAAMnu", "frmLAAAnalysis");
    ASSERT_NE(w, nullptr);
    auto* frame = qobject_cast<QMdiSubWindow*>(w->parentWidget());
    ASSERT_NE(frame, nullptr);
    ASSERT_TRUE(ActivateWindow(main.get()));
    // The file's boxes, the two frames of inputs and results, and the remarks.
    const auto boxes = [w] {
        return CoveredIn(*w, {w->txtLAA[0], w->txtLAA[2], w->txtLAA[3], w->txtLAA[17], w->txtLAA[18], w->txtLAA[37],
                              w->txtRemarks});
    };
    const auto between = [w] {
        return w->txtLAA[18]->mapTo(w, QPoint(0, 0)).x() -
               w->txtLAA[17]->mapTo(w, QPoint(w->txtLAA[17]->width(), 0)).x();
    };
    const QRect first = boxes();
    const int firstBetween = between();
    main->resize(std::max(main->width(), 1600), std::max(main->height(), 1200));
    frame->showMaximized();
    SettleWindows();
    ASSERT_GT(w->height(), first.bottom() + 300);
    // Maximised, the boxes cover the height they did, and the frames of
    // inputs and results stand as close together.
    const QRect large = boxes();
    EXPECT_EQ(large.top(), first.top());
    EXPECT_EQ(large.height(), first.height());
    EXPECT_EQ(between(), firstBetween);
}
