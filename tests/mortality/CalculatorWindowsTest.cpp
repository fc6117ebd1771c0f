// The calculator windows driven as a user: typing, Enter, Compute, the
// refusals and their messages, Pauly's report and the selection-data notice.
#include "HeldLatch.h"
#include "MeanLengthRoot.h"
#include "PdfText.h"
#include "TestEnvironment.h"

#include "analyses/mortality/frmAultErh.h"
#include "analyses/mortality/frmBHMort.h"
#include "analyses/mortality/frmHoenig.h"
#include "analyses/mortality/frmMunro2.h"
#include "analyses/mortality/frmPaulyM.h"
#include "analyses/mortality/frmRikEfa.h"
#include "common/AnalysisWindowRegistry.h"
#include "common/NumericInput.h"
#include "core/FileDialogService.h"
#include "core/MessageService.h"
#include "graphics/PrintDialogService.h"

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTest>

#include <cmath>
#include <cstdlib>
#include <vector>

namespace {
// Goes through real key events rather than setText, so the box's own key handling runs as it does
// for a user. Selecting all and deleting first drops the earlier entry; with an empty text no
// further key is sent and the box stays empty, which is how the tables below test a missing entry.
void Type(QLineEdit* box, const QString& text)
{
    box->setFocus();
    box->selectAll();
    QTest::keyClick(box, Qt::Key_Delete);
    QTest::keyClicks(box, text);
}

// A click on the option's indicator.
void ClickOption(QAbstractButton* option)
{
    // A radio button reacts to hits on its indicator and label, so a click in the middle of a wide
    // one could land on blank space. Six pixels from the left at half height stays on the
    // indicator.
    QTest::mouseClick(option, Qt::LeftButton, {}, QPoint(6, option->height() / 2));
}

// Each test gets its own responder, which records the messages the windows raise and supplies
// scripted answers, so no message box waits for a user. Tests clear the record just before the
// action they judge, because the counts they check cover everything since the last clear.
class CalculatorTest : public TempDirTest {
protected:
    ScopedScriptedResponder messages;
};
} // namespace

// Drives one window through the whole table, then checks which error is reported first, what a
// change of mode clears, and printing. The window is reused, so a row starts with what the row
// before left in the boxes; each row therefore retypes all three inputs.
TEST_F(CalculatorTest, PaulyM)
{
    frmPaulyM w;
    w.show();
    // Focus is tracked for the active window, so without this the focusWidget check after Enter
    // could fail although the window moved the focus correctly.
    QApplication::setActiveWindow(&w);
    EXPECT_TRUE(IsTopMost(&w));
    // The result field selects one of three outcomes: a non-empty text must be shown exactly, an
    // empty text means the input is refused with one message, and a null pointer means it is
    // accepted with some result. A null message on a refused row leaves the wording unchecked.
    struct Case {
        bool weight;
        const char *size, *K, *T, *result, *message;
    };
    // Rows sit on and just past the limits: a temperature of 31 is accepted and 31.01 refused, a
    // Loo of 0.5 is accepted and 0.49 refused. This pins the limits as inclusive.
    const Case cases[] = {
        {false, "30", "0.5", "25", "1.07539", nullptr},
        {true, "500", "0.5", "25", "1.04403", nullptr},
        {false, "30", "0.5", "-2", nullptr, nullptr},
        {false, "30", "0.5", "31", nullptr, nullptr},
        {false, "0.5", "0.01", "3.5", nullptr, nullptr},
        {false, "999999", "10", "3.6", nullptr, nullptr},
        {true, "0.0001", "0.5", "10", nullptr, nullptr},
        {false, "30", "0.5", "31.01", "",
         "The mean habitat temperature input exceeds limit (-2 to 31). Please correct input."},
        {false, "30", "0.5", "-2.01", "",
         "The mean habitat temperature input exceeds limit (-2 to 31). Please correct input."},
        {false, "30", "0.5", "", "",
         "The mean habitat temperature input exceeds limit (-2 to 31). Please correct input."},
        {false, "30", "", "25", "", "The K input exceeds limit (0.01 to 10). Please correct input."},
        {false, "30", "0", "99", "", "The K input exceeds limit (0.01 to 10). Please correct input."},
        {false, "0.49", "0.5", "25", "", "The Loo input exceeds limit (0.5 to 999,999 cm). Please correct input."},
        {true, "0.00009", "0.5", "25", "", nullptr},
        {false, "3O", "0.5", "25", "", "The input for Loo (\"3O\") is not a number. Please check input."},
        // Numbers beyond single precision are out of the range, not "not a number".
        {false, "30", "1e308", "25", "", "The K input exceeds limit (0.01 to 10). Please correct input."},
        {false, "30", "0.5", "-1e308", "",
         "The mean habitat temperature input exceeds limit (-2 to 31). Please correct input."},
        {false, "1e400", "0.5", "25", "", "The Loo input exceeds limit (0.5 to 999,999 cm). Please correct input."},
        {true, "1e39", "0.5", "25", "", "The Woo input exceeds limit (1E-4 to 1E+9 g). Please correct input."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.size) + " " + c.K + " " + c.T);
        // The flag doubles as the index: option 0 is the length form (Loo), option 1 the weight
        // form (Woo). It has to be chosen before the size is typed, because switching the mode
        // empties the size box.
        ClickOption(w.optPaulyM[c.weight ? 1 : 0]);
        messages->clear();
        Type(w.txtPaulyM[0], c.size);
        // Enter in the size box must move on to the K box. The messages were cleared before
        // typing, so a premature complaint at this point would also break the count checked after
        // Compute.
        QTest::keyClick(w.txtPaulyM[0], Qt::Key_Return);
        EXPECT_EQ(QApplication::focusWidget(), w.txtPaulyM[1]);
        Type(w.txtPaulyM[1], c.K);
        Type(w.txtPaulyM[2], c.T);
        QTest::mouseClick(w.cmdPaulyM[frmPaulyM::kCompute], Qt::LeftButton);
        // The pointer is tested before it is dereferenced, since null is a valid entry here.
        // "1.07539" takes this branch, "" the next one, and null the last.
        if (c.result && *c.result) {
            EXPECT_EQ(w.txtPaulyM[3]->text(), c.result);
        } else if (c.result) {
            EXPECT_TRUE(w.txtPaulyM[3]->text().isEmpty());
            // An assertion that ends the test, not just an expectation, because back() on an empty
            // list below would be undefined.
            ASSERT_EQ(messages->messages().size(), 1u);
            EXPECT_EQ(messages->messages().back().title, "Invalid Input");
            if (c.message) {
                EXPECT_EQ(messages->lastText(), c.message);
            }
        } else {
            EXPECT_TRUE(messages->messages().empty());
            EXPECT_FALSE(w.txtPaulyM[3]->text().isEmpty());
        }
    }
    // With K and the temperature both wrong only the K message shows.
    messages->clear();
    // K = 20 is above its limit of 10 and T = 40 above its limit of 31. One message, about K,
    // shows that checking stops at the first error instead of listing them all.
    Type(w.txtPaulyM[1], "20");
    Type(w.txtPaulyM[2], "40");
    QTest::mouseClick(w.cmdPaulyM[frmPaulyM::kCompute], Qt::LeftButton);
    ASSERT_EQ(messages->messages().size(), 1u);
    EXPECT_TRUE(messages->lastText().startsWith("The K input"));
    // Switching the mode empties the size and result, not K and T.
    ClickOption(w.optPaulyM[0]);
    Type(w.txtPaulyM[0], "30");
    Type(w.txtPaulyM[1], "0.5");
    Type(w.txtPaulyM[2], "25");
    QTest::mouseClick(w.cmdPaulyM[frmPaulyM::kCompute], Qt::LeftButton);
    // A result computed from a length must not remain beside a window now set to weight, so both
    // the size and the result go, while K and T mean the same in either mode and are kept.
    ClickOption(w.optPaulyM[1]);
    EXPECT_TRUE(w.txtPaulyM[0]->text().isEmpty());
    EXPECT_TRUE(w.txtPaulyM[3]->text().isEmpty());
    EXPECT_EQ(w.txtPaulyM[1]->text(), "0.5");
    EXPECT_EQ(w.txtPaulyM[2]->text(), "25");
    // The report prints without a dialog.
    QPrinter printer;
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path("pauly.pdf"));
    // The printer object is still alive when the size is read, so the output has to be in the file
    // by the time PrintResult returns.
    EXPECT_TRUE(w.PrintResult(printer));
    EXPECT_GT(QFileInfo(path("pauly.pdf")).size(), 0);
}

// The equation the window shows, read as a reader reads it and evaluated
// here, gives the M it shows (to its five decimals), for both forms; the
// report prints the same equation.
TEST_F(CalculatorTest, PaulyMShowsAndPrintsTheEquationItComputes)
{
    // The test holds no coefficients of its own. It parses them from the visible label, so it
    // catches a displayed equation that drifts away from the computation, whatever the
    // coefficients are.
    frmPaulyM w;
    w.show();
    QApplication::setActiveWindow(&w);
    // "ln(M) = a - b ln(Loo) + c ln(K) + d ln(T)", each sign written as an operator.
    const QRegularExpression form(QStringLiteral(
        "^(ln|log)\\(M\\) = (-?[0-9.]+) ([-+]) ([0-9.]+) \\1\\((Loo|Woo)\\) ([-+]) ([0-9.]+) \\1\\(K\\) ([-+]) "
        "([0-9.]+) \\1\\(T\\)$"));
    // The temperatures are all above zero because the equation takes log(T), although the window
    // also accepts values down to -2. K = 0.8 gives a negative logarithm and K = 1.7 a positive
    // one, so a wrong sign on that term shows up.
    struct Case {
        bool weight;
        const char *size, *K, *T;
    } cases[] = {{false, "40", "0.8", "25"}, {false, "12", "1.7", "4"}, {true, "500", "0.5", "25"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.size) + " " + c.K + " " + c.T);
        ClickOption(w.optPaulyM[c.weight ? 1 : 0]);
        Type(w.txtPaulyM[0], c.size);
        Type(w.txtPaulyM[1], c.K);
        Type(w.txtPaulyM[2], c.T);
        messages->clear();
        QTest::mouseClick(w.cmdPaulyM[frmPaulyM::kCompute], Qt::LeftButton);
        ASSERT_TRUE(messages->messages().empty()) << messages->lastText().toStdString();

        QString equation;
        // Hidden labels are skipped so that an equation belonging to the form not selected cannot
        // be picked up. If none matches, the text stays empty and the pattern check below fails.
        for (const QLabel* label : w.findChildren<QLabel*>())
            if (label->isVisible() && label->text().contains(QStringLiteral("(M) = ")))
                equation = label->text();
        // Group 1 is the logarithm's name and the \1 references force the same one in every term.
        // Group 2 is the constant, groups 3 and 4 the sign and coefficient of the size, 5 the
        // size's name, 6 and 7 belong to K, 8 and 9 to T.
        const QRegularExpressionMatch m = form.match(equation);
        ASSERT_TRUE(m.hasMatch()) << equation.toStdString();
        EXPECT_EQ(m.captured(5), c.weight ? QStringLiteral("Woo") : QStringLiteral("Loo"));
        // The base is taken from the label, and the same choice decides between exp and a power of
        // ten below; mixing the two would give a wrong M from a correct equation.
        const bool natural = m.captured(1) == QStringLiteral("ln");
        const auto log = [natural](double x) { return natural ? std::log(x) : std::log10(x); };
        // Joins an operator and the number after it into one signed coefficient: captures "-" and
        // "0.5" give -0.5. The coefficient groups themselves admit no sign.
        const auto signedAt = [&m](int sign, int value) {
            return (m.captured(sign) == QStringLiteral("-") ? -1.0 : 1.0) * m.captured(value).toDouble();
        };
        const double logM = m.captured(2).toDouble() + signedAt(3, 4) * log(std::atof(c.size)) +
                            signedAt(6, 7) * log(std::atof(c.K)) + signedAt(8, 9) * log(std::atof(c.T));
        const double M = natural ? std::exp(logM) : std::pow(10.0, logM);
        // The window shows five decimals, so rounding alone can differ by half a unit of the last
        // one, 0.000005. The extra 1e-9 absorbs floating-point noise at that edge.
        EXPECT_NEAR(w.txtPaulyM[3]->text().toDouble(), M, 0.5e-5 + 1e-9) << equation.toStdString();

        // Only the printed copy depends on being able to read a PDF; where that is not possible,
        // the check of the window above still counts.
        if (CanReadPdfText()) {
            QPrinter printer;
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(path("equation.pdf"));
            ASSERT_TRUE(w.PrintResult(printer));
            const QStringList printed = LinesWith(PdfText(path("equation.pdf")), QStringLiteral("Empirical equation:"));
            ASSERT_EQ(printed.size(), 1);
            // Runs of spaces from the page layout are collapsed before comparing, and the end of
            // the line is matched because the caption stands in front of the equation.
            EXPECT_TRUE(printed[0].simplified().endsWith(equation)) << printed[0].toStdString();
        }
    }
}

// The Print button prints at once: no question, no printer dialog; the
// default printer (here a PDF file), or, without any printer, a PDF file the
// user names after being told that there is no printer.
TEST_F(CalculatorTest, PaulyMPrintButtonPrintsAtOnce)
{
    struct Case {
        const char* name;
        bool printerInstalled;
        MsgResult noPrinterAnswer; // to the notice that there is no printer
        const char* fileChosen;    // in the save dialog; "" cancels it
        bool printed;
    };
    const Case cases[] = {
        {"default printer", true, MsgResult::OK, "", true},
        {"no printer, PDF file named", false, MsgResult::OK, "named.pdf", true},
        {"no printer, notice cancelled", false, MsgResult::Cancel, "named.pdf", false},
        {"no printer, file dialog cancelled", false, MsgResult::OK, "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        frmPaulyM w;
        w.show();
        Type(w.txtPaulyM[0], "30");
        Type(w.txtPaulyM[1], "0.5");
        Type(w.txtPaulyM[2], "25");
        QTest::mouseClick(w.cmdPaulyM[frmPaulyM::kCompute], Qt::LeftButton);
        // Printing is judged below, so a failed computation ends the test here instead of looking
        // like a printing fault.
        ASSERT_EQ(w.txtPaulyM[3]->text(), "1.07539");

        // Created inside the loop, so every case starts with fresh scripted dialogs and an empty
        // list of print requests.
        ScopedScriptedPrintDialog printer;
        ScopedScriptedFileDialog files;
        const QString defaultOutput = path("default.pdf"), named = path("named.pdf");
        // The cases share one temporary directory. Without this, the named.pdf printed by the
        // second case would still be there in the third, where cancelling must leave no file.
        QFile::remove(defaultOutput);
        QFile::remove(named);
        printer->setPrinterAvailable(c.printerInstalled);
        printer->setDefaultPrinterOutput(defaultOutput);
        messages->clear();
        messages->queueAnswer(c.noPrinterAnswer);
        // A null path stands for the user cancelling the save dialog; otherwise the bare name is
        // placed in the test's directory.
        files->queuePath(*c.fileChosen ? path(c.fileChosen) : QString());
        QTest::mouseClick(w.cmdPaulyM[frmPaulyM::kPrint], Qt::LeftButton);

        const QString output = c.printerInstalled ? defaultOutput : named;
        // QFileInfo reports size 0 for a file that does not exist, so a missing file and an empty
        // one both count as not printed.
        EXPECT_EQ(QFileInfo(output).size() > 0, c.printed);
        if (c.printerInstalled) {
            EXPECT_TRUE(messages->messages().empty());
            ASSERT_EQ(printer->requests().size(), 1u);
            EXPECT_EQ(printer->requests()[0].kind, PrinterDialogKind::Direct);
        } else {
            // The user is told there is no printer; no dialog of a printer.
            EXPECT_TRUE(printer->requests().empty());
            ASSERT_FALSE(messages->messages().empty());
            EXPECT_TRUE(messages->messages()[0].text.startsWith("No printer is installed."));
            // Still a single message after the whole exchange: neither cancelling nor a successful
            // print to the named file raises a second one.
            EXPECT_EQ(messages->messages().size(), 1u) << messages->lastText().toStdString();
        }
    }
}

TEST_F(CalculatorTest, PaulyMReportPairsTheEstimateWithTheInputsItCameFrom)
{
    if (!CanReadPdfText())
        GTEST_SKIP() << "pdftotext (poppler-utils) is needed to read the printout back";
    frmPaulyM w;
    w.show();
    QApplication::setActiveWindow(&w);
    Type(w.txtPaulyM[0], "30");
    Type(w.txtPaulyM[1], "0.5");
    Type(w.txtPaulyM[2], "25");
    QTest::mouseClick(w.cmdPaulyM[frmPaulyM::kCompute], Qt::LeftButton);
    const QString M = w.txtPaulyM[3]->text();
    ASSERT_FALSE(M.isEmpty());
    // Retyped after Compute, not computed again.
    Type(w.txtPaulyM[0], "60");
    Type(w.txtPaulyM[1], "0.9");
    Type(w.txtPaulyM[2], "12");

    ScopedScriptedPrintDialog printer;
    const QString pdf = path("pauly.pdf");
    printer->setDefaultPrinterOutput(pdf);
    QTest::mouseClick(w.cmdPaulyM[frmPaulyM::kPrint], Qt::LeftButton);
    const QString text = PdfText(pdf);
    // Returns what follows the caption on its line. If the caption is on no line or on several, it
    // returns a text such as "(2 lines)", which fails the comparison and says why.
    const auto after = [&text](const QString& caption) {
        const QStringList lines = LinesWith(text, caption);
        return lines.size() == 1 ? lines[0].mid(lines[0].indexOf(caption) + caption.size()).trimmed()
                                 : QStringLiteral("(%1 lines)").arg(lines.size());
    };
    EXPECT_EQ(after("(Loo; in cm):"), "30");
    EXPECT_EQ(after("(K; 1/year):"), "0.5");
    EXPECT_EQ(after("temperature (°C):"), "25");
    EXPECT_EQ(after("(M; 1/year):"), M);
    // The remarks, wrapped, are all on the page: read back word by word,
    // they are the note the window shows, down to its last words.
    const int start = text.indexOf(QStringLiteral("Remarks:"));
    ASSERT_GE(start, 0);
    // The 8 skips the length of "Remarks:". Splitting at any white space, line breaks included,
    // makes the comparison independent of where the printed text wraps.
    const QStringList printed = text.mid(start + 8).split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
    const QStringList note = QStringLiteral("NOTE: The estimate may not apply to organisms other than fish (Pisces), "
                                            "especially not to bivalves and other sessile invertebrates. Moreover, it "
                                            "is valid only if Loo refers to total length.")
                                 .split(QLatin1Char(' '));
    // More words may follow the note on the page, so only the leading ones are compared; fewer
    // would mean that the text was cut off.
    ASSERT_GE(printed.size(), note.size());
    EXPECT_EQ(printed.mid(0, note.size()), note);
}

TEST_F(CalculatorTest, ZFromMeanLength)
{
    // The coding differs from Pauly's table: here a null result means refused, an empty one means
    // accepted with any value per year, and a text must match exactly.
    struct Case {
        bool ault;
        const char *Loo, *K, *Lm, *Lc, *Lmax, *result, *message;
    };
    const char* lmeanMsg = "Entry for Lmean exceeds limits (0.25 to 9999) or is greater than Loo. Please check entry.";
    const char* lcMsg = "Entry for L' exceeds limits (0.25 to 9999) or greater than Lmean. Please check entry.";
    // The first row can be checked by hand: 0.5 * (100 - 50) / (50 - 30) = 1.250. The strict
    // limits are probed with equal values: Lmean equal to Loo, L' equal to Lmean and Lmax equal to
    // Lmean are each refused, while Lmax may equal Loo.
    const Case cases[] = {
        {false, "100", "0.5", "50", "30", "", "1.250/year", nullptr},
        {true, "100", "0.5", "50", "30", "90", "1.218/year", nullptr},
        {true, "100", "0.5", "50", "30", "100", "", nullptr}, // Lmax = Loo is accepted
        {false, "9999", "10", "50", "30", "", "", nullptr},
        {false, "100", "0.5", "100", "30", "", nullptr, lmeanMsg},
        {false, "100", "0.5", "50", "50", "", nullptr, lcMsg},
        {false, "0.2", "0.5", "50", "30", "", nullptr,
         "Entry for Loo exceeds limits (0.25 to 9999). Please check entry."},
        {false, "100", "11", "50", "30", "", nullptr, "Entry for K exceeds limits (0.01 to 10). Please check entry."},
        {true, "100", "0.5", "50", "30", "101", nullptr,
         "Entry for Lmax exceeds limits (0.25 to 9999) or greater than Loo. Please check entry."},
        {true, "100", "0.5", "50", "30", "50", nullptr,
         "Entry for Lmax is not greater than Lmean. Please check entry."},
        {false, "1OO", "0.5", "50", "30", "", nullptr,
         "The input for Loo (\"1OO\") is not a number. Please check input."},
        // A number beyond single precision is out of the range.
        {true, "100", "0.5", "50", "30", "1e308", nullptr,
         "Entry for Lmax exceeds limits (0.25 to 9999) or greater than Loo. Please check entry."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.Loo) + " " + c.Lm + " " + c.Lc + " " + c.Lmax);
        // Both windows are driven through the base type, as they share the boxes: 0 to 3 are Loo,
        // K, Lmean and L', 4 is the result. Box 5, Lmax, is filled for the Ault and Ehrhardt
        // window alone.
        std::unique_ptr<frmBHMort> w(c.ault ? new frmAultErh : new frmBHMort);
        w->show();
        QApplication::setActiveWindow(w.get());
        // A marker that no computation would produce. A refusal must empty it and a success must
        // replace it, since "earlier" does not end in "/year".
        w->txtBHMort[4]->setText("earlier");
        messages->clear();
        Type(w->txtBHMort[0], c.Loo);
        QTest::keyClick(w->txtBHMort[0], Qt::Key_Return);
        EXPECT_EQ(QApplication::focusWidget(), w->txtBHMort[1]);
        Type(w->txtBHMort[1], c.K);
        Type(w->txtBHMort[2], c.Lm);
        Type(w->txtBHMort[3], c.Lc);
        if (c.ault)
            Type(w->txtBHMort[5], c.Lmax);
        QTest::mouseClick(w->cmdBHMort[frmBHMort::kCompute], Qt::LeftButton);
        if (c.result) {
            EXPECT_TRUE(messages->messages().empty()) << messages->lastText().toStdString();
            if (*c.result) {
                EXPECT_EQ(w->txtBHMort[4]->text(), c.result);
            }
            EXPECT_TRUE(w->txtBHMort[4]->text().endsWith("/year"));
        } else {
            ASSERT_EQ(messages->messages().size(), 1u);
            EXPECT_EQ(messages->messages().back().title, "Invalid Input");
            if (c.message) {
                EXPECT_EQ(messages->lastText(), c.message);
            }
            EXPECT_TRUE(w->txtBHMort[4]->text().isEmpty()); // no earlier Z beside refused input
        }
    }
    // Ault and Ehrhardt's Z as shown is the root solved here from the entries
    // as the window reads them (single precision); where no positive Z solves
    // the equation the window says so under its name and shows no number.
    frmAultErh ault;
    ault.show();
    QApplication::setActiveWindow(&ault);
    // Two rows use nearly equal Lmean and L', which drives Z to enormous values. The last two have
    // no root that can be shown, one because none lies above 0 and one because it is too small for
    // three decimals.
    const struct {
        const char* entries[6]; // Loo, K, Lmean, L', -, Lmax
        bool root;
        const char* refusal;
    } aultCases[] = {
        {{"100", "0.5", "50", "49", "", "51"}, true, nullptr},
        {{"100", "0.01", "50", "20", "", "90"}, true, nullptr}, // Beverton and Holt 0.0167
        // Beverton and Holt values of 1.4 million and 11 billion.
        {{"823.3266", "0.18289", "226.76004", "226.75996", "", "823.3266"}, true, nullptr},
        {{"9999", "10", "0.39305639", "0.39304748", "", "9999"}, true, nullptr},
        {{"100", "0.5", "50", "30", "", "60"}, false, "No Z above 0 solves the equation for these entries: Lmean (50.00) must be below 46.39"},
        {{"100", "0.01", "68.8", "30", "", "90"}, false, "The root of the equation lies below 0.001/year"},
    };
    for (const auto& c : aultCases) {
        SCOPED_TRACE(std::string(c.entries[2]) + " " + c.entries[3] + " " + c.entries[5]);
        ault.txtBHMort[4]->setText("earlier");
        // Box 4 is skipped because it holds the result; its place in the entries is an empty
        // filler that keeps the indexes aligned with the boxes.
        for (int i : {0, 1, 2, 3, 5})
            Type(ault.txtBHMort[static_cast<std::size_t>(i)], c.entries[i]);
        messages->clear();
        {
            // The inner block ends the guard right after the click, so it covers Compute and not
            // the reference solution below.
            const HangGuard guard("Compute in the Ault and Ehrhardt window");
            QTest::mouseClick(ault.cmdBHMort[frmBHMort::kCompute], Qt::LeftButton);
        }
        // Single precision matters here. Around 226.76 neighbouring floats are about 0.000015
        // apart, while Lmean and L' in the third row differ by only 0.00008, roughly five such
        // steps. Solving with the unrounded decimals would give a visibly different Z.
        const auto read = [&c](int i) { return static_cast<double>(QString::fromLatin1(c.entries[i]).toFloat()); };
        const std::vector<double> roots = MeanLengthRoots({read(0), read(1), read(2), read(3), read(5)});
        if (c.root) {
            EXPECT_TRUE(messages->messages().empty()) << messages->lastText().toStdString();
            ASSERT_FALSE(roots.empty());
            // The check compares text, so the reference root goes through the same three-decimal
            // format; the last root in the list is the one the window has to show.
            EXPECT_EQ(ault.txtBHMort[4]->text(), FormatNumber(roots.back(), "#0.000") + QStringLiteral("/year"));
        } else {
            // A root may exist and still be refused: below 0.0005 it would round to 0.000 at three
            // decimals and read as no mortality at all.
            EXPECT_TRUE(roots.empty() || roots.back() < 0.0005);
            ASSERT_EQ(messages->messages().size(), 1u);
            const MessageRecord& m = messages->messages().back();
            EXPECT_EQ(m.title, "Ault & Ehrhardt");
            EXPECT_EQ(m.icon, MsgIcon::Exclamation);
            EXPECT_TRUE(m.text.startsWith(QString::fromLatin1(c.refusal))) << m.text.toStdString();
            EXPECT_TRUE(m.text.endsWith(QLatin1Char('.'))) << m.text.toStdString();
            EXPECT_TRUE(ault.txtBHMort[4]->text().isEmpty());
        }
    }
    // The factory hands over a raw pointer, so it is owned here. The title shows that the
    // registered name leads to the derived window and not to its base.
    std::unique_ptr<QWidget> registered(FindAnalysisWindowFactory("frmAultErh")());
    EXPECT_EQ(registered->windowTitle(), "Ault & Ehrhardt...");
}

TEST_F(CalculatorTest, RikhterEfanovAndTheSelectionDataNotice)
{
    frmRikEfa w;
    w.show();
    QApplication::setActiveWindow(&w);
    const char* const outOfRange = "Input exceeds limit (0.10 - 22 years) only. Please check entry.";
    // A null M marks a refused entry. The limits 0.1 and 22 are accepted, 0.09 and 22.01 are not,
    // and an empty box counts as out of range, not as text that is not a number.
    const struct {
        const char* tm;
        const char* M;       // none: refused
        const char* refusal; // the message, where it matters
    } cases[] = {{"0.1", "7.817", nullptr},
                 {"1", "1.360", nullptr},
                 {"2", "0.763", nullptr},
                 {"22", "0.004", nullptr},
                 {"0.09", nullptr, outOfRange},
                 {"22.01", nullptr, outOfRange},
                 {"", nullptr, outOfRange},
                 // Beyond single precision: out of the range, not "not a number".
                 {"1e308", nullptr, outOfRange},
                 {"-1e400", nullptr, outOfRange},
                 {"two", nullptr, "The input for t(mass.) (\"two\") is not a number. Please check input."}};
    for (const auto& [tm, M, refusal] : cases) {
        w.txtRikEfa[1]->setText("earlier");
        messages->clear();
        Type(w.txtRikEfa[0], tm);
        // No button is pressed in this loop: Enter alone has to compute or refuse.
        QTest::keyClick(w.txtRikEfa[0], Qt::Key_Return); // Enter computes
        if (M) {
            EXPECT_EQ(w.txtRikEfa[1]->text(), M) << tm;
        } else {
            ASSERT_EQ(messages->messages().size(), 1u) << tm;
            EXPECT_EQ(messages->lastText(), refusal) << tm;
            EXPECT_TRUE(w.txtRikEfa[1]->text().isEmpty()) << tm; // no earlier M beside refused input
        }
    }
    // The record is cleared at the start of each row, so this looks at the message of the last
    // row, the entry "two".
    EXPECT_EQ(messages->messages().back().title, "Invalid Input");

    messages->clear();
    // The notice appears while the window is being created, before it is shown, which is why the
    // count is checked ahead of show().
    std::unique_ptr<QWidget> munro(FindAnalysisWindowFactory("frmMunro2")());
    ASSERT_EQ(messages->messages().size(), 1u);
    EXPECT_EQ(messages->messages().back().title, "Not Available");
    EXPECT_TRUE(messages->lastText().contains("Help > on the Web"));
    auto* m = qobject_cast<frmMunro2*>(munro.get());
    ASSERT_NE(m, nullptr);
    m->show();
    QTest::mouseClick(m->cmdMSelection[frmMunro2::kProceed], Qt::LeftButton);
    // Proceed must neither repeat the notice nor close the window: the count stays at the one
    // message from creation.
    EXPECT_EQ(messages->messages().size(), 1u);
    EXPECT_TRUE(m->isVisible());
    QTest::mouseClick(m->cmdMSelection[frmMunro2::kClose], Qt::LeftButton);
    EXPECT_FALSE(m->isVisible());
}

TEST_F(CalculatorTest, Hoenig)
{
    // An empty z1 is compared literally, so it demands an empty box. An empty z2 or se only means
    // that no exact value is given for that row.
    struct Case {
        bool model1, model2;
        const char *tmax, *N, *tc, *z1, *z2, *se;
        bool message;
    };
    // Where model 2's input is refused, as with N = 4 or tc equal to tmax, model 1 still delivers
    // its 0.438. An invalid tmax such as 0.09 or 1000 leaves both results empty, since both models
    // need it.
    const Case cases[] = {
        {true, false, "10", "", "", "0.438", "", "", false},
        {false, true, "10", "20", "2", "0.438", "0.402", "0.138", false},
        {true, true, "10", "22", "2", "0.438", "0.413", "", false},
        {true, true, "10", "12.6", "2", "0.438", "", "", false}, // N read as 13
        {true, true, "10", "5000", "2", "0.438", "", "", false},
        {true, true, "10", "1000000000000", "2", "0.438", "", "", false},
        {true, true, "10", "4", "2", "0.438", "", "", true},
        {true, true, "10", "20", "10", "0.438", "", "", true},
        {true, true, "0.09", "20", "2", "", "", "", true},
        {true, true, "1000", "20", "2", "", "", "", true},
        {true, true, "0.1", "20", "0.05", "40.680", "", "", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.tmax) + " " + c.N + " " + c.tc);
        frmHoenig w;
        w.show();
        // A click toggles, so this relies on a new window starting with both models ticked; a
        // fresh window per row keeps that true.
        if (!c.model1)
            QTest::mouseClick(w.chkHoenig[0], Qt::LeftButton);
        if (!c.model2)
            QTest::mouseClick(w.chkHoenig[1], Qt::LeftButton);
        messages->clear();
        Type(w.txtHoenig[0], c.tmax);
        if (c.model2) {
            Type(w.txtHoenig[1], c.N);
            Type(w.txtHoenig[2], c.tc);
        } else {
            // Without model 2 its N box must be disabled, so nothing is typed there.
            EXPECT_FALSE(w.txtHoenig[1]->isEnabled());
        }
        QTest::mouseClick(w.cmdHoenig[frmHoenig::kCompute], Qt::LeftButton);
        EXPECT_EQ(!messages->messages().empty(), c.message) << messages->lastText().toStdString();
        EXPECT_EQ(w.txtHoenig[3]->text(), c.z1);
        if (*c.z2) {
            EXPECT_EQ(w.txtHoenig[4]->text(), c.z2);
        }
        if (*c.se) {
            EXPECT_EQ(w.txtHoenig[5]->text(), c.se);
        }
        if (c.message) {
            // A message must come with an empty model 2 result, so no partial or stale Z stands
            // beside the refusal.
            EXPECT_TRUE(w.txtHoenig[4]->text().isEmpty());
            // Every refusal, the shared input checks' too, under the window's name.
            for (const MessageRecord& m : messages->messages()) {
                EXPECT_EQ(m.title, "Hoenig Model") << m.text.toStdString();
                EXPECT_TRUE(m.text.endsWith(QLatin1Char('.'))) << m.text.toStdString();
            }
        }
        // Covers accepted rows without a listed z2, such as N = 5000: some value has to appear
        // even though it is not compared here.
        if (!c.message && c.model2) {
            EXPECT_FALSE(w.txtHoenig[4]->text().isEmpty());
        }
    }
    // N = 130 and N = 5000 against the table: Z of 1/(8 c1).
    const std::pair<const char*, const char*> rows[] = {{"130", "0.648"}, {"5000", "0.912"}};
    // The 8 is tmax - tc = 10 - 2. A Z of 0.648 thus corresponds to a c1 of about 0.193 for N =
    // 130, and 0.912 to about 0.137 for N = 5000.
    for (const auto& [N, Z] : rows) {
        frmHoenig w;
        w.show();
        Type(w.txtHoenig[0], "10");
        Type(w.txtHoenig[1], N);
        Type(w.txtHoenig[2], "2");
        QTest::mouseClick(w.cmdHoenig[frmHoenig::kCompute], Qt::LeftButton);
        EXPECT_EQ(w.txtHoenig[4]->text(), Z) << N;
    }

    // No model ticked: Compute says so and stays enabled; Close closes.
    frmHoenig w;
    w.show();
    // Unticking both boxes leaves no model that needs tc, so its box must be empty and disabled
    // before Compute is tried.
    QTest::mouseClick(w.chkHoenig[0], Qt::LeftButton);
    QTest::mouseClick(w.chkHoenig[1], Qt::LeftButton);
    EXPECT_TRUE(w.txtHoenig[2]->text().isEmpty());
    EXPECT_FALSE(w.txtHoenig[2]->isEnabled());
    messages->clear();
    QTest::mouseClick(w.cmdHoenig[frmHoenig::kCompute], Qt::LeftButton);
    ASSERT_EQ(messages->messages().size(), 1u);
    EXPECT_EQ(messages->messages().back().title, "No Selection");
    EXPECT_TRUE(w.cmdHoenig[frmHoenig::kCompute]->isEnabled());
    // Ticking model 2 again enables the tc box but must not bring back or invent a value for it.
    QTest::mouseClick(w.chkHoenig[1], Qt::LeftButton);
    EXPECT_TRUE(w.txtHoenig[2]->isEnabled());
    EXPECT_TRUE(w.txtHoenig[2]->text().isEmpty());
    QTest::mouseClick(w.chkHoenig[1], Qt::LeftButton);
    QTest::mouseClick(w.cmdHoenig[frmHoenig::kClose], Qt::LeftButton);
    EXPECT_FALSE(w.isVisible());
}
