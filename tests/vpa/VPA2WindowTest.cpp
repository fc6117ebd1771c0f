// The length-structured VPA window driven as a user drives it: samples,
// parameters, Compute, the plus-group box, graph clicks in modify mode,
// the legend (also in a larger window), Print, and Save Results with its
// replace question, a failed save that leaves the earlier species table and
// a save refused for a file changed since Compute.
#include "ActiveFileWindow.h"
#include "LargerWindows.h"
#include "DrawnTickLabels.h"
#include "MetreClasses.h"
#include "PdfText.h"
#include "ResultSaveRefusal.h"
#include "TestEnvironment.h"
#include "UserGestures.h"
#include "WindowWaits.h"

#include "analyses/vpa_prediction/VPAPlot.h"
#include "analyses/vpa_prediction/frmVPA2.h"
#include "common/NumericInput.h"
#include "common/SpreadGrid.h"
#include "core/FileDialogService.h"
#include "core/MessageService.h"
#include "core/ProgramFolder.h"
#include "core/SettingsStore.h"
#include "datafiles/LFQWriter.h"
#include "datafiles/LengthClasses.h"
#include "datafiles/SPCFile.h"
#include "datafiles/SharedData.h"
#include "editors/other/frmSPC.h"
#include "graphics/PictureArea.h"
#include "graphics/PrintDialogService.h"

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>

#include <cmath>
#include <optional>

namespace {
// 20 classes of 2 cm from mid-length 11 (or as many of the width given from
// the midlength given), two samples with falling catches.
QString WriteLengths(const QString& folder, int classes = 20, float width = 2, float smallest = 11)
{
    LFQHeader h;
    h.SpeciesName = "Nemipterus";
    h.OtherID = "Trawl";
    h.Unit = "cm";
    h.MeasurementType = "TL";
    h.SmallestML = smallest;
    h.ClassInterval = width;
    h.NumClasses = classes;
    h.NumSamples = 2;
    Array2<double> f(1, 2, 1, classes, 0.0);
    for (int c = 1; c <= classes; ++c) {
        const double x = c * 20.0 / classes; // the catches of 20 classes spread over all
        f(1, c) = std::round(1000 * std::exp(-0.25 * x) * std::min(1.0, x / 4.0));
        f(2, c) = std::round(600 * std::exp(-0.25 * x) * std::min(1.0, x / 4.0));
    }
    const QString path = CopyTemplateTo("LFQ", folder, "stock");
    QString error;
    if (!WriteLFQFile(path, h, std::vector<SampleDate>{{2001, 3, 15}, {2001, 9, 15}}, f, &error))
        ADD_FAILURE() << error.toStdString();
    return path;
}

// The window's graph drawn afresh on a picture of the size its picture has
// now, from its results; with a legend at (x, y) when given.
QImage GraphDrawnAlone(const frmVPA2& w, std::optional<QPointF> legend = std::nullopt)
{
    PictureArea alone;
    alone.resize(w.picVPA2->size());
    const LengthCohortResult& r = w.result();
    DrawLengthCohortGraph(alone, r.N, r.F, r.C, r.midLength, r.classInterval, UnitNamed("cm"), r.terminalClass);
    if (legend)
        DrawVPALegend(alone, static_cast<float>(legend->x()), static_cast<float>(legend->y()), LengthGraphTexts());
    return alone.image();
}

QByteArray Bytes(const QString& file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class VPA2WindowTest : public ActiveFileWindowTest<frmVPA2> {
protected:
    QString writeFile() override { return WriteLengths(dir_.path()); }
    void parameters(const QString& loo = "60")
    {
        type(w->txtParam[3], "0.3");
        type(w->txtParam[4], "0.5");
        type(w->txtParam[5], loo);
        type(w->txtParam[6], "0.4");
    }
    void click(int button) { QTest::mouseClick(w->cmdVPA2[static_cast<std::size_t>(button)], Qt::LeftButton); }
    QPoint at(float x, float y) const { return w->picVPA2->toDevice(x, y).toPoint(); }

    ScopedScriptedResponder messages;
};
} // namespace

TEST_F(VPA2WindowTest, ComputeFillsTheGridAndSaveWritesTheSpeciesTable)
{
    EXPECT_EQ(w->txtVPA2[0]->text(), file);
    EXPECT_TRUE(w->txtVPA2[0]->isReadOnly());
    ASSERT_EQ(w->lstVPA2->count(), 2);
    EXPECT_EQ(w->lstVPA2->item(0)->text(), "15/3/2001");
    EXPECT_EQ(w->txtParam[1]->text(), "0.0001");
    EXPECT_FALSE(w->cmdVPA2[frmVPA2::kSave]->isEnabled());
    EXPECT_FALSE(w->cmdVPA2[frmVPA2::kPrint]->isEnabled());

    // No sample: a message, nothing to print or save.
    w->lstVPA2->clearSelection();
    parameters();
    click(frmVPA2::kCompute);
    ASSERT_EQ(messages->messages().size(), 1u);
    EXPECT_EQ(messages->messages().back().title, "Invalid Action");
    EXPECT_FALSE(w->hasResults());
    EXPECT_FALSE(w->cmdVPA2[frmVPA2::kSave]->isEnabled());

    // Enter in K puts the focus on Compute without computing.
    w->lstVPA2->selectAll();
    w->txtParam[6]->setFocus();
    QTest::keyClick(w->txtParam[6], Qt::Key_Return);
    EXPECT_TRUE(w->cmdVPA2[frmVPA2::kCompute]->hasFocus());
    EXPECT_FALSE(w->hasResults());

    // The plus-group box takes at most n - 2.
    type(w->txtParam[7], "25");
    w->txtParam[3]->setFocus();
    EXPECT_EQ(w->txtParam[7]->text(), "18");
    type(w->txtParam[7], "0");

    // An M refused while another tab is in front: M's tab comes to the
    // front with the cursor in the box, as the user must type it there.
    w->vaTabPro1->setCurrentIndex(0);
    w->txtParam[3]->clear();
    messages->clear();
    click(frmVPA2::kCompute);
    ASSERT_EQ(messages->messages().size(), 1u);
    EXPECT_TRUE(messages->lastText().contains("natural mortality coefficient (M)")) << messages->lastText().toStdString();
    EXPECT_TRUE(w->vaTabPro1->currentWidget()->isAncestorOf(w->txtParam[3]));
    EXPECT_TRUE(w->txtParam[3]->hasFocus());
    EXPECT_FALSE(w->hasResults());
    type(w->txtParam[3], "0.3");

    // M and Ft beyond their ranges: the message gives the range, so the user
    // knows what to type.
    const struct {
        int box;
        const char* text;
        const char* message;
    } beyond[] = {{3, "11",
                   "The input for the natural mortality coefficient (M) is invalid: it must be from 0.01 to 10. "
                   "Please check input."},
                  {4, "12",
                   "The input for the terminal fishing mortality coefficient (Ft) is invalid: it must be from "
                   "0.00001 to 10. Please check input."}};
    for (const auto& c : beyond) {
        QLineEdit* box = w->txtParam[static_cast<std::size_t>(c.box)];
        const QString kept = box->text();
        type(box, c.text);
        messages->clear();
        click(frmVPA2::kCompute);
        ASSERT_EQ(messages->messages().size(), 1u) << c.text;
        EXPECT_EQ(messages->lastText(), c.message);
        EXPECT_TRUE(box->hasFocus()) << c.text;
        EXPECT_FALSE(w->hasResults());
        type(box, kept);
    }

    messages->clear();
    w->vaTabPro1->setCurrentIndex(1);
    click(frmVPA2::kCompute);
    ASSERT_TRUE(w->hasResults()) << messages->lastText().toStdString();
    EXPECT_TRUE(messages->messages().empty()) << messages->lastText().toStdString();
    EXPECT_EQ(w->terminalClass(), 20);
    EXPECT_EQ(w->spdVPA2->Text(1, 1), "11.0");
    EXPECT_EQ(w->spdVPA2->Text(2, 20), QString::number(std::round(1000 * std::exp(-5.0)) +
                                                       std::round(600 * std::exp(-5.0)), 'f', 2));
    EXPECT_EQ(w->spdVPA2->Text(4, 20), "0.5000");
    EXPECT_TRUE(w->cmdVPA2[frmVPA2::kSave]->isEnabled());

    // Loo inside class 15 (L0 = 10, class 15 spans 38..40): 6 plus groups, T = 14.
    type(w->txtParam[5], "39");
    messages->clear();
    click(frmVPA2::kCompute);
    ASSERT_EQ(messages->messages().size(), 1u);
    EXPECT_TRUE(messages->lastText().startsWith("The current value of Loo does not allow calculation of LCA"));
    EXPECT_EQ(w->txtParam[7]->text(), "6");
    EXPECT_EQ(w->terminalClass(), 14);
    // Loo inside class 18 (44..46) needs 3 plus groups: a typed 2.5 is 2 and is
    // raised to 3, not kept below what Loo needs; 3.5 is 4 and stays.
    struct PlusCase {
        const char* typed;
        bool raised;
        const char* shown;
        int terminal;
    } plusCases[] = {{"2.5", true, "3", 17}, {"3.5", false, "3.5", 16}, {"3", false, "3", 17}};
    for (const PlusCase& c : plusCases) {
        type(w->txtParam[5], "45");
        type(w->txtParam[7], c.typed);
        messages->clear();
        click(frmVPA2::kCompute);
        EXPECT_EQ(messages->saw(QStringLiteral("The number of plus-groups was automatically adjusted")), c.raised)
            << c.typed;
        EXPECT_EQ(w->txtParam[7]->text(), c.shown) << c.typed;
        EXPECT_EQ(w->terminalClass(), c.terminal) << c.typed;
    }
    type(w->txtParam[5], "39");
    type(w->txtParam[7], "6");
    click(frmVPA2::kCompute);
    ASSERT_EQ(w->terminalClass(), 14);

    // Save Results: <file>.SPC holding every class by its lower limit.
    const QString spc = frmVPA2::SpeciesTablePath(file);
    EXPECT_TRUE(spc.endsWith("stock.SPC"));
    // Changing a box after Compute does not change what is saved.
    type(w->txtParam[3], "0.9");
    messages->clear();
    click(frmVPA2::kSave);
    ASSERT_EQ(messages->messages().size(), 1u);
    EXPECT_EQ(messages->lastText(), QString("The SPECIES table, %1, was successfully created.").arg(spc));
    SpeciesTable t;
    ASSERT_TRUE(ReadSpeciesTable(spc, t));
    EXPECT_EQ(t.header.noGroups, 14);
    EXPECT_FLOAT_EQ(static_cast<float>(t.header.m), 0.3f);
    EXPECT_DOUBLE_EQ(t.header.lowerLimit, 10);
    ASSERT_EQ(t.fArray.size(), 20u);
    for (int g = 1; g <= 20; ++g) {
        EXPECT_EQ(FormatNumber(t.header.lowerLimit + (g - 1) * t.header.classSize + t.header.classSize / 2,
                               "#0.0"),
                  w->spdVPA2->Text(1, g));
        if (g > 14) {
            EXPECT_FLOAT_EQ(static_cast<float>(t.fArray[g - 1].value), 0.5f);
        }
    }

    // The species table editor opens it: From holds each class's lower limit.
    {
        frmSPC editor;
        editor.SetCaption(spc);
        ASSERT_TRUE(editor.OpenFile());
        ASSERT_EQ(editor.grdData()->MaxRows(), 20);
        EXPECT_EQ(editor.grdData()->Text(1, 1).toDouble(), 10);
        EXPECT_EQ(editor.grdData()->Text(2, 20).toDouble(), 50);
        EXPECT_EQ(editor.txtSPC[10]->text(), "14");
        EXPECT_EQ(editor.txtSPC[0]->text(), "Nemipterus");
    }

    // Saving again asks first; No keeps the file.
    const QByteArray first = Bytes(spc);
    type(w->txtParam[4], "0.7");
    click(frmVPA2::kCompute);
    messages->clear();
    messages->queueAnswer(MsgResult::No);
    click(frmVPA2::kSave);
    ASSERT_EQ(messages->messages().size(), 1u);
    EXPECT_EQ(messages->messages().back().buttons, MsgButtons::YesNo);
    EXPECT_EQ(Bytes(spc), first);
    // A save that fails (no template) says so and leaves the old file.
    SetProgramFolder(path("no-templates"));
    messages->clear();
    messages->queueAnswer(MsgResult::Yes);
    click(frmVPA2::kSave);
    ASSERT_EQ(messages->messages().size(), 2u);
    EXPECT_FALSE(messages->lastText().contains("successfully"));
    EXPECT_EQ(Bytes(spc), first);
    SetProgramFolder(programFolder_);
    messages->clear();
    messages->queueAnswer(MsgResult::Yes);
    click(frmVPA2::kSave);
    EXPECT_TRUE(messages->lastText().contains("successfully"));
    ASSERT_TRUE(ReadSpeciesTable(spc, t));
    EXPECT_FLOAT_EQ(static_cast<float>(t.header.ft), 0.7f);

    // With the table open in its editor, the question names the editor; No
    // keeps the file.
    {
        frmSPC editor;
        editor.SetCaption(spc);
        ASSERT_TRUE(editor.OpenFile());
        const QByteArray saved = Bytes(spc);
        messages->clear();
        messages->queueAnswer(MsgResult::No);
        click(frmVPA2::kSave);
        ASSERT_EQ(messages->messages().size(), 1u);
        EXPECT_EQ(messages->messages()[0].title, "File Open in an Editor");
        EXPECT_EQ(messages->lastText(), QString("The file %1 is open in an editor. It will be replaced, and the editor "
                                                "will show the new file. Do you want to replace it?")
                                            .arg(spc));
        EXPECT_EQ(Bytes(spc), saved);
    }

    // Print to a PDF file: the file, what the results rest on, and the
    // results table under its heads.
    ScopedScriptedPrintDialog printer;
    printer->queuePrint(path("lca.pdf"));
    click(frmVPA2::kPrint);
    EXPECT_EQ(Bytes(path("lca.pdf")).left(4), "%PDF");
    if (!CanReadPdfText())
        GTEST_SKIP() << "pdftotext (poppler-utils) is not installed: the printed report cannot be read back";
    const QString text = PdfText(path("lca.pdf"));
    const QString flat = text.simplified();
    const int terminal = w->terminalClass();
    for (const QString& expected :
         {QStringLiteral("Length-Structured VPA"), QStringLiteral("Filename: ") + file,
          QStringLiteral("Samples used: 2 of 2: ") + w->lstVPA2->item(0)->text() + QStringLiteral(", ") +
              w->lstVPA2->item(1)->text(),
          QStringLiteral("Transformation: Raw data (no transformation)"),
          QStringLiteral("Catches (numbers) in: 1 x 10^0"), QStringLiteral("a (W = aL^b): 0.0001"),
          QStringLiteral("M (/yr.): ") + w->txtParam[3]->text(),
          QStringLiteral("Terminal F (Ft, /yr.): ") + w->txtParam[4]->text(),
          QStringLiteral("Loo (cm): ") + w->txtParam[5]->text(), QStringLiteral("K (/yr.): ") + w->txtParam[6]->text(),
          QStringLiteral("Terminal class (midlength): ") + QString::number(11 + 2 * (terminal - 1)) +
              QStringLiteral(".00 cm"),
          QStringLiteral("Mid-Length (cm) Catch (numbers) Population (N) F (/yr.) Biomass (tonnes)")})
        EXPECT_TRUE(flat.contains(expected)) << expected.toStdString() << "\n" << text.toStdString();
    for (int row : {1, terminal}) {
        const QStringList cells = {w->spdVPA2->Text(1, row), w->spdVPA2->Text(2, row), w->spdVPA2->Text(3, row),
                                   w->spdVPA2->Text(4, row), w->spdVPA2->Text(5, row)};
        EXPECT_TRUE(flat.contains(cells.join(QLatin1Char(' ')))) << cells.join(QLatin1Char(' ')).toStdString();
    }
}

namespace {
class VPA2MetresTest : public VPA2WindowTest {
protected:
    QString writeFile() override { return WriteMetreClassesFile(dir_.path()); }
};
} // namespace

// In a file in metres with classes of 0.001 m the graph labels its length
// groups with the decimals that tell them apart: each label names the class
// under it (0.0125, 0.0135, not the 0.0 of every one).
TEST_F(VPA2MetresTest, TheGraphsLengthLabelsNameTheirClasses)
{
    w->lstVPA2->selectAll();
    parameters("0.06");
    click(frmVPA2::kCompute);
    ASSERT_TRUE(w->hasResults()) << messages->lastText().toStdString();
    const int n = static_cast<int>(w->result().N.size());
    ASSERT_EQ(n, kMetreClasses);
    const std::vector<DrawnTickLabel> labels = TickLabelsBelow(*w->picVPA2, 85);
    ASSERT_GE(labels.size(), 2u);
    for (const DrawnTickLabel& label : labels) {
        const int group = static_cast<int>(std::lround((label.x - 20) * n / 75.0));
        EXPECT_EQ(ClassNamedBy(label.text, kMetreFirstMidlength, kMetreClassWidth), group)
            << label.text.toStdString() << " under group " << group;
    }
}

namespace {
class VPA2FineClassesTest : public VPA2WindowTest {
protected:
    QString writeFile() override { return WriteLengths(dir_.path(), 600, 0.05f, 5.025f); }
};
} // namespace

// Hundreds of fine classes: the graph labels as many of its length groups
// as fit at the window's opening size, each the midlength of the class under
// it, none on top of another.
TEST_F(VPA2FineClassesTest, TheGraphsLengthLabelsNameTheirClassesAndStandApart)
{
    w->lstVPA2->selectAll();
    parameters();
    click(frmVPA2::kCompute);
    ASSERT_TRUE(w->hasResults()) << messages->lastText().toStdString();
    const int n = static_cast<int>(w->result().N.size());
    const std::vector<DrawnTickLabel> labels = TickLabelsBelow(*w->picVPA2, 85);
    ASSERT_GE(labels.size(), 2u);
    for (const DrawnTickLabel& label : labels) {
        const long group = std::lround((label.x - 20) * n / 75.0);
        EXPECT_NEAR(label.x, 20 + group * 75.0 / n, 1e-3) << label.text.toStdString() << " off its group";
        EXPECT_NEAR(ConvertTextToDouble(label.text), 5.025 + (group - 1) * 0.05, 1e-6) << label.text.toStdString();
    }
    ExpectTickLabelsBelowApart(*w->picVPA2, 85);
}

TEST_F(VPA2WindowTest, AComputeThatGivesNoResultsLeavesNothingOfTheEarlierOnesToPrintOrSave)
{
    // Refused before the computation (an M left out) and by it (no sample).
    const std::vector<std::pair<const char*, std::function<void()>>> failures = {
        {"an M left out", [this] { w->txtParam[3]->clear(); }},
        {"no sample chosen", [this] { w->lstVPA2->clearSelection(); }},
    };
    for (const auto& [what, fail] : failures) {
        SCOPED_TRACE(what);
        w->lstVPA2->selectAll();
        parameters();
        click(frmVPA2::kCompute);
        ASSERT_TRUE(w->hasResults()) << messages->lastText().toStdString();
        ASSERT_TRUE(w->cmdVPA2[frmVPA2::kPrint]->isEnabled());
        fail();
        messages->clear();
        click(frmVPA2::kCompute);
        EXPECT_EQ(messages->messages().size(), 1u);
        EXPECT_FALSE(w->hasResults());
        EXPECT_FALSE(w->cmdVPA2[frmVPA2::kPrint]->isEnabled());
        EXPECT_FALSE(w->cmdVPA2[frmVPA2::kSave]->isEnabled());
    }
}

TEST_F(VPA2WindowTest, GraphClicksSetTerminalFAndPlusGroups)
{
    // Modify mode before any graph: the click is ignored.
    w->vaTabPro1->setCurrentIndex(1);
    QTest::mouseClick(w->chkVPA[1], Qt::LeftButton);
    EXPECT_EQ(messages->messages().back().title, "Tip!");
    messages->clear();
    QTest::mouseClick(w->picVPA2, Qt::LeftButton, {}, at(50, 50));
    EXPECT_TRUE(messages->messages().empty());
    EXPECT_FALSE(w->hasResults());

    parameters();
    QTest::mouseClick(w->chkVPA[1], Qt::LeftButton); // off
    click(frmVPA2::kCompute);
    ASSERT_TRUE(w->hasResults());
    QTest::mouseClick(w->chkVPA[1], Qt::LeftButton); // on
    messages->clear();

    // F axis top: Int(largest F) + 1, 77 units high. A click at F 0.5 over
    // class 15 leaves 20 - 14.5 -> 5 plus groups.
    const float fTop = std::floor(*std::max_element(w->result().F.begin(), w->result().F.end())) + 1;
    const float x = 20 + 14.5f * 75 / 20, y = 85 - 0.5f * 77 / fTop;
    QTest::mouseClick(w->picVPA2, Qt::LeftButton, {}, at(x, y));
    EXPECT_NEAR(w->txtParam[4]->text().toDouble(), 0.5, 0.02);
    EXPECT_EQ(w->txtParam[7]->text(), "5");
    EXPECT_EQ(w->terminalClass(), 15);
    EXPECT_TRUE(messages->messages().empty()) << messages->lastText().toStdString();

    // On the axis (Y = 85, to the pixel): Ft 0.000 is refused and nothing changes.
    QTest::mouseClick(w->picVPA2, Qt::LeftButton, {}, at(x, 85.2f));
    EXPECT_LT(w->txtParam[4]->text().toDouble(), 0.00001);
    ASSERT_EQ(messages->messages().size(), 1u);
    EXPECT_TRUE(messages->lastText().contains("(Ft)"));
    EXPECT_EQ(w->terminalClass(), 15);

    // Left of the axis: more plus groups than classes, refused.
    type(w->txtParam[4], "0.5");
    messages->clear();
    QTest::mouseClick(w->picVPA2, Qt::LeftButton, {}, at(5, y));
    EXPECT_FALSE(messages->messages().empty());
    EXPECT_EQ(w->terminalClass(), 15);

    // The legend box clears modify mode and shows the legend; a click moves it.
    messages->clear();
    QTest::mouseClick(w->chkVPA[0], Qt::LeftButton);
    EXPECT_FALSE(w->chkVPA[1]->isChecked());
    EXPECT_EQ(messages->messages().back().text, "Click on the graphic display to reposition the legend.");
    const QImage plain = GraphDrawnAlone(*w);
    EXPECT_NE(w->picVPA2->image(), plain);
    EXPECT_EQ(w->picVPA2->image(), GraphDrawnAlone(*w, QPointF(77, 2)));
    QTest::mouseClick(w->chkVPA[0], Qt::LeftButton);
    EXPECT_EQ(w->picVPA2->image(), plain);
}

TEST_F(VPA2WindowTest, AFileThatCannotBeReadKeepsTheLoadedOne)
{
    QFile bad(path("bad.lfq"));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("not a database");
    bad.close();
    ScopedScriptedFileDialog files;
    files->queuePath(path("bad.lfq"));
    click(frmVPA2::kOpen);
    EXPECT_EQ(messages->messages().size(), 1u);
    EXPECT_EQ(w->txtVPA2[0]->text(), file);
    EXPECT_EQ(w->loadedPath(), file);
    EXPECT_EQ(w->lstVPA2->count(), 2);
    parameters();
    messages->clear();
    click(frmVPA2::kCompute);
    EXPECT_TRUE(w->hasResults()) << messages->lastText().toStdString();

    // Without a file nothing can be computed.
    SetActiveFilePath(kNoActiveFile);
    frmVPA2 empty;
    EXPECT_FALSE(empty.cmdVPA2[frmVPA2::kCompute]->isEnabled());
}

TEST_F(VPA2WindowTest, TheLegendAndTheModifiedGraphInAMaximisedOrLargerWindowAreDrawnAtThatSize)
{
    const auto computeWithLegend = [&] {
        ASSERT_TRUE(ActivateWindow(w.get()));
        w->vaTabPro1->setCurrentIndex(1);
        parameters();
        click(frmVPA2::kCompute);
        ASSERT_TRUE(w->hasResults()) << messages->lastText().toStdString();
        QTest::mouseClick(w->chkVPA[0], Qt::LeftButton); // the legend at its first place
        ASSERT_TRUE(w->chkVPA[0]->isChecked());
        messages->clear();
        SettleWindows();
    };
    computeWithLegend();
    const QImage asOpened = w->picVPA2->image();
    ASSERT_EQ(asOpened, GraphDrawnAlone(*w, QPointF(77, 2)));
    const LengthCohortResult first = w->result();

    for (const Enlargement& e : {MaximisedInTheWorkArea(), DraggedLarger()}) {
        SCOPED_TRACE(e.what);
        w = std::make_unique<frmVPA2>();
        w->show();
        computeWithLegend();
        PictureArea& pic = *w->picVPA2;
        InLargerWindow(e, *w, pic, asOpened, [&] {
            EXPECT_TRUE(pic.image() == GraphDrawnAlone(*w, QPointF(77, 2)));
            QSignalSpy up(&pic, &PictureArea::mouseUp);
            ClickShown(pic, 40, 50);
            ASSERT_EQ(up.count(), 1);
            EXPECT_TRUE(pic.image() == GraphDrawnAlone(*w, QPointF(up[0][2].toFloat(), up[0][3].toFloat())));

            // Modify mode: a click sets Ft and the plus groups; the new graph
            // is drawn at this size, and so is the graph it came back from.
            ClickCheckable(*w->chkVPA[1]);
            const float fTop = std::floor(*std::max_element(w->result().F.begin(), w->result().F.end())) + 1;
            ClickShown(pic, 20 + 14.5f * 75 / 20, 85 - 0.5f * 77 / fTop);
            EXPECT_EQ(w->terminalClass(), 15);
            EXPECT_TRUE(pic.image() == GraphDrawnAlone(*w));
            type(w->txtParam[4], "0.5");
            type(w->txtParam[7], "0");
            click(frmVPA2::kCompute);
            EXPECT_EQ(w->result().N, first.N);
            ClickCheckable(*w->chkVPA[0]); // the legend at its first place again
            EXPECT_TRUE(pic.image() == GraphDrawnAlone(*w, QPointF(77, 2)));
        });
    }
}

TEST_F(VPA2WindowTest, TheSpeciesTableOfAFileChangedSinceComputeIsNotSaved)
{
    parameters();
    click(frmVPA2::kCompute);
    ASSERT_TRUE(w->hasResults()) << messages->lastText().toStdString();

    // Another program doubles the catch of the first class of sample 1.
    ChangeFileWithSql(file, "UPDATE \"GLF_Measures\" SET \"Frequency\" = 2 * \"Frequency\" "
                            "WHERE rowid = (SELECT MIN(rowid) FROM \"GLF_Measures\")");
    messages->clear();
    click(frmVPA2::kSave);
    EXPECT_TRUE(OnlySaveRefusedFor(*messages, file));
    EXPECT_FALSE(QFile::exists(frmVPA2::SpeciesTablePath(file)));
}
