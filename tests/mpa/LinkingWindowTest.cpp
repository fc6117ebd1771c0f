// The linking-of-means window driven as a user drives it: links by clicks and
// double clicks on the plotted means, Save Links through both questions and
// dialogs, Redo All, a file that cannot be read, printing.
#include "ActiveFileWindow.h"
#include "DrawnTickLabels.h"
#include "GrowthIncrementRead.h"
#include "LargerWindows.h"
#include "PrintedText.h"
#include "ResultSaveRefusal.h"
#include "TestEnvironment.h"

#include "analyses/mpa/frmLinking.h"
#include "core/FileDialogService.h"
#include "core/MessageService.h"
#include "core/ProgramFolder.h"
#include "core/SettingsStore.h"
#include "datafiles/DataReaders.h"
#include "datafiles/SharedData.h"
#include "graphics/PictureArea.h"
#include "graphics/PrintDialogService.h"
#include "storage/Database.h"

#include <QApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <functional>

namespace {
struct MSDRow {
    int day, month, year;
    double length;
};

QString WriteMSD(const QString& folder, const QString& name, const std::vector<MSDRow>& rows,
                 const QString& remarks = QStringLiteral("survey"), const QString& unit = QStringLiteral("cm"))
{
    const QString path = CopyTemplateTo(QStringLiteral("MSD"), folder, name);
    Database db(path);
    db.execute(QStringLiteral("INSERT INTO MSD (Speciesname, Other_ID, Unit_Of_Measurement, Type_Of_Measurement, "
                              "Remarks) VALUES ('Leiognathus', 'Bay', ?, 'Total length', ?)"),
               {unit, remarks});
    for (const MSDRow& r : rows)
        db.execute(QStringLiteral("INSERT INTO MSD_Measures (DateDay, DateMonth, DateYear, Length, SD, Population) "
                                  "VALUES (?, ?, ?, ?, 1, 100)"),
                   {r.day, r.month, r.year, r.length});
    return path;
}

QByteArray Bytes(const QString& file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Sorted means: 1 = 10 and 2 = 25 on 1 March 2001, 3 = 16 on 1 September
// 2001, 4 = 20 and 5 = 27 on 1 March 2002.
const std::vector<MSDRow> kMeans = {
    {1, 9, 2001, 16}, {1, 3, 2002, 27}, {1, 3, 2001, 25}, {1, 3, 2002, 20}, {1, 3, 2001, 10}};

class LinkingWindowTest : public ActiveFileWindowTest<frmLinking> {
protected:
    QString writeFile() override { return WriteMSD(dir_.path(), QStringLiteral("cohorts"), kMeans); }
    QPoint at(int mean) const
    {
        const LinkPlot& p = w->plot();
        return w->picLinking
            ->toDevice(p.x[static_cast<std::size_t>(mean - 1)], p.y[static_cast<std::size_t>(mean - 1)])
            .toPoint();
    }
    void click(int mean)
    {
        QTest::mouseMove(w->picLinking, at(mean));
        QTest::mouseClick(w->picLinking, Qt::LeftButton, {}, at(mean));
    }
    // A double click reaches the window as a press and release, then the
    // double-click event in place of the second press.
    void doubleClick(int mean)
    {
        click(mean);
        QTest::mouseDClick(w->picLinking, Qt::LeftButton, {}, at(mean));
    }
    void answer(std::initializer_list<MsgResult> answers)
    {
        for (MsgResult a : answers)
            messages->queueAnswer(a);
    }
    // Two series: 10 -> 16 -> 20 and 25 -> 27.
    void linkTwoSeries()
    {
        click(1);
        click(3);
        doubleClick(4);
        click(2);
        doubleClick(5);
    }

    ScopedScriptedResponder messages;
    ScopedScriptedFileDialog files;
};
} // namespace

TEST_F(LinkingWindowTest, ClicksAndDoubleClicksLinkSeries)
{
    EXPECT_EQ(w->txtLink[0]->text(), file);
    EXPECT_EQ(w->txtLink[1]->text(), "Leiognathus");
    ASSERT_EQ(w->plot().x.size(), 5u);
    EXPECT_EQ(w->plot().top, 28);

    // Hovering finds the mean; off the means nothing is under the cursor.
    QTest::mouseMove(w->picLinking, at(3));
    EXPECT_EQ(w->PointUnderCursor(), 3);
    QTest::mouseMove(w->picLinking, w->picLinking->toDevice(95, 10).toPoint());
    EXPECT_EQ(w->PointUnderCursor(), 0);

    click(1);
    click(2); // same sample
    EXPECT_TRUE(messages->saw("Linking of means to earlier or equal dates is not allowed."));
    EXPECT_EQ(messages->messages().back().title, "Invalid Action...");
    click(3);
    doubleClick(4);
    EXPECT_EQ(w->session().linkFrom(), 0);
    click(2);
    doubleClick(5);
    const LinkTable& links = w->session().links();
    ASSERT_EQ(links.size(), 3u);
    EXPECT_EQ(links[0][3], "10");
    EXPECT_EQ(links[0][7], "16");
    EXPECT_EQ(links[1][7], "20");
    EXPECT_EQ(links[2][3], "25");
    const SeriesTable& series = w->session().series();
    ASSERT_EQ(series.size(), 5u);
    const char* numbers[5] = {"1", "1", "1", "2", "2"};
    for (std::size_t i = 0; i < 5; ++i)
        EXPECT_EQ(series[i][6], numbers[i]);

    // Redo All starts again from the window's own copy, even when the shared
    // model now holds another file.
    const QString other = WriteMSD(dir_.path(), QStringLiteral("other"), {{1, 1, 1999, 3}});
    ReadMSD(other);
    QTest::mouseClick(w->cmdLinking[frmLinking::kRedoAll], Qt::LeftButton);
    EXPECT_TRUE(w->session().links().empty());
    EXPECT_TRUE(w->session().series().empty());
    EXPECT_EQ(w->plot().x.size(), 5u);
    click(4);
    EXPECT_EQ(w->session().currentSeries(), 1);
}

TEST_F(LinkingWindowTest, SaveLinksWritesBothFilesWithTheirFinalNames)
{
    linkTwoSeries();
    const GrowthFromLinks growth = ComputeGrowthFromLinks(w->session().links());
    ASSERT_TRUE(growth.valid());

    // An earlier links.GIN is replaced only after the user agrees.
    const QString gin = path("links.GIN");
    QFile(gin).open(QIODevice::WriteOnly);
    files->queuePath(path("links.txt"));
    files->queuePath(path("ages"));
    answer({MsgResult::Yes, MsgResult::Yes, MsgResult::OK, MsgResult::Yes, MsgResult::OK});
    QTest::mouseClick(w->cmdLinking[frmLinking::kSaveLinks], Qt::LeftButton);
    EXPECT_TRUE(messages->saw("already exists"));
    EXPECT_TRUE(messages->saw("The growth increment file " + gin + " was successfully created."));
    EXPECT_TRUE(messages->saw("The length-at-(relative)age file " + path("ages.laa") + " was successfully created."));
    EXPECT_FALSE(QFileInfo::exists(path("ages.LAA"))) << "one file, with the extension as the dialog gave it";
    ASSERT_EQ(files->requests().size(), 2u);
    EXPECT_EQ(files->requests()[0].initialPath, path("cohorts.GIN"));
    EXPECT_FALSE(QFileInfo::exists(path("links.txt")));

    ReadAndCommitGIN(gin);
    ASSERT_FALSE(ReadError);
    ASSERT_EQ(ActiveDataHeader.NumSamples, 3);
    EXPECT_EQ(ActiveDataHeader.Remarks, "survey; Generated from linking of means");
    // The means measured total length: so do the increments and the ages.
    EXPECT_EQ(ActiveDataHeader.MeasurementType, "Total length");
    const float firstLink[8] = {1, 3, 2001, 10, 1, 9, 2001, 16};
    for (int k = 1; k <= 8; ++k)
        EXPECT_FLOAT_EQ(GINTable(k, 1), firstLink[k - 1]);
    EXPECT_FLOAT_EQ(GINTable(4, 3), 25);
    EXPECT_FLOAT_EQ(GINTable(8, 3), 27);

    Database db(path("ages.laa"), Database::Mode::ReadOnly);
    const auto rows = db.rows(QStringLiteral("SELECT Age, Length, WF FROM LAA_Measures ORDER BY rowid"));
    ASSERT_EQ(rows.size(), 5u);
    const double age1 = -std::log(1 - 10 / growth.Loo) / growth.K;
    const double age2 = -std::log(1 - 25 / growth.Loo) / growth.K;
    const double ages[5] = {age1, age1 + 184.0 / 365, age1 + 1, age2, age2 + 1};
    const float lengths[5] = {10, 16, 20, 25, 27};
    for (std::size_t i = 0; i < 5; ++i) {
        EXPECT_NEAR(rows[i][0].toDouble(), ages[i], 1e-4) << i;
        EXPECT_FLOAT_EQ(rows[i][1].toFloat(), lengths[i]);
        EXPECT_FLOAT_EQ(rows[i][2].toFloat(), 1.0f);
    }
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT Unit_Of_Age_Measurement FROM LAA")).toString(), "years");
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT Type_Of_Measurement FROM LAA")).toString(), "Total length");
}

// Both files Save Links writes carry the remarks of the means file and a
// note that they come from linking; a means file without remarks gives the
// note alone.
TEST_F(LinkingWindowTest, TheLinkedFilesRemarksAreTheMeansFilesFollowedByTheNote)
{
    struct Case {
        const char* name;
        const char* remarks;
        const char* written;
    };
    for (const Case& c : {Case{"remarked", "survey", "survey; Generated from linking of means"},
                          Case{"bare", "", "Generated from linking of means"}}) {
        SCOPED_TRACE(c.name);
        const QString means = WriteMSD(dir_.path(), QString::fromLatin1(c.name), kMeans, QString::fromLatin1(c.remarks));
        files->queuePath(means);
        QTest::mouseClick(w->cmdLinking[frmLinking::kOpen], Qt::LeftButton);
        ASSERT_EQ(w->txtLink[0]->text(), means);
        linkTwoSeries();
        const QString gin = path(QStringLiteral("%1.gin").arg(c.name));
        const QString laa = path(QStringLiteral("%1.laa").arg(c.name));
        files->queuePath(gin);
        files->queuePath(laa);
        messages->clear();
        answer({MsgResult::Yes, MsgResult::OK, MsgResult::Yes, MsgResult::OK});
        QTest::mouseClick(w->cmdLinking[frmLinking::kSaveLinks], Qt::LeftButton);
        ASSERT_TRUE(messages->saw("The length-at-(relative)age file " + laa + " was successfully created."))
            << messages->lastText().toStdString();
        EXPECT_EQ(Database(gin, Database::Mode::ReadOnly).scalar(QStringLiteral("SELECT Remarks FROM GIN")).toString(),
                  c.written);
        EXPECT_EQ(Database(laa, Database::Mode::ReadOnly).scalar(QStringLiteral("SELECT Remarks FROM LAA")).toString(),
                  c.written);
    }
}

TEST_F(LinkingWindowTest, RefusalsWarningsAndFailedSavesSaySo)
{
    // Nothing linked: nothing to save, no dialog.
    QTest::mouseClick(w->cmdLinking[frmLinking::kSaveLinks], Qt::LeftButton);
    EXPECT_TRUE(messages->saw("There are no links to save"));
    EXPECT_TRUE(files->requests().empty());

    // One link: the warning; No saves nothing.
    click(1);
    doubleClick(3);
    messages->clear();
    answer({MsgResult::No, MsgResult::OK});
    QTest::mouseClick(w->cmdLinking[frmLinking::kSaveLinks], Qt::LeftButton);
    ASSERT_EQ(messages->messages().size(), 2u);
    EXPECT_EQ(messages->messages()[0].title, "Warning!");
    EXPECT_EQ(messages->messages()[1].text, "Links not saved!");
    EXPECT_TRUE(files->requests().empty());

    // Yes: the increments are still written; no age, so no length-at-age file.
    messages->clear();
    files->queuePath(path("one.gin"));
    answer({MsgResult::Yes, MsgResult::Yes, MsgResult::OK, MsgResult::Yes, MsgResult::OK});
    QTest::mouseClick(w->cmdLinking[frmLinking::kSaveLinks], Qt::LeftButton);
    EXPECT_TRUE(messages->saw(path("one.gin") + " was successfully created."));
    EXPECT_TRUE(messages->saw("no length-at-(relative)age file was written"));
    EXPECT_EQ(files->requests().size(), 1u);

    // A save that cannot be written says so and keeps the earlier file.
    const QByteArray before = Bytes(path("one.gin"));
    SetProgramFolder(path("no-templates"));
    messages->clear();
    files->queuePath(path("one.gin"));
    answer({MsgResult::Yes, MsgResult::Yes, MsgResult::OK});
    QTest::mouseClick(w->cmdLinking[frmLinking::kSaveLinks], Qt::LeftButton);
    EXPECT_TRUE(messages->saw("could not be written"));
    EXPECT_FALSE(messages->saw("successfully"));
    EXPECT_EQ(Bytes(path("one.gin")), before);
    // A cancelled dialog stays silent and skips the second question.
    SetProgramFolder(programFolder_);
    messages->clear();
    answer({MsgResult::Yes, MsgResult::Yes});
    QTest::mouseClick(w->cmdLinking[frmLinking::kSaveLinks], Qt::LeftButton);
    EXPECT_EQ(messages->messages().size(), 2u);

    // A file that cannot be read: the reader's message, the window keeps its file.
    const QString broken = path("broken.msd");
    QFile f(broken);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("not a database");
    f.close();
    messages->clear();
    files->queuePath(broken);
    QTest::mouseClick(w->cmdLinking[frmLinking::kOpen], Qt::LeftButton);
    EXPECT_EQ(messages->lastText(), CorruptedFileMessage(broken));
    EXPECT_EQ(w->txtLink[0]->text(), file);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->session().links().size(), 1u);
    // So is a file without means.
    const QString empty = WriteMSD(dir_.path(), QStringLiteral("empty"), {});
    messages->clear();
    files->queuePath(empty);
    QTest::mouseClick(w->cmdLinking[frmLinking::kOpen], Qt::LeftButton);
    EXPECT_FALSE(messages->messages().empty());
    EXPECT_EQ(w->txtLink[0]->text(), file);
}

TEST_F(LinkingWindowTest, PrintsToPdfAndSavesABitmap)
{
    linkTwoSeries();
    ScopedScriptedPrintDialog printer;
    printer->queuePrint(path("links.pdf"));
    QTest::mouseClick(w->cmdLinking[frmLinking::kPrint], Qt::LeftButton);
    EXPECT_GT(QFileInfo(path("links.pdf")).size(), 0);
    printer->queueSaveAsBitmap();
    files->queuePath(path("links.bmp"));
    QTest::mouseClick(w->cmdLinking[frmLinking::kPrint], Qt::LeftButton);
    EXPECT_GT(QFileInfo(path("links.bmp")).size(), 0);
}

// The printout can be checked from the page: the file, the window's title,
// the links drawn, each with its days and growth rate, and Loo and K of
// Gulland and Holt's regression of rate on mean length, worked here by the
// least-squares formulas; with one link it says there is no estimate.
TEST_F(LinkingWindowTest, ThePrintoutNamesTheLinksAndTheGrowthTheyGive)
{
    if (!CanReadPdfText())
        GTEST_SKIP() << "pdftotext (poppler-utils) is not installed: the printed report cannot be read back";
    struct Link {
        QDate from, to;
        double L1, L2;
    };
    const std::vector<Link> drawn = {{QDate(2001, 3, 1), QDate(2001, 9, 1), 10, 16},
                                     {QDate(2001, 9, 1), QDate(2002, 3, 1), 16, 20},
                                     {QDate(2001, 3, 1), QDate(2002, 3, 1), 25, 27}};
    struct Case {
        const char* name;
        std::function<void()> link;
        std::size_t links;
    };
    const Case cases[] = {{"two series", [this] { linkTwoSeries(); }, 3},
                          {"one link", [this] { click(1); doubleClick(3); }, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTest::mouseClick(w->cmdLinking[frmLinking::kRedoAll], Qt::LeftButton);
        c.link();
        ASSERT_EQ(w->session().links().size(), c.links);
        const QString text = PrintedText(w->cmdLinking[frmLinking::kPrint],
                                         path(QString::fromLatin1(c.name) + QStringLiteral(".pdf")))
                                 .simplified();
        QStringList expected{QStringLiteral("Linking of Means"), QStringLiteral("Filename: ") + file,
                             QStringLiteral("Species name: Leiognathus"), QStringLiteral("Number of points: 5"),
                             QStringLiteral("Unit of Measurement: cm"),
                             QStringLiteral("Links: %1").arg(c.links),
                             QStringLiteral("From (d/m/y) Length (cm) To (d/m/y) Length (cm) Days Rate (cm/yr.) "
                                            "Mean (cm)")};
        double sx = 0, sy = 0, sxx = 0, sxy = 0;
        for (std::size_t i = 0; i < c.links; ++i) {
            const Link& k = drawn[i];
            const qint64 days = k.from.daysTo(k.to);
            const double rate = (k.L2 - k.L1) / (days / 365.0), mean = (k.L1 + k.L2) / 2;
            sx += mean;
            sy += rate;
            sxx += mean * mean;
            sxy += mean * rate;
            expected << k.from.toString(QStringLiteral("d/M/yyyy")) + QLatin1Char(' ') + QString::number(k.L1, 'f', 2) +
                            QLatin1Char(' ') + k.to.toString(QStringLiteral("d/M/yyyy")) + QLatin1Char(' ') +
                            QString::number(k.L2, 'f', 2) + QLatin1Char(' ') + QString::number(days) +
                            QLatin1Char(' ') + QString::number(rate, 'f', 2) + QLatin1Char(' ') +
                            QString::number(mean, 'f', 2);
        }
        for (const QString& line : expected)
            EXPECT_TRUE(text.contains(line)) << line.toStdString() << "\n" << text.toStdString();
        if (c.links < 2) {
            EXPECT_TRUE(text.contains(QStringLiteral("Growth parameters: no estimate"))) << text.toStdString();
            EXPECT_FALSE(text.contains(QStringLiteral("Loo ("))) << text.toStdString();
            continue;
        }
        const double n = static_cast<double>(c.links);
        const double b = (sxy - sx * sy / n) / (sxx - sx * sx / n), a = (sy - b * sx) / n;
        const QRegularExpressionMatch loo = QRegularExpression(QStringLiteral("Loo \\(cm\\): (\\S+)")).match(text);
        const QRegularExpressionMatch k = QRegularExpression(QStringLiteral("K \\(/yr\\.\\): (\\S+)")).match(text);
        ASSERT_TRUE(loo.hasMatch() && k.hasMatch()) << text.toStdString();
        EXPECT_NEAR(loo.captured(1).toDouble(), -a / b, 0.006);
        EXPECT_NEAR(k.captured(1).toDouble(), -b, 0.0006);
    }
}

// The printed links show each length as the means editor shows the mean,
// trailing zeros kept: two decimals in millimetres (1.00, not 1), three for
// larvae in centimetres (0.100), five for them in metres.
TEST_F(LinkingWindowTest, ThePrintedLinksShowTheLengthsWithTheMeansDigits)
{
    if (!CanReadPdfText())
        GTEST_SKIP() << "pdftotext (poppler-utils) is not installed: the printed report cannot be read back";
    const struct {
        const char* unit;
        double scale; // of kMeans
        int decimals;
    } cases[] = {{"mm", 0.1, 2}, {"cm", 0.01, 3}, {"m", 0.0001, 5}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.unit);
        std::vector<MSDRow> rows = kMeans;
        for (MSDRow& r : rows)
            r.length *= c.scale;
        w->Initialize(WriteMSD(dir_.path(), QStringLiteral("larvae_") + QString::fromLatin1(c.unit), rows,
                               QStringLiteral("survey"), QString::fromLatin1(c.unit)));
        linkTwoSeries();
        const QString text =
            PrintedText(w->cmdLinking[frmLinking::kPrint], path(QStringLiteral("%1.pdf").arg(c.unit))).simplified();
        const auto length = [&c](double of) {
            return QString::number(static_cast<double>(static_cast<float>(of * c.scale)), 'f', c.decimals);
        };
        for (const QString& link : {"1/3/2001 " + length(10) + " 1/9/2001 " + length(16),
                                    "1/9/2001 " + length(16) + " 1/3/2002 " + length(20),
                                    "1/3/2001 " + length(25) + " 1/3/2002 " + length(27)})
            EXPECT_TRUE(text.contains(link)) << link.toStdString() << "\n" << text.toStdString();
    }
}

TEST_F(LinkingWindowTest, MeansWithoutARelativeAgeAreLeftOutAndCounted)
{
    // A shrinking series above Loo: 50 -> 49 has no age; 10 -> 18 -> 24 has.
    const QString other = WriteMSD(dir_.path(), QStringLiteral("shrinking"),
                                   {{1, 1, 2001, 10}, {1, 1, 2001, 50}, {1, 1, 2002, 18}, {1, 1, 2002, 49},
                                    {1, 1, 2003, 24}});
    files->queuePath(other);
    QTest::mouseClick(w->cmdLinking[frmLinking::kOpen], Qt::LeftButton);
    ASSERT_EQ(w->txtLink[0]->text(), other);
    // The means turn from yellow to black when linked.
    const auto colour = [this](int mean) { return w->picLinking->image().pixelColor(at(mean)); };
    EXPECT_EQ(colour(1), QColor(Qt::yellow));
    click(1);
    EXPECT_EQ(colour(1), QColor(Qt::black));
    click(3);
    doubleClick(5);
    click(2);
    doubleClick(4);
    const GrowthFromLinks growth = ComputeGrowthFromLinks(w->session().links());
    ASSERT_TRUE(growth.valid());
    ASSERT_LT(growth.Loo, 49.0);

    files->queuePath(path("ages.laa"));
    answer({MsgResult::No, MsgResult::Yes, MsgResult::OK, MsgResult::OK});
    QTest::mouseClick(w->cmdLinking[frmLinking::kSaveLinks], Qt::LeftButton);
    EXPECT_TRUE(messages->saw("was successfully created."));
    EXPECT_TRUE(messages->saw("2 linked mean(s) without a relative age"));
    Database db(path("ages.laa"), Database::Mode::ReadOnly);
    const auto rows = db.rows(QStringLiteral("SELECT Age, Length FROM LAA_Measures ORDER BY rowid"));
    ASSERT_EQ(rows.size(), 3u);
    for (const auto& r : rows)
        EXPECT_GT(r[0].toDouble(), 0.0);
    EXPECT_FLOAT_EQ(rows[2][1].toFloat(), 24.0f);
}

TEST_F(LinkingWindowTest, LinksOfAFileChangedSinceItWasReadAreNotSaved)
{
    linkTwoSeries();
    ASSERT_TRUE(ComputeGrowthFromLinks(w->session().links()).valid());

    // Another program moves the mean of 1 September 2001.
    ChangeFileWithSql(file, QStringLiteral("UPDATE MSD_Measures SET Length = 17 WHERE DateMonth = 9"));
    messages->clear();
    QTest::mouseClick(w->cmdLinking[frmLinking::kSaveLinks], Qt::LeftButton);
    EXPECT_TRUE(OnlySaveRefusedFor(*messages, file)) << "neither file is offered";
    EXPECT_TRUE(files->requests().empty());
    EXPECT_TRUE(QDir(dir_.path()).entryList({QStringLiteral("*.GIN"), QStringLiteral("*.LAA")}, QDir::Files).isEmpty());
}

// The same means in millimetres, centimetres and metres, and larvae below
// 1 cm: the means in metres and the larvae in centimetres stand where the
// millimetre file's stand (means of whole centimetres keep the axis of whole
// centimetres), every axis has a few ticks, and the length title stays clear
// of the tick labels, however wide their digits (0.250 in metres), in the
// window and at the smallest size of its picture.
TEST_F(LinkingWindowTest, TheSameMeansInEveryUnitStandAsInMillimetresWithTheTitleClearOfTheLabels)
{
    const struct {
        const char* unit;
        double perMm;
        double scaleMm; // the means are kMeans times this, in millimetres
        bool asMm;      // taken as the same means in millimetres
    } cases[] = {{"mm", 1, 10, true},
                 {"cm", 0.1, 10, false},
                 {"m", 0.001, 10, true},
                 {"mm", 1, 0.35, true},
                 {"cm", 0.1, 0.35, true}};
    std::vector<float> inMm;
    for (std::size_t k = 0; k < std::size(cases); ++k) {
        const auto& c = cases[k];
        SCOPED_TRACE(testing::Message() << c.unit << ", means up to " << 27 * c.scaleMm << " mm");
        std::vector<MSDRow> rows = kMeans;
        for (MSDRow& r : rows)
            r.length *= c.scaleMm * c.perMm;
        w->Initialize(WriteMSD(dir_.path(), QStringLiteral("means%1").arg(k), rows, QStringLiteral("survey"),
                               QString::fromLatin1(c.unit)));
        const LinkPlot& plot = w->plot();
        ASSERT_EQ(plot.y.size(), 5u);
        if (c.perMm == 1)
            inMm = plot.y;
        for (std::size_t i = 0; c.asMm && i < plot.y.size(); ++i)
            EXPECT_NEAR(plot.y[i], inMm[i], 1e-4) << i;
        const std::size_t ticks = LinkAxisTicks(plot).size();
        EXPECT_GE(ticks, 4u);
        EXPECT_LE(ticks, 40u);
        for (const QSize size : {w->picLinking->size(), w->picLinking->minimumSize()}) {
            w->picLinking->resize(size);
            const auto title = InkedColumnsOf(*w->picLinking, TextStartingWith(QStringLiteral("Length (")));
            const auto labels = InkedColumnsOf(*w->picLinking, TickLabelLeftOf(w->lengthAxisX()));
            ASSERT_TRUE(title && labels);
            EXPECT_GT(title->first, 0) << "the title is cut off at " << size.width();
            EXPECT_LT(title->second + 1, labels->first) << "the title runs into the labels at " << size.width();
        }
    }
}

// Means of fish up to 500 and up to 8000 mm, in millimetres, centimetres and
// metres, at the window's size as opened and at its picture's smallest: the
// length labels shown stand apart, each on its tick (33 ticks for 8000 mm,
// which every label overlapped before), naming a length a round step from
// the last; the length title is whole, clear of the picture's edge and of
// the labels (0.450 in metres left "Lengtn (m)" of it).
TEST_F(LinkingWindowTest, LengthLabelsNeverOverlapAndTheTitleIsWholeInEveryUnit)
{
    const struct {
        const char* unit;
        double perMm;
    } units[] = {{"mm", 1}, {"cm", 0.1}, {"m", 0.001}};
    int k = 0;
    for (const auto& u : units)
        for (const double topMm : {500.0, 2000.0, 8000.0}) {
            SCOPED_TRACE(testing::Message() << "means up to " << topMm << " mm in " << u.unit);
            std::vector<MSDRow> rows = kMeans;
            for (MSDRow& r : rows)
                r.length *= topMm / 27.5 * u.perMm;
            w->Initialize(WriteMSD(dir_.path(), QStringLiteral("tops%1").arg(k++), rows, QStringLiteral("survey"),
                                   QString::fromLatin1(u.unit)));
            for (const QSize size : {w->picLinking->size(), w->picLinking->minimumSize()}) {
                SCOPED_TRACE(testing::Message() << size.width() << " x " << size.height());
                w->picLinking->resize(size);
                const float axis = w->lengthAxisX();
                ExpectTickLabelsLeftApart(*w->picLinking, axis);
                std::vector<DrawnTickLabel> steps = TickLabelsLeft(*w->picLinking, axis);
                const double top = w->plot().unit.fromUnits(w->plot().top);
                steps.erase(std::remove_if(steps.begin(), steps.end(),
                                           [&](const DrawnTickLabel& l) {
                                               return std::fabs(ConvertTextToDouble(l.text) - top) < 1e-9;
                                           }),
                            steps.end());
                ExpectLabelsNameRoundTicks(steps, [&](double v) { return w->plot().Y(static_cast<float>(v)); });
                const auto title = InkedColumnsOf(*w->picLinking, TextStartingWith(QStringLiteral("Length (")));
                const auto labels = InkedColumnsOf(*w->picLinking, TickLabelLeftOf(axis));
                ASSERT_TRUE(title && labels);
                EXPECT_GT(title->first, 0) << "the title is cut off";
                EXPECT_LT(title->second + 1, labels->first) << "the title runs into the labels";
            }
        }
}
