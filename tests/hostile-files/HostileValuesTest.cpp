// Files whose values lie beyond what the program writes (a probability of
// 1e30, a length of 1e35), or that lack the header record their editors
// require, given to the windows that read them as a user gives them: the
// selection-ogive surface window's Load, the correction of samples by a
// probabilities file, the length-at-age analysis and the Gulland and Holt
// plot. Each is refused with a message that names the file and its fault, and
// the window keeps what it held; a file of classes finer than a hundredth
// (lengths kept in metres) is taken, and its retention lengths, surface and
// corrected frequencies are those computed here from the file's values. No
// writer of these files writes a value their readers refuse.
#include "HostileFilesFixture.h"
#include "MainWindowFixture.h"
#include "UserGestures.h"

#include "analyses/growth_tagging/GrowthIncrementFrame.h"
#include "analyses/growth_tagging/frmGulland.h"
#include "analyses/growth_tagging/frmLAAAnalysis.h"
#include "analyses/ypr/YRSurfaces.h"
#include "analyses/ypr/frmYRSelection.h"
#include "common/NumericInput.h"
#include "common/SpreadGrid.h"
#include "core/FileDialogService.h"
#include "core/MessageService.h"
#include "core/SettingsStore.h"
#include "datafiles/DataReaders.h"
#include "datafiles/GINWriter.h"
#include "datafiles/LAAWriter.h"
#include "datafiles/PRBWriter.h"
#include "datafiles/SharedData.h"
#include "graphics/Surface3D.h"
#include "shell/frmMain.h"
#include "storage/Database.h"
#include "tools/manipulation/frmCorrect.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QMdiArea>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <functional>
#include <memory>
#include <vector>

namespace {

// 60 classes of 0.001 (a file of lengths in metres) under a logistic ogive
// around class 30.5: length and probability of class k, from 1.
constexpr int kFineClasses = 60;
double FineLength(int k)
{
    return 0.001 * k;
}
double FineProbability(int k)
{
    return 1.0 / (1.0 + std::exp(-(k - 30.5) / 4.0));
}

// A copy of the template of the type with the statements run on it.
QString Made(const QString& folder, const char* type, const QString& name, const QStringList& sql)
{
    const QString file = CopyTemplateTo(QString::fromLatin1(type), folder, name);
    Alter(file, sql);
    return file;
}

const QString kPRBHeader = QStringLiteral("INSERT INTO \"PRB\" VALUES ('Sardinella', 'Trawl', 'cm', '')");
const QString kPRBHeaderInMetres = QStringLiteral("INSERT INTO \"PRB\" VALUES ('Sardinella', 'Trawl', 'm', '')");
const QString kLAAHeader = QStringLiteral(
    "INSERT INTO \"LAA\" (\"Speciesname\", \"Other_ID\", \"Unit_Of_Length_Measurement\", \"Unit_Of_Age_Measurement\") "
    "VALUES ('Sardinella', 'Coast', 'cm', 'years')");
const QString kGINHeader = QStringLiteral("INSERT INTO \"GIN\" VALUES ('Lutjanus', 'Reef', 'cm', 'TL', '')");

// Nine fish on Loo 80 and K 0.35, one of them (record 4, age 6) given the length stored.
QString LengthAtAgeRows(const char* fourth = nullptr)
{
    QStringList rows;
    for (int age = 1; age <= 9; ++age)
        rows << QStringLiteral("(%1, %2, 1)")
                    .arg(age)
                    .arg(age == 4 && fourth ? QString::fromLatin1(fourth)
                                            : QString::number(80 * (1 - std::exp(-0.35 * age)), 'g', 9));
    return QStringLiteral("INSERT INTO \"LAA_Measures\" (\"Age\", \"Length\", \"WF\") VALUES ") + rows.join(", ");
}

// Eight tagged fish growing towards Loo 60; record 2 recaptured at the length stored.
QString IncrementRows(const char* second = nullptr)
{
    QStringList rows;
    const double tagged[] = {12, 20, 25, 33, 40, 44, 50, 18};
    for (int i = 0; i < 8; ++i) {
        const double recaptured = 60 - (60 - tagged[i]) * std::exp(-0.8 * 0.5);
        rows << QStringLiteral("(1, %1, 2000, %2, 1, %3, 2001, %4)")
                    .arg(1 + i)
                    .arg(tagged[i])
                    .arg(1 + i)
                    .arg(i == 1 && second ? QString::fromLatin1(second) : QString::number(recaptured, 'g', 9));
    }
    return QStringLiteral("INSERT INTO \"GIN_Measures\" VALUES ") + rows.join(", ");
}

QString FineClassRows()
{
    QStringList rows;
    for (int k = 1; k <= kFineClasses; ++k)
        rows << QStringLiteral("(%1, %2)").arg(FineLength(k), 0, 'g', 17).arg(FineProbability(k), 0, 'g', 17);
    return QStringLiteral("INSERT INTO \"PRB_Measures\" VALUES ") + rows.join(", ");
}

// The message of a file refused for its fault.
QString Refusal(const QString& file, const QString& fault)
{
    return "The file " + QDir::toNativeSeparators(file) + " cannot be read: " + fault + '.';
}

class HostileValuesTest : public MainWindowFixture {
protected:
    static void click(QAbstractButton* button)
    {
        QTest::mouseClick(button, Qt::LeftButton);
        QCoreApplication::processEvents();
    }
    // Typed over, then left with Tab.
    static void type(QLineEdit* box, const QString& text)
    {
        TypeOver(box, text);
        QTest::keyClick(box, Qt::Key_Tab);
        QCoreApplication::processEvents();
    }
    // The probabilities file loaded by "Load Selection File".
    void loadSelection(frmYRSelection& w, const QString& file)
    {
        files->queuePath(file);
        click(w.cmdSelection);
        w.WaitForLoad();
    }

    ScopedScriptedFileDialog files;
};

} // namespace

TEST_F(HostileValuesTest, EachWindowRefusesByNameWhatTheEditorsRefuse)
{
    const QString folder = dir_.path();
    const QString lfq = WriteLfq(folder, QStringLiteral("samples"));
    const QString goodLAA = Made(folder, "LAA", "nine", {kLAAHeader, LengthAtAgeRows()});
    const QString goodGIN = Made(folder, "GIN", "tags", {kGINHeader, IncrementRows()});
    struct Case {
        const char* name;
        QString file;
        QString fault; // the clause after "cannot be read: "
    };
    const QString probabilities =
        QStringLiteral("INSERT INTO \"PRB_Measures\" VALUES (10, 0.1), (12, 0.3), (14, 1e30), "
                       "(16, 0.8), (18, 0.9)");
    const Case prb[] = {
        {"a probability of 1e30", Made(folder, "PRB", "huge", {kPRBHeader, probabilities}),
         "in record 3 the field Probability holds 1e+30, outside the range 0 to 1e+15"},
        {"a negative probability",
         Made(folder, "PRB", "negative",
              {kPRBHeader, "INSERT INTO \"PRB_Measures\" VALUES "
                           "(10, 0.1), (12, -0.3), (14, 0.6)"}),
         "in record 2 the field Probability holds -0.3, outside the range 0 to 1e+15"},
        {"a length of 1e35",
         Made(folder, "PRB", "long", {kPRBHeader, "INSERT INTO \"PRB_Measures\" VALUES (1e35, 0.5)"}),
         "in record 1 the field Length holds 1e+35, outside the range 0 to 1e+08"},
        {"probabilities without their header record", Made(folder, "PRB", "headless", {probabilities}),
         "it has no header record"},
    };
    const Case laa[] = {
        {"a length of 1e35", Made(folder, "LAA", "huge", {kLAAHeader, LengthAtAgeRows("1e35")}),
         "in record 4 the field Length holds 1e+35, outside the range 0 to 1e+08"},
        {"a weighting factor of 5000",
         Made(folder, "LAA", "heavy",
              {kLAAHeader, LengthAtAgeRows(),
               "UPDATE \"LAA_Measures\" "
               "SET \"WF\" = 5000 WHERE \"Age\" = 2"}),
         "in record 2 the field WF holds 5000, outside the range 0 to 999"},
        {"lengths at age without their header record", Made(folder, "LAA", "headless", {LengthAtAgeRows()}),
         "it has no header record"},
    };
    const Case gin[] = {
        {"a length at recapture of 1e35", Made(folder, "GIN", "huge", {kGINHeader, IncrementRows("1e35")}),
         "in record 2 the field Length2 holds 1e+35, outside the range 0 to 1e+08"},
        {"a length at tagging below 0",
         Made(folder, "GIN", "negative",
              {kGINHeader, IncrementRows(),
               "UPDATE \"GIN_Measures\" SET \"Length1\" "
               "= -40 WHERE \"Month1\" = 3"}),
         "in record 3 the field Length1 holds -40, outside the range 0 to 1e+08"},
        {"increments without their header record", Made(folder, "GIN", "headless", {IncrementRows()}),
         "it has no header record"},
    };

    // Each refusal is the one message the window shows, titled "Invalid Data",
    // and the file is left as it was.
    const auto expectRefused = [&](const Case& c) {
        ASSERT_EQ(messages->messages().size(), 1u) << messages->lastText().toStdString();
        EXPECT_EQ(messages->lastText(), Refusal(c.file, c.fault));
        EXPECT_EQ(messages->messages()[0].title, "Invalid Data");
    };

    // The selection-ogive surface window: its grid and boxes keep what they held.
    auto* selection = open<frmYRSelection>("mnuYR(1)", "frmYRSelection");
    ASSERT_NE(selection, nullptr);
    for (const Case& c : prb) {
        SCOPED_TRACE(std::string("Y/R selection, ") + c.name);
        messages->clear();
        loadSelection(*selection, c.file);
        expectRefused(c);
        EXPECT_EQ(selection->spdYR->MaxRows(), frmYRSelection::kDesignRows);
        EXPECT_TRUE(selection->l50Text().isEmpty());
        EXPECT_FALSE(selection->chtYRKnife->isVisible());
    }
    main->mdiArea()->closeActiveSubWindow();

    // Correct: the probabilities file refused after the source was read, nothing written.
    SetActiveFilePath(lfq);
    auto* correct = open<frmCorrect>("SMMenu(1)", "frmCorrect");
    ASSERT_NE(correct, nullptr);
    int k = 0;
    for (const Case& c : prb) {
        SCOPED_TRACE(std::string("Correct, ") + c.name);
        const QString out = path(QStringLiteral("corrected%1.LFQ").arg(++k));
        type(correct->txtCorrect[1], c.file);
        type(correct->txtCorrect[6], out);
        messages->clear();
        click(correct->cmdCorrect[frmCorrect::kProceed]);
        expectRefused(c);
        EXPECT_FALSE(QFileInfo::exists(out));
    }
    main->mdiArea()->closeActiveSubWindow();

    // The length-at-age analysis, holding a file it took: "..." with each
    // refused file leaves it with that file, ready to fit it.
    SetActiveFilePath(goodLAA);
    auto* ages = open<frmLAAAnalysis>("LAAMnu", "frmLAAAnalysis");
    ASSERT_NE(ages, nullptr);
    ASSERT_EQ(ages->txtLAA[0]->text(), goodLAA);
    const QString looStart = ages->txtLAA[8]->text();
    for (const Case& c : laa) {
        SCOPED_TRACE(std::string("length at age, ") + c.name);
        messages->clear();
        files->queuePath(c.file);
        click(ages->cmdLAA[0]);
        expectRefused(c);
        EXPECT_EQ(ages->txtLAA[0]->text(), goodLAA);
        EXPECT_EQ(ages->txtLAA[8]->text(), looStart);
        EXPECT_TRUE(ages->cmdLAA[1]->isEnabled());
    }

    // Gulland and Holt, opened on each file as the active file: nothing taken.
    for (const Case& c : gin) {
        SCOPED_TRACE(std::string("Gulland and Holt, ") + c.name);
        SetActiveFilePath(c.file);
        messages->clear();
        auto* gulland = open<frmGulland>("GINMenu(0)", "frmGulland");
        ASSERT_NE(gulland, nullptr);
        expectRefused(c);
        EXPECT_FALSE(gulland->loaded());
        EXPECT_TRUE(gulland->txt[3]->text().isEmpty()) << "no Loo estimated";
        // Closed as the user closes it: its frame in the workspace.
        main->mdiArea()->closeActiveSubWindow();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // The same window takes a sound file of the same records.
    SetActiveFilePath(goodGIN);
    messages->clear();
    auto* gulland = open<frmGulland>("GINMenu(0)", "frmGulland");
    ASSERT_NE(gulland, nullptr);
    EXPECT_TRUE(gulland->loaded());
    EXPECT_TRUE(messages->messages().empty()) << messages->lastText().toStdString();
}

TEST_F(HostileValuesTest, ClassesFinerThanAHundredthAreTakenAsTheFileHoldsThem)
{
    const QString prb = Made(dir_.path(), "PRB", "metres", {kPRBHeaderInMetres, FineClassRows()});
    // The classes as the program takes them: 32-bit lengths, the
    // probabilities as the grid shows them (five decimals).
    std::vector<float> lengths;
    std::vector<double> shown;
    for (int k = 1; k <= kFineClasses; ++k) {
        lengths.push_back(static_cast<float>(FineLength(k)));
        shown.push_back(std::nearbyint(static_cast<float>(FineProbability(k)) * 1e5) / 1e5);
    }
    const double width = static_cast<double>(lengths[1]) - lengths[0];
    // Where the straight line between the first class above the level (from
    // class 2) and the class before it crosses the level.
    const auto crossing = [&](double level) {
        std::size_t i = 1;
        while (!(shown[i] > level))
            ++i;
        return lengths[i - 1] + width * (level - shown[i - 1]) / (shown[i] - shown[i - 1]);
    };

    auto* w = open<frmYRSelection>("mnuYR(1)", "frmYRSelection");
    ASSERT_NE(w, nullptr);
    loadSelection(*w, prb);
    EXPECT_TRUE(messages->messages().empty()) << messages->lastText().toStdString();
    ASSERT_EQ(w->spdYR->MaxRows(), kFineClasses);
    // The grid shows each class apart from its neighbours, and the lengths
    // derived from them, with the digits of the same classes in millimetres
    // (two there, five here).
    for (int k = 1; k <= kFineClasses; ++k)
        EXPECT_EQ(w->spdYR->model()->DisplayText(1, k), FormatNumber(FineLength(k), QStringLiteral("0.00000"))) << k;
    for (const auto& [box, level] : {std::pair{w->txtSelection[0], 0.5}, std::pair{w->txtSelection[1], 0.75}}) {
        SCOPED_TRACE(level);
        EXPECT_EQ(box->text().section(QLatin1Char('.'), 1).size(), 5) << box->text().toStdString();
        EXPECT_NEAR(box->text().toDouble(), crossing(level), 0.5e-5 + 1e-9);
    }
    EXPECT_NEAR(w->looText().toDouble(), 1.05 * lengths.back(), 0.5e-5 + 1e-9);
    // The surface of the file's classes, drawn as the formulas take them.
    const SelectionData data = w->selectionData();
    EXPECT_EQ(data.rowCount, kFineClasses);
    EXPECT_EQ(data.firstLength, lengths[0]);
    EXPECT_EQ(data.classWidth, static_cast<float>(width));
    ASSERT_TRUE(w->chtYRKnife->isVisible());
    EXPECT_EQ(w->chtYRKnife->grid().values, SelectionSurface(1.0f, ConvertTextToSingle(w->looText()), data,
                                                             frmYRSelection::kGridSize, SurfaceQuantity::Yield)
                                                .values);
    main->mdiArea()->closeActiveSubWindow();

    // Correct divides each class of a grouped file of the same classes by
    // the file's probability of that class.
    const QString source = WriteLfq(dir_.path(), QStringLiteral("fine"),
                                    {"UPDATE \"Grouped_LF\" SET \"Smallest_ML\" = 0.001, \"Class_Interval\" = 0.001",
                                     "DELETE FROM \"Sample_LF\" WHERE \"SampleNo\" > 1", "DELETE FROM \"GLF_Measures\"",
                                     "WITH RECURSIVE c(k) AS (SELECT 1 UNION ALL SELECT k + 1 FROM c WHERE k < 60) "
                                     "INSERT INTO \"GLF_Measures\" SELECT 1, 0.001 * k, 10 * k FROM c"});
    SetActiveFilePath(source);
    auto* correct = open<frmCorrect>("SMMenu(1)", "frmCorrect");
    ASSERT_NE(correct, nullptr);
    const QString out = path(QStringLiteral("corrected.LFQ"));
    type(correct->txtCorrect[1], prb);
    type(correct->txtCorrect[6], out);
    messages->clear();
    click(correct->cmdCorrect[frmCorrect::kProceed]);
    ASSERT_EQ(messages->lastText(), QStringLiteral("The corrected file has been saved to ") + out + ".");
    Database db(out, Database::Mode::ReadOnly);
    Statement st =
        db.prepare(QStringLiteral("SELECT \"Midlength\", \"Frequency\" FROM \"GLF_Measures\" ORDER BY \"Midlength\""));
    int k = 0;
    while (st.step()) {
        ++k;
        double midlength = 0, frequency = 0;
        ASSERT_TRUE(st.number(0, midlength) && st.number(1, frequency));
        EXPECT_NEAR(midlength, FineLength(k), 1e-9) << k;
        const double expected = 10.0 * k / static_cast<float>(FineProbability(k));
        EXPECT_NEAR(frequency, expected, 1e-6 * expected) << k;
    }
    EXPECT_EQ(k, kFineClasses);
}

TEST_F(HostileValuesTest, RetentionLengthsThatCannotBeFormedFromTheProbabilitiesAreTheFilesFault)
{
    struct Case {
        const char* name;
        const char* rows;
        QString says; // after "The retention lengths cannot be formed from the probabilities of the file F: "
    };
    const Case cases[] = {
        // Record 2 falls from record 1, which is never examined: both lengths
        // are interpolated forward, L75 below L50.
        {"falling from a first class above 0.75", "(10, 0.9), (11, 0.8), (12, 0.95), (13, 1)",
         "interpolated back from record 2, L-50 is 14.00, and from record 2, L-75 is 11.50; both must be numbers, "
         "L-75 larger than L-50."},
        // Record 2 does not rise from record 1: no straight line crosses 0.5.
        {"level with the first class above 0.5", "(10, 0.6), (11, 0.6), (12, 0.9), (13, 1)",
         "interpolated back from record 2, L-50 is -infinity, and from record 3, L-75 is 11.50; both must be "
         "numbers, L-75 larger than L-50."},
    };
    auto* w = open<frmYRSelection>("mnuYR(1)", "frmYRSelection");
    ASSERT_NE(w, nullptr);
    int k = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = Made(dir_.path(), "PRB", QStringLiteral("ogive%1").arg(++k),
                                  {kPRBHeader, QStringLiteral("INSERT INTO \"PRB_Measures\" VALUES ") + c.rows});
        messages->clear();
        loadSelection(*w, file);
        ASSERT_EQ(messages->messages().size(), 1u) << messages->lastText().toStdString();
        EXPECT_EQ(messages->lastText(), "The retention lengths cannot be formed from the probabilities of the file " +
                                            QDir::toNativeSeparators(file) + ": " + c.says +
                                            " Please enter the retention lengths L-50 and L-75.");
        EXPECT_EQ(messages->messages()[0].title, "Invalid Data");
        // The classes are loaded; the boxes wait for the user's lengths, and nothing is drawn.
        EXPECT_EQ(w->spdYR->MaxRows(), 4);
        EXPECT_TRUE(w->l50Text().isEmpty());
        EXPECT_TRUE(w->l75Text().isEmpty());
        EXPECT_FALSE(w->chtYRKnife->isVisible());
    }
    // Lengths the user enters draw the surface of the loaded classes.
    messages->clear();
    w->vaTabPro1->setCurrentIndex(1);
    type(w->txtSelection[0], QStringLiteral("11"));
    type(w->txtSelection[1], QStringLiteral("12"));
    EXPECT_TRUE(messages->messages().empty()) << messages->lastText().toStdString();
    EXPECT_TRUE(w->chtYRKnife->isVisible());
}

TEST(HostileValuesWriters, NoWriterMakesAFileItsReaderRefuses)
{
    QTemporaryDir dir;
    ScopedScriptedResponder messages;
    PRBFileContents ogive;
    ogive.Speciesname = QStringLiteral("Upeneus");
    for (int k = 0; k < 4; ++k)
        ogive.records.push_back({10.0 + k, 0.25f * static_cast<float>(k + 1)});
    PRBFileContents ratio = ogive; // a catch curve's observed catch 2.4 times its expected catch
    ratio.records[1].Probability = 2.4f;
    PRBFileContents summed = ogive; // the sum of two gillnets' curves, each at most 1
    summed.records[2].Probability = 2.0f;
    // Probabilities no writer of the program makes: each refused by record, field and value.
    const auto with = [&ogive](float probability) {
        PRBFileContents c = ogive;
        c.records[1].Probability = probability;
        return c;
    };
    const PRBFileContents huge = with(1e30f), negative = with(-0.1f), nan = with(std::nanf(""));
    PRBFileContents below = ogive; // a class of a grouped file whose smallest midlength lies below 0
    below.records[0].Length = -1.0;
    LAAFileContents ages;
    ages.Speciesname = QStringLiteral("Sardinella");
    ages.records = {{0.5, 12, 1}, {-0.25, 8, 1}}; // the relative age of a linked mean below 0
    GINFileContents increments;
    increments.Speciesname = QStringLiteral("Sardinella");
    increments.records = {{1, 1, 2000, 12, 1, 6, 2000, 1e35}};

    struct Case {
        const char* name;
        std::function<bool(const QString& file, QString* error)> write;
        QString reason; // empty: written, and read back by the reader of the analyses
    };
    const Case cases[] = {
        {"a ratio of 2.4",
         [&](const QString& f, QString* e) { return WritePRBFile(f, ratio, ComputedFrom::NoFile(), e); },
         {}},
        {"a probability of 1e30",
         [&](const QString& f, QString* e) { return WritePRBFile(f, huge, ComputedFrom::NoFile(), e); },
         "record 2 would hold 1e+30 in the field Probability, outside the range 0 to 1e+15 that the program reads"},
        {"a probability of -0.1",
         [&](const QString& f, QString* e) { return WritePRBFile(f, negative, ComputedFrom::NoFile(), e); },
         "record 2 would hold -0.1 in the field Probability, outside the range 0 to 1e+15 that the program reads"},
        {"a probability that is no number",
         [&](const QString& f, QString* e) { return WritePRBFile(f, nan, ComputedFrom::NoFile(), e); },
         "record 2 would hold no number in the field Probability, outside the range 0 to 1e+15 that the program "
         "reads"},
        {"a length below 0",
         [&](const QString& f, QString* e) { return WritePRBFile(f, below, ComputedFrom::NoFile(), e); },
         "record 1 would hold -1 in the field Length, outside the range 0 to 1e+08 that the program reads"},
        {"a summed probability of 2",
         [&](const QString& f, QString* e) { return WritePRBFile(f, summed, ComputedFrom::NoFile(), e); },
         {}},
        {"a negative relative age",
         [&](const QString& f, QString* e) { return WriteLAAFile(f, ages, ComputedFrom::NoFile(), e); },
         "record 2 would hold -0.25 in the field Age, outside the range 0 to 1e+08 that the program reads"},
        {"a length at recapture of 1e35",
         [&](const QString& f, QString* e) { return WriteGINFile(f, increments, ComputedFrom::NoFile(), e); },
         "record 1 would hold 1e+35 in the field Length2, outside the range 0 to 1e+08 that the program reads"},
    };
    int k = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = dir.filePath(QStringLiteral("written%1").arg(++k));
        QString error;
        const bool written = c.write(file, &error);
        if (!c.reason.isEmpty()) {
            EXPECT_FALSE(written);
            EXPECT_EQ(error, c.reason);
            EXPECT_FALSE(QFileInfo::exists(file));
            continue;
        }
        ASSERT_TRUE(written) << error.toStdString();
        ReadPRB(file);
        EXPECT_FALSE(ReadError) << messages->lastText().toStdString();
    }
    // The three files of a gillnet save: one refused, none written.
    const QStringList three = {dir.filePath("sum.prb"), dir.filePath("a.prb"), dir.filePath("b.prb")};
    QString error;
    EXPECT_FALSE(
        WritePRBFiles({{three[0], summed}, {three[1], ogive}, {three[2], huge}}, ComputedFrom::NoFile(), &error));
    EXPECT_EQ(error, three[2] + ": record 2 would hold 1e+30 in the field Probability, outside the range 0 to 1e+15 "
                                "that the program reads");
    for (const QString& file : three)
        EXPECT_FALSE(QFileInfo::exists(file)) << file.toStdString();
}
