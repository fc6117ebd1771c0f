// The regression window driven as a user drives it: Support ▸ Regression
// Analysis with an XY file active, each function chosen in the list, the
// constant prompts answered, refused and cancelled, printing to PDF and
// saving the plot as a bitmap.
#include "DrawnTickLabels.h"
#include "FileContents.h"
#include "OtherEditorFixture.h"

#include "common/EditorRegistry.h"
#include "common/NumericInput.h"
#include "core/FileDialogService.h"
#include "core/InputBoxService.h"
#include "core/MessageService.h"
#include "core/SettingsStore.h"
#include "editors/frame/EditorFrame.h"
#include "editors/other/RegisterOtherEditors.h"
#include "editors/other/frmRegress.h"
#include "graphics/PictureArea.h"
#include "graphics/PrintDialogService.h"
#include "shell/frmMain.h"
#include "storage/Database.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTest>

#include <cmath>

namespace {
QString makeXY(const QString& file, const QString& values,
              const QString& header = QStringLiteral("'Growth of Upeneus', 'Age (years)', 'Length (cm)', ''"))
{
    QFile::copy(TemplatePath("XYF"), file);
    QFile(file).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    Database db(file);
    db.execute("INSERT INTO \"XYF\" VALUES (" + header + ")");
    db.execute("INSERT INTO \"XYF_Measures\" VALUES " + values);
    return file;
}

void choose(frmRegress& w, int function)
{
    // One arrow key from the item beside it chooses the function, as a click in the list does.
    {
        const QSignalBlocker quiet(w.cmbRegress);
        w.cmbRegress->setCurrentIndex(function == 1 ? 1 : function - 2);
    }
    w.cmbRegress->setFocus();
    QTest::keyClick(w.cmbRegress, function == 1 ? Qt::Key_Up : Qt::Key_Down);
}

QString box(const frmRegress& w, int i) { return w.txtRegress[static_cast<std::size_t>(i)]->text(); }

// The main window shown, the file opened in it as the active file and the
// regression window opened from the menu on it; null when either fails.
frmRegress* OpenRegression(frmMain& main, const QString& file)
{
    main.show();
    TriggerChoosing(main.action("mnuFileOpen"), file);
    if (ActiveFilePath() != file)
        return nullptr;
    main.action("RegressMenu")->trigger();
    return main.findChild<frmRegress*>("frmRegress");
}
} // namespace

TEST_F(OtherEditorTest, TheRegressionWindowFitsTheActiveXYFileUnderEachFunction)
{
    ScopedEditorFactories editors({"XYF"}, RegisterOtherEditors);
    const QString file = makeXY(path("growth.xyf"), "(1, 2), (4, 16), (9, 54)");
    {
        ScopedScriptedResponder responder;
        ScopedScriptedInputBox input;
        frmMain main;
        frmRegress* w = OpenRegression(main, file);
        ASSERT_NE(w, nullptr);
        // Function 1 at once, without a prompt.
        EXPECT_EQ(w->shownFunction(), 1);
        EXPECT_EQ(box(*w, 0), "3");
        EXPECT_TRUE(input->requests().empty());
        EXPECT_TRUE(responder->messages().empty()) << responder->lastText().toStdString();

        // Function 3 on Y = 2 X^1.5.
        choose(*w, 3);
        EXPECT_EQ(w->shownFunction(), 3);
        EXPECT_EQ(box(*w, 1), "0.3010");
        EXPECT_EQ(box(*w, 5), "1.5000");
        EXPECT_EQ(w->txtTitle[1]->text(), "Age (years)");

        // Function 7: the default names 1.25 times the largest Y; 54 is refused, then cancelled.
        input->queueText("54");
        choose(*w, 7);
        ASSERT_EQ(input->requests().size(), 1u);
        EXPECT_EQ(input->requests()[0].prompt, "Enter constant (C) to use.");
        EXPECT_EQ(input->requests()[0].title, "Function: ln(1-Y/C) = a + b * X");
        EXPECT_EQ(input->requests()[0].defaultText, "67.500");
        EXPECT_EQ(responder->lastText(),
                  "Input caused an undefined results. Constant should be greater than 54.000. Please try again.");
        EXPECT_EQ(responder->messages().back().title, "invalid Input");
        EXPECT_EQ(w->cmbRegress->currentIndex(), 2); // back on the function shown
        EXPECT_EQ(box(*w, 5), "1.5000");
        input->queueCancel();
        choose(*w, 8);
        EXPECT_EQ(w->shownFunction(), 3);
        EXPECT_EQ(w->cmbRegress->currentIndex(), 2);

        // Every function in turn, constants accepted.
        for (int f = 1; f <= 9; ++f) {
            SCOPED_TRACE(f);
            if (f == 7)
                input->queueText("67.5");
            if (f == 8 || f == 9)
                input->queueText("2");
            const std::size_t before = responder->messages().size();
            choose(*w, f);
            EXPECT_EQ(w->shownFunction(), f);
            EXPECT_EQ(responder->messages().size(), before) << responder->lastText().toStdString();
            EXPECT_EQ(box(*w, 0), "3");
        }

        // Print to PDF, then the plot saved as a bitmap.
        {
            ScopedScriptedPrintDialog print;
            print->queuePrint(path("regression.pdf"));
            QTest::mouseClick(w->cmdRegress[0], Qt::LeftButton);
        }
        EXPECT_GT(QFile(path("regression.pdf")).size(), 0);
        {
            ScopedScriptedPrintDialog print;
            ScopedScriptedFileDialog dialog;
            print->queueSaveAsBitmap();
            dialog->queuePath(path("regression.bmp"));
            QTest::mouseClick(w->cmdRegress[0], Qt::LeftButton);
        }
        EXPECT_GT(QFile(path("regression.bmp")).size(), 0);
        EXPECT_EQ(w->picRegress->image().pixelColor(w->picRegress->image().width() / 2, 2), QColor(Qt::white));

        // Data a function cannot take, in a file changed since the results
        // shown: the message, and none of those results is left.
        Database(file).execute("INSERT INTO \"XYF_Measures\" VALUES (0, 5)");
        const std::size_t before = responder->messages().size();
        choose(*w, 5);
        ASSERT_EQ(responder->messages().size(), before + 1);
        EXPECT_TRUE(responder->lastText().contains("logarithm of X")) << responder->lastText().toStdString();
        EXPECT_EQ(w->shownFunction(), 0);
        EXPECT_EQ(box(*w, 0), "");
        EXPECT_EQ(box(*w, 5), "");
        EXPECT_EQ(w->cmbRegress->currentIndex(), 4);
        EXPECT_FALSE(w->lblOutOfDate->isHidden());

        // Another file type active: the main window's XY message.
        SetActiveFilePath(path("other.lfq"));
        choose(*w, 1);
        EXPECT_EQ(responder->lastText(),
                  "This routine requires two-column regression data file (XYF). Please load before proceeding.");
        EXPECT_EQ(responder->messages().back().title, "Regression Analysis"); // the window's name, not the program's
        QTest::mouseClick(w->cmdRegress[1], Qt::LeftButton);
    }
}

TEST_F(OtherEditorTest, TheRegressionWindowSaysHowManyIncompletePointsItLeftOut)
{
    ScopedEditorFactories editors({"XYF"}, RegisterOtherEditors);
    const QString file = makeXY(path("gaps.xyf"), "(1, 3), (2, NULL), (3, 7), (NULL, 4), (5, 11)");
    ScopedScriptedResponder responder;
    frmMain main;
    main.show();
    TriggerChoosing(main.action("mnuFileOpen"), file);
    ASSERT_EQ(ActiveFilePath(), file);
    responder->clear();
    main.action("RegressMenu")->trigger();
    auto* w = main.findChild<frmRegress*>("frmRegress");
    ASSERT_NE(w, nullptr);
    // Y = 1 + 2X through the three complete points, and the user told of the two others.
    EXPECT_EQ(box(*w, 0), "3");
    EXPECT_EQ(box(*w, 1), "1.0000");
    EXPECT_EQ(box(*w, 5), "2.0000");
    ASSERT_EQ(responder->messages().size(), 1u);
    EXPECT_EQ(responder->lastText(), "2 of the file's points had no X or no Y and were left out of the regression.");
    EXPECT_EQ(responder->messages()[0].title, "Incomplete Points");
    // Each function chosen says it again.
    choose(*w, 3);
    EXPECT_EQ(responder->messages().size(), 2u);
}

// The regression's plot saved as a bitmap over its own XY file, open in the
// XY editor: the editor is asked about first (No writes nothing); on Yes the
// bitmap replaces the file whole, the editor says so and keeps its rows,
// unsaved, and the window's results are no longer those of the file.
TEST_F(OtherEditorTest, ThePlotSavedAsABitmapOverTheXYFileOpenInItsEditorAsksThatEditorAndTellsIt)
{
    ScopedEditorFactories editors({"XYF"}, RegisterOtherEditors);
    const QString file = makeXY(path("xy1.xyf"), "(1, 2), (4, 16), (9, 54)");
    ScopedScriptedResponder responder;
    frmMain main;
    main.show();
    TriggerChoosing(main.action("mnuFileOpen"), file);
    auto* editor = dynamic_cast<EditorFrame*>(main.activeEditor());
    ASSERT_NE(editor, nullptr);
    main.action("RegressMenu")->trigger();
    auto* w = main.findChild<frmRegress*>("frmRegress");
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(box(*w, 0), "3");
    const QByteArray before = FileBytes(file);
    const QString question = "The file " + file +
                             " is open in an editor. The bitmap replaces it, and the editor keeps what it shows, "
                             "saved in no file until it is saved again. Do you want to replace the file?";
    const auto saveAsBitmap = [&](MsgResult answer) {
        ScopedScriptedPrintDialog print;
        ScopedScriptedFileDialog dialog;
        print->queueSaveAsBitmap();
        dialog->queuePath(file);
        responder->clear();
        responder->queueAnswer(answer);
        QTest::mouseClick(w->cmdRegress[0], Qt::LeftButton);
    };

    saveAsBitmap(MsgResult::No);
    ASSERT_EQ(responder->messages().size(), 1u) << responder->lastText().toStdString();
    EXPECT_EQ(responder->messages()[0].text, question);
    EXPECT_EQ(responder->messages()[0].title, "File Open in an Editor");
    EXPECT_EQ(FileBytes(file), before);
    EXPECT_FALSE(editor->HasUnsavedChanges());
    EXPECT_TRUE(w->lblOutOfDate->isHidden());

    saveAsBitmap(MsgResult::Yes);
    QStringList texts;
    for (const MessageRecord& m : responder->messages())
        texts << m.text;
    ASSERT_GE(texts.size(), 3) << texts.join('|').toStdString();
    EXPECT_EQ(texts[0], question);
    EXPECT_TRUE(texts.contains("The file " + file +
                               " was replaced by a bitmap. This editor keeps what it shows; save it to write the "
                               "file again."))
        << texts.join('|').toStdString();
    EXPECT_EQ(texts.back(), "The plot was saved in " + file + ".");
    QImage saved;
    EXPECT_TRUE(saved.load(file, "BMP"));
    EXPECT_FALSE(saved.isNull());
    // The editor keeps its three points, to be saved again.
    EXPECT_EQ(editor->grdData()->MaxRows(), 3);
    EXPECT_EQ(editor->grdData()->Text(2, 3).toDouble(), 54.0);
    EXPECT_TRUE(editor->HasUnsavedChanges());
    EXPECT_FALSE(w->lblOutOfDate->isHidden());
    // No building file is left beside it.
    for (const QString& name : QDir(QFileInfo(file).absolutePath()).entryList(QDir::Files | QDir::Hidden))
        EXPECT_FALSE(name.contains(".tanvo-")) << name.toStdString();
}

// Tick labels of data below one unit (lengths in metres, weights in
// kilograms) carry the decimals of the data's own power of ten, so that each
// names its tick (0.013, 0.026, not 0.0 for all four); data of whole units
// keep one decimal. Each label is the value at its tick's place, a round
// step from the next (the quarters of 5.15 were labelled 1.3 for 1.2875).
TEST_F(OtherEditorTest, TheRegressionPlotsTickLabelsNameTheirTicksForDataBelowOneUnit)
{
    ScopedEditorFactories editors({"XYF"}, RegisterOtherEditors);
    struct Case {
        const char* name;
        QString values;
        int xDecimals, yDecimals;
    };
    // Data spanning less than one unit are labelled as the same data a
    // thousand times larger: one decimal of thousandths.
    const Case cases[] = {
        {"metres", "(0.0125, 0.0021), (0.0225, 0.0118), (0.0325, 0.0349), (0.0515, 0.138)", 4, 4},
        {"centimetres", "(1.25, 2.1), (2.25, 11.8), (3.25, 34.9), (5.15, 138)", 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = makeXY(path(QString::fromLatin1(c.name) + ".xyf"), c.values,
                                    QStringLiteral("'Weight of Stolephorus', 'Length', 'Weight', ''"));
        ScopedScriptedResponder responder;
        frmMain main;
        frmRegress* w = OpenRegression(main, file);
        ASSERT_NE(w, nullptr);
        ASSERT_EQ(box(*w, 0), "4") << responder->lastText().toStdString();
        // Each label reads back as its tick's value within half its last
        // decimal: the place it stands at, along an axis from 0 to the largest value.
        struct Axis {
            const char* name;
            std::vector<DrawnTickLabel> labels;
            double largest;
            int decimals;
            double origin, length; // where the axis starts and how long it is, in picture units
            bool down;
        };
        const Axis axes[] = {
            {"x", TickLabelsBelow(*w->picRegress, 85), c.name[0] == 'm' ? 0.0515 : 5.15, c.xDecimals, 20, 65, false},
            {"y", TickLabelsLeft(*w->picRegress, 20), c.name[0] == 'm' ? 0.138 : 138, c.yDecimals, 85, 70, true},
        };
        for (const Axis& a : axes) {
            SCOPED_TRACE(a.name);
            ASSERT_GE(a.labels.size(), 3u);
            ExpectLabelsNameRoundTicks(
                a.labels,
                [&](double v) {
                    return a.down ? a.origin - v / a.largest * a.length : a.origin + v / a.largest * a.length;
                },
                StepsFrom::Zero);
            for (const DrawnTickLabel& label : a.labels) {
                const QString decimals = label.text.section(QLatin1Char('.'), 1);
                EXPECT_EQ(decimals.size(), a.decimals) << label.text.toStdString();
            }
        }
        ExpectTickLabelsBelowApart(*w->picRegress, 85);
        ExpectTickLabelsLeftApart(*w->picRegress, 20);
        QTest::mouseClick(w->cmdRegress[1], Qt::LeftButton);
    }
}
