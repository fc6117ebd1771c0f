// The windows on a grouped length-frequency or a probabilities file that open
// another with "...", driven as a user drives them: what a window computed
// from one file goes, on the window and on paper, once it holds another; and
// the file's name and identifiers are read-outs, so that the printout holds
// the file's own whatever is typed at them.
#include "CatchFiles.h"
#include "PdfText.h"
#include "PrintedText.h"
#include "SteadyState.h"
#include "TestEnvironment.h"
#include "TickLabelInk.h"
#include "UserGestures.h"

#include "analyses/growth_lf/frmELEFAN1.h"
#include "analyses/growth_lf/frmPWPlot.h"
#include "analyses/growth_lf/frmShepherd.h"
#include "analyses/mortality/frmCatchCurve.h"
#include "analyses/mortality/frmGillNet.h"
#include "analyses/mortality/frmJonesZalinge.h"
#include "analyses/mortality/frmProbability2.h"
#include "core/FileDialogService.h"
#include "core/MessageService.h"
#include "core/SettingsStore.h"
#include "datafiles/PRBWriter.h"
#include "datafiles/SharedData.h"
#include "graphics/PictureArea.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>

#include <array>
#include <cmath>
#include <functional>
#include <memory>
#include <vector>

namespace {
// A steady-state catch (Loo 100, K 0.3, Z 1) over three samples.
QString WriteSteadyCatch(const QString& folder, const QString& name, const QString& species)
{
    // The species is the only thing in the contents that the caller varies, so two such files hold
    // the same catches. A result left over from one would look quite plausible under the other.
    const SteadyStateStock stock;
    const CatchCurveData d = MakeSteadyStateData(stock, 3);
    return WriteCatchFile(folder, name, species, QStringLiteral("Trawl"), stock.smallestML, stock.classInterval,
                          d.frequencies);
}

// Two nets of mesh 4 and 5 (modal lengths 20 and 25, spread 4), to 0.1 fish.
QString WriteNetCatches(const QString& folder, const QString& name, const QString& species)
{
    // Both modal lengths are five times their mesh (20 / 4 and 25 / 5). The 5 and 1 are the first
    // length and class interval, repeated when the file is written below; the two places must
    // agree or the catches would be filed under other lengths.
    Array2<double> f = NetCatches(GillnetModel::Normal, 20, 25, 4, 30, 5, 1, 1000);
    // Samples and classes count from 1 in this array, one sample for each net.
    for (int s = 1; s <= 2; ++s)
        for (int i = 1; i <= 30; ++i)
            f(s, i) = std::round(f(s, i) * 10) / 10;
    return WriteCatchFile(folder, name, species, QStringLiteral("Trawl"), 5, 1, f);
}

// Record i gets the length sml + i x ci, so five probabilities from 20 in steps of 2 end at 28.
QString WriteOgive(const QString& file, const QString& species, double sml, double ci, const std::vector<float>& P)
{
    PRBFileContents c;
    c.Speciesname = species;
    c.Other_ID = QStringLiteral("Trawl");
    c.Unit_Of_Measurement = QStringLiteral("cm");
    for (std::size_t i = 0; i < P.size(); ++i)
        c.records.push_back({sml + static_cast<double>(i) * ci, P[i]});
    QString error;
    // EXPECT and not ASSERT, because a fatal assertion returns without a value and cannot stand in
    // a function that returns a QString.
    EXPECT_TRUE(WritePRBFile(file, c, ComputedFrom::NoFile(), &error)) << error.toStdString();
    return file;
}

// Drives the windows through clicks and keys, with the file dialog and the messages answered by
// scripts. The shared data outlives a window, so it is cleared on both sides of each test; a file
// left by one test would otherwise be there when the next one builds its window.
class AnotherFileWindowsTest : public TempDirTest {
protected:
    void SetUp() override
    {
        ResetSharedData();
        SetActiveFilePath(kNoActiveFile);
    }
    void TearDown() override { ResetSharedData(); }
    // The window shown and active, as the user finds it.
    static void show(QWidget& w)
    {
        w.show();
        QApplication::setActiveWindow(&w);
    }
    void open(QPushButton* button, const QString& file)
    {
        // The path has to be queued before the click, since the dialog opens and wants its answer
        // while the click is still being handled.
        files->queuePath(file);
        QTest::mouseClick(button, Qt::LeftButton);
    }
    // What the window's Print button prints into a PDF file of that name.
    QString printed(QPushButton* print, const QString& stem) { return PrintedText(print, path(stem + ".pdf")); }
    // Both stand in for the real dialogs as long as the fixture lives, so no modal box can halt
    // the run, and the messages raised can be counted.
    ScopedScriptedResponder messages;
    ScopedScriptedFileDialog files;
};
} // namespace

// Each window computes on a file of "Nemipterus" and prints its result; then
// "..." opens a file of "Upeneus": no result box holds a value of the first,
// the picture shows none of its curves, and the printout names the second
// file's species without the first file's result.
TEST_F(AnotherFileWindowsTest, ResultsOfTheFileBeforeAreNeitherShownNorPrintedUnderTheNextOne)
{
    // Half of what is checked is read back from PDF files, so without the tool the test is skipped
    // as a whole, the checks on the window included.
    if (!CanReadPdfText())
        GTEST_SKIP() << "pdftotext (poppler-utils) is not installed: the printouts cannot be read";
    // Lets one test body drive windows of unrelated classes: each function takes the plain QWidget
    // and casts it back to the class that make created.
    struct Case {
        const char* window;
        std::function<std::unique_ptr<QWidget>()> make;
        QString first, second;
        std::function<QPushButton*(QWidget*, bool print)> button; // "..." or Print
        std::function<void(QWidget*)> compute;
        std::function<std::vector<QLineEdit*>(QWidget*)> results;
        std::function<PictureArea*(QWidget*)> curves; // null: the window draws the file's records there
        QString caption;                              // of the result printed
        int printedBox;                               // among results: the box whose value follows it
    };
    // The files are written while this table is being built, so all of them exist before the first
    // window opens.
    const std::vector<Case> cases = {
        {"catch curve", [] { return std::make_unique<frmCatchCurve>(); },
         WriteSteadyCatch(dir_.path(), "curve1", "Nemipterus"), WriteSteadyCatch(dir_.path(), "curve2", "Upeneus"),
         [](QWidget* w, bool print) {
             return qobject_cast<frmCatchCurve*>(w)
                 ->cmdCatchCurve[print ? frmCatchCurve::kPrint : frmCatchCurve::kOpen];
         },
         [](QWidget* window) {
             // Gives the window the Loo and K the catch was generated with, so that the
             // computation has sound input and goes through without a message.
             auto* w = qobject_cast<frmCatchCurve*>(window);
             TypeOver(w->txtCatchCurve[3], "100");
             TypeOver(w->txtCatchCurve[4], "0.3");
             TypeOver(w->txtCatchCurve[5], "0");
             QTest::mouseClick(w->cmdCatchCurve[frmCatchCurve::kCompute], Qt::LeftButton);
             // The caller reads the result boxes as soon as this function returns, so the
             // computation must have ended by then.
             w->WaitForComputation();
         },
         [](QWidget* window) {
             auto* w = qobject_cast<frmCatchCurve*>(window);
             // Boxes 14 to 16 are put first because printedBox counts within this list: entry 0
             // has to be the Z that the printout shows. Boxes 8 to 13 and the regression boxes
             // follow in order to be checked for emptiness.
             std::vector<QLineEdit*> boxes(w->txtCatchCurve.begin() + 14, w->txtCatchCurve.begin() + 17);
             boxes.insert(boxes.end(), w->txtCatchCurve.begin() + 8, w->txtCatchCurve.begin() + 14);
             boxes.insert(boxes.end(), w->txtRegression.begin(), w->txtRegression.end());
             return boxes;
         },
         [](QWidget* w) { return qobject_cast<frmCatchCurve*>(w)->picCatchCurve; }, "Estimate of Z (/yr.):", 0},
        {"gillnet selection", [] { return std::make_unique<frmGillNet>(); },
         WriteNetCatches(dir_.path(), "nets1", "Nemipterus"), WriteNetCatches(dir_.path(), "nets2", "Upeneus"),
         [](QWidget* w, bool print) {
             return qobject_cast<frmGillNet*>(w)->cmdGillnet[print ? frmGillNet::kPrint : frmGillNet::kOpen];
         },
         [](QWidget* window) {
             auto* w = qobject_cast<frmGillNet*>(window);
             // The two lists are set to different entries, one for each net, and the meshes typed
             // below are those the catches were made with.
             w->cmbGillnet[0]->setCurrentIndex(0);
             w->cmbGillnet[1]->setCurrentIndex(1);
             TypeOver(w->txtGillnet[6], "4");
             TypeOver(w->txtGillnet[7], "5");
             QTest::mouseClick(w->cmdGillnet[frmGillNet::kCompute], Qt::LeftButton);
         },
         [](QWidget* window) {
             auto* w = qobject_cast<frmGillNet*>(window);
             // Starts at box 8, which holds the L(A) that is printed, so the typed meshes in boxes
             // 6 and 7 are not required to vanish with the file.
             return std::vector<QLineEdit*>(w->txtGillnet.begin() + 8, w->txtGillnet.end());
         },
         [](QWidget* w) { return qobject_cast<frmGillNet*>(w)->picGillnet[1]; }, "L(A):", 0},
        {"trawl selection", [] { return std::make_unique<frmProbability2>(); },
         WriteOgive(path("ogive1.prb"), "Nemipterus", 10, 1, {0.1f, 0.3f, 0.5f, 0.8f, 0.9f}),
         WriteOgive(path("ogive2.prb"), "Upeneus", 20, 2, {0.2f, 0.4f, 0.6f, 0.9f, 1.0f}),
         [](QWidget* w, bool print) {
             return qobject_cast<frmProbability2*>(w)
                 ->cmdProbability[print ? frmProbability2::kPrint : frmProbability2::kOpen];
         },
         [](QWidget* w) {
             // This window computes from the probabilities of the file alone, so there is nothing
             // to type first.
             QTest::mouseClick(qobject_cast<frmProbability2*>(w)->cmdProbability[frmProbability2::kRunningAverage],
                               Qt::LeftButton);
         },
         [](QWidget* window) {
             auto* w = qobject_cast<frmProbability2*>(window);
             // Every text box counts as a result here; the L-50 that is printed sits in the
             // second, hence printedBox 1.
             return std::vector<QLineEdit*>(w->txtProbability.begin(), w->txtProbability.end());
         },
         nullptr, "L-50:", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.window);
        const std::unique_ptr<QWidget> w = c.make();
        show(*w);
        open(c.button(w.get(), false), c.first);
        // Drops whatever opening the file has raised, so that the check below sees the messages of
        // the computation alone.
        messages->clear();
        c.compute(w.get());
        ASSERT_TRUE(messages->messages().empty()) << messages->lastText().toStdString();
        const QString result = c.results(w.get())[static_cast<std::size_t>(c.printedBox)]->text();
        // An empty result would reduce the pattern below to the caption and some blanks, which
        // proves nothing about a value.
        ASSERT_FALSE(result.isEmpty());
        // The caption and the value are escaped since they hold characters with a meaning in
        // patterns, such as the brackets and dots of "Estimate of Z (/yr.):". The blanks between
        // them may be of any length, as the text taken from a PDF depends on the layout.
        const QRegularExpression resultPrinted(QRegularExpression::escape(c.caption) + QStringLiteral("\\s+") +
                                               QRegularExpression::escape(result));
        const QString before = printed(c.button(w.get(), true), QStringLiteral("%1-first").arg(c.window));
        // Shows that the pattern does find the result in a printout; only then does its absence
        // from the second one mean anything.
        ASSERT_TRUE(before.contains(resultPrinted)) << before.toStdString();

        // The same window takes the second file and nothing is computed again, so any value found
        // from here on belongs to the first.
        open(c.button(w.get(), false), c.second);
        for (const QLineEdit* box : c.results(w.get()))
            EXPECT_TRUE(box->text().isEmpty()) << box->objectName().toStdString() << ": " << box->text().toStdString();
        if (c.curves) {
            // The whole picture is searched, not just the part where the curve was.
            const QImage picture = c.curves(w.get())->image();
            EXPECT_TRUE(InkedBox(picture, picture.rect()).isEmpty()) << "a curve of the file before is left";
        }
        const QString after = printed(c.button(w.get(), true), QStringLiteral("%1-second").arg(c.window));
        // Also proves that the second printout was made and could be read: on an empty text the
        // two checks for absence below would pass by themselves.
        EXPECT_TRUE(after.contains(QRegularExpression(QStringLiteral("Species name:\\s+Upeneus"))))
            << after.toStdString();
        EXPECT_FALSE(after.contains(QStringLiteral("Nemipterus"))) << after.toStdString();
        // Looks for the caption with the old value after it, so the caption may still be printed
        // with a blank beside it.
        EXPECT_FALSE(after.contains(resultPrinted)) << after.toStdString();
    }
}

// The name, species and other identifiers of the file are read-outs in the
// windows on a grouped file: keys typed at them change nothing, and the
// printout gives the file's own.
TEST_F(AnotherFileWindowsTest, TheFilesNameAndIdentifiersTakeNoTypingAndPrintAsTheFileHoldsThem)
{
    // Skips the typing checks too, although they need no printout.
    if (!CanReadPdfText())
        GTEST_SKIP() << "pdftotext (poppler-utils) is not installed: the printouts cannot be read";
    struct Case {
        const char* window;
        std::function<std::unique_ptr<QWidget>()> make;
        std::function<std::array<QLineEdit*, 3>(QWidget*)> header;
        std::function<QPushButton*(QWidget*, bool print)> button; // "..." or Print
        // False for the windows whose printing is left out here because nothing has been computed;
        // they are tested on the window only. Cases that do not mention it keep true.
        bool printsWithoutResults = true;
    };
    // In each window boxes 0, 1 and 2 are the file name, the species and the other identifier, the
    // order in which the expected texts are listed below.
    const Case cases[] = {
        {"ELEFAN I", [] { return std::make_unique<frmELEFAN1>(); },
         [](QWidget* window) {
             auto* w = qobject_cast<frmELEFAN1*>(window);
             return std::array<QLineEdit*, 3>{w->txtELEFAN1[0], w->txtELEFAN1[1], w->txtELEFAN1[2]};
         },
         [](QWidget* w, bool print) {
             return qobject_cast<frmELEFAN1*>(w)->cmdELEFAN1[print ? frmELEFAN1::kPrint : frmELEFAN1::kOpen];
         },
         false},
        {"Shepherd", [] { return std::make_unique<frmShepherd>(); },
         [](QWidget* window) {
             auto* w = qobject_cast<frmShepherd*>(window);
             return std::array<QLineEdit*, 3>{w->txtShepherd[0], w->txtShepherd[1], w->txtShepherd[2]};
         },
         [](QWidget* w, bool print) {
             return qobject_cast<frmShepherd*>(w)->cmdShepherd[print ? frmShepherd::kPrint : frmShepherd::kOpen];
         },
         false},
        {"catch curve", [] { return std::make_unique<frmCatchCurve>(); },
         [](QWidget* window) {
             auto* w = qobject_cast<frmCatchCurve*>(window);
             return std::array<QLineEdit*, 3>{w->txtCatchCurve[0], w->txtCatchCurve[1], w->txtCatchCurve[2]};
         },
         [](QWidget* w, bool print) {
             return qobject_cast<frmCatchCurve*>(w)
                 ->cmdCatchCurve[print ? frmCatchCurve::kPrint : frmCatchCurve::kOpen];
         }},
        {"Jones and van Zalinge", [] { return std::make_unique<frmJonesZalinge>(); },
         [](QWidget* window) {
             auto* w = qobject_cast<frmJonesZalinge*>(window);
             return std::array<QLineEdit*, 3>{w->txtJonZal[0], w->txtJonZal[1], w->txtJonZal[2]};
         },
         [](QWidget* w, bool print) {
             return qobject_cast<frmJonesZalinge*>(w)
                 ->cmdJonZal[print ? frmJonesZalinge::kPrint : frmJonesZalinge::kOpen];
         }},
        {"Powell-Wetherall", [] { return std::make_unique<frmPWPlot>(); },
         [](QWidget* window) {
             auto* w = qobject_cast<frmPWPlot*>(window);
             return std::array<QLineEdit*, 3>{w->txtPWPlot[0], w->txtPWPlot[1], w->txtPWPlot[2]};
         },
         [](QWidget* w, bool print) {
             return qobject_cast<frmPWPlot*>(w)->cmdPWPlot[print ? frmPWPlot::kPrint : frmPWPlot::kOpen];
         }},
    };
    // One file serves all the windows; each case opens it afresh in a window of its own.
    const QString file = WriteSteadyCatch(dir_.path(), "stock", "Nemipterus");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.window);
        const std::unique_ptr<QWidget> w = c.make();
        show(*w);
        open(c.button(w.get(), false), file);
        const std::array<QLineEdit*, 3> header = c.header(w.get());
        const QString shown[3] = {file, QStringLiteral("Nemipterus"), QStringLiteral("Trawl")};
        for (std::size_t i = 0; i < 3; ++i) {
            // The box must hold the file's own text before any key is pressed, otherwise finding
            // it unchanged afterwards would say nothing about typing.
            ASSERT_EQ(header[i]->text(), shown[i]);
            QTest::mouseClick(header[i], Qt::LeftButton);
            // End puts the cursor behind the text, so in an editable box the keys would be
            // appended; with the Backspace after them "Nemipterus" would turn into
            // "NemipterusType". Backspace also tries deletion, which a box could allow while
            // refusing letters.
            QTest::keyClick(header[i], Qt::Key_End);
            QTest::keyClicks(header[i], QStringLiteral("Typed"));
            QTest::keyClick(header[i], Qt::Key_Backspace);
            EXPECT_EQ(header[i]->text(), shown[i]) << i;
        }
        if (!c.printsWithoutResults)
            continue;
        const QString text = printed(c.button(w.get(), true), QString::fromLatin1(c.window));
        // The blank demanded after the name matters: without it a name with letters added to its
        // end would match as well.
        EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("Species name:\\s+Nemipterus\\s"))))
            << text.toStdString();
        EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("Other identifier:\\s+Trawl\\s"))))
            << text.toStdString();
        EXPECT_FALSE(text.contains(QStringLiteral("Typed"))) << text.toStdString();
    }
}
