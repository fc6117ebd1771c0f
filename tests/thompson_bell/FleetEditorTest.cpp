// The fleet editor used as a user uses it: typing, saving, refusals,
// closing with unsaved changes, Save As, print and export.
#include "TBFixtures.h"
#include "WindowWaits.h"

#include "core/FileDialogService.h"
#include "core/MessageService.h"
#include "datafiles/FleetFile.h"
#include "editors/other/frmFLT.h"
#include "common/SpreadGrid.h"
#include "common/SpreadGridModel.h"

#include <QFile>
#include <QLineEdit>
#include <QPrinter>
#include <QTest>
#include <QTextEdit>

namespace {

// Drives real fleet editor windows over copies of an empty fleet template in a temporary folder,
// with scripted answers in place of message boxes and file dialogs. The caption carries the file
// path: openEditor sets it, and saving and opening, which take no path, work on that file.
// openEditor does not load the file, so a test that wants the stored texts calls OpenFile itself.
// Results are checked by reading the file back with ReadFleetFile, independently of the window.
class FleetEditorTest : public TempDirTest {
protected:
    std::unique_ptr<frmFLT> openEditor(const QString& file)
    {
        auto w = std::make_unique<frmFLT>();
        w->SetCaption(file);
        w->show();
        EXPECT_TRUE(WaitExposed(w.get()));
        return w;
    }
    static void type(frmFLT& w, const QString& name, const QString& remarks)
    {
        // Key events go to the focused box, and selecting all first makes the typed text replace
        // what was there. An empty text types nothing, so it leaves the old content in place.
        w.fleetName()->setFocus();
        w.fleetName()->selectAll();
        QTest::keyClicks(w.fleetName(), name);
        QTest::keyClick(w.fleetName(), Qt::Key_Return); // moves on to the remarks
        EXPECT_TRUE(w.rtxt->hasFocus());
        w.rtxt->selectAll();
        QTest::keyClicks(w.rtxt, remarks);
    }
};

TEST_F(FleetEditorTest, SaveRefusalsAndReopen)
{
    const QString file = CopyTemplateTo(QStringLiteral("FLT"), dir_.path(), QStringLiteral("trawl"));
    // Declared before the editors, so it is destroyed after them and is still in place whenever
    // one of them asks something.
    ScopedScriptedResponder messages;
    auto w = openEditor(file);
    const struct {
        const char* name;
        const char* remarks;
        const char* message;
    } refusals[] = {
        {"", "", "The fields Name of the fleet and Remarks are required. Please fill appropriate values."},
        {"  ", "x", "The field Name of the fleet is required. Please fill appropriate values."},
        {"Trawl", " ", "The field Remarks is required. Please fill appropriate values."},
    };
    for (const auto& r : refusals) {
        w->fleetName()->setText(QString::fromLatin1(r.name));
        w->rtxt->setPlainText(QString::fromLatin1(r.remarks));
        // Cleared on every round, so that lastText can only come from the save that follows.
        messages->clear();
        EXPECT_FALSE(w->SaveFile());
        EXPECT_EQ(messages->lastText(), QString::fromLatin1(r.message));
        FleetHeader h;
        // The untouched template copy does not read as a fleet file, so a successful read here
        // would mean a refused save had written something.
        EXPECT_FALSE(ReadFleetFile(file, h)) << "nothing was written";
    }
    type(*w, QStringLiteral(" Trawl "), QStringLiteral("Bottom trawlers"));
    EXPECT_FALSE(w->IsSaved());
    EXPECT_TRUE(w->SaveFile());
    EXPECT_TRUE(w->IsSaved());
    FleetHeader h;
    ASSERT_TRUE(ReadFleetFile(file, h));
    // Blanks count only when deciding whether the name is empty: "  " is refused above, while "
    // Trawl " is stored with its outer spaces.
    EXPECT_EQ(h.fleetName, " Trawl ");
    EXPECT_EQ(h.remarks, "Bottom trawlers");

    auto again = openEditor(file);
    ASSERT_TRUE(again->OpenFile());
    EXPECT_EQ(again->fleetName()->text(), " Trawl ");
    EXPECT_EQ(again->rtxt->toPlainText(), "Bottom trawlers");
    // Filling the boxes from the file must not count as an edit, or closing an untouched editor
    // would ask to save.
    EXPECT_TRUE(again->IsSaved());
}

TEST_F(FleetEditorTest, TheNameBoxShowsALongFleetNameWhole)
{
    const QString file = CopyTemplateTo(QStringLiteral("FLT"), dir_.path(), QStringLiteral("trawl"));
    ScopedScriptedResponder messages;
    auto w = openEditor(file);
    w->activateWindow();
    const QString name = QStringLiteral("Commercial bottom trawlers, Manila Bay");
    type(*w, name, QStringLiteral("r"));
    QLineEdit* box = w->fleetName();
    EXPECT_EQ(box->text(), name);
    // Room for the text, the frame and the box's own margins: nothing scrolled out of sight.
    EXPECT_GE(box->width(), box->fontMetrics().horizontalAdvance(name) + 12) << box->width();
    // The cursor stands after the last typed character, so its x is the text width plus the margin
    // when nothing is scrolled. A text 300 pixels wide scrolled by 40 would put it near 260 and
    // fail.
    EXPECT_GE(box->inputMethodQuery(Qt::ImCursorRectangle).toRect().center().x(), box->fontMetrics().horizontalAdvance(name))
        << "the text is scrolled";
}

TEST_F(FleetEditorTest, ClosingAsksYesNoCancelAndStaysOpenOnRefusedSave)
{
    const QString file = CopyTemplateTo(QStringLiteral("FLT"), dir_.path(), QStringLiteral("seine"));
    ScopedScriptedResponder messages;
    auto w = openEditor(file);
    // The remarks stay empty on purpose: the window has unsaved changes, yet saving them is
    // refused.
    type(*w, QStringLiteral("Seine"), QString());

    // The answer is queued before close(), because the question is asked and answered inside that
    // call.
    messages->queueAnswer(MsgResult::Cancel);
    EXPECT_FALSE(w->close());
    EXPECT_TRUE(w->isVisible());
    // A fatal check, since the next lines index the first message.
    ASSERT_FALSE(messages->messages().empty());
    EXPECT_EQ(messages->messages()[0].buttons, MsgButtons::YesNoCancel);
    EXPECT_TRUE(messages->messages()[0].text.contains(file));

    messages->clear();
    messages->queueAnswer(MsgResult::Yes); // the save is refused: no remarks
    EXPECT_FALSE(w->close());
    EXPECT_TRUE(messages->saw(QStringLiteral("The field Remarks is required.")));

    // With the remarks filled in, the same Yes answer now saves and lets the window close.
    w->rtxt->setPlainText(QStringLiteral("Purse seiners"));
    messages->clear();
    messages->queueAnswer(MsgResult::Yes);
    EXPECT_TRUE(w->close());
    FleetHeader h;
    ASSERT_TRUE(ReadFleetFile(file, h));
    EXPECT_EQ(h.remarks, "Purse seiners");

    auto other = openEditor(file);
    ASSERT_TRUE(other->OpenFile());
    other->rtxt->setPlainText(QStringLiteral("changed"));
    messages->clear();
    // No closes without writing: the file still holds the remarks of the earlier save.
    messages->queueAnswer(MsgResult::No);
    EXPECT_TRUE(other->close());
    ASSERT_TRUE(ReadFleetFile(file, h));
    EXPECT_EQ(h.remarks, "Purse seiners");
}

TEST_F(FleetEditorTest, SaveAsPrintAndExport)
{
    const QString file = CopyTemplateTo(QStringLiteral("FLT"), dir_.path(), QStringLiteral("old"));
    ScopedScriptedResponder messages;
    auto w = openEditor(file);
    type(*w, QStringLiteral("Longline"), QStringLiteral("first"));
    ASSERT_TRUE(w->SaveFile());
    // Left unsaved, so the two files can be told apart: Save As must write "second" to the new
    // file and leave "first" in the old one.
    w->rtxt->setPlainText(QStringLiteral("second"));
    const QString renamed = path(QStringLiteral("new"));
    ASSERT_TRUE(w->SaveFileAs(renamed));
    // The path was given without an extension; Save As adds .flt, and the caption moves to the new
    // file.
    EXPECT_EQ(w->Caption(), renamed + QStringLiteral(".flt"));
    FleetHeader h;
    ASSERT_TRUE(ReadFleetFile(file, h));
    EXPECT_EQ(h.remarks, "first");
    ASSERT_TRUE(ReadFleetFile(renamed + QStringLiteral(".flt"), h));
    EXPECT_EQ(h.remarks, "second");
    // A Save As that cannot be written keeps the caption.
    EXPECT_FALSE(w->SaveFileAs(path(QStringLiteral("no/such/folder/x.flt"))));
    EXPECT_EQ(w->Caption(), renamed + QStringLiteral(".flt"));

    // Fills the output grid that is read next.
    ASSERT_TRUE(w->GenerateOutput());
    const SpreadGridModel& out = *w->grdOutput()->model();
    EXPECT_EQ(out.MaxRows(), 6);
    EXPECT_EQ(out.MaxCols(), 2);
    // Text takes the column first, then the row: the grid has 2 columns and 6 rows, so (2, 6) is
    // its last cell.
    EXPECT_EQ(out.Text(1, 2), "Fleet Identification File");
    EXPECT_EQ(out.Text(1, 4), "Filename: " + w->Caption());
    EXPECT_EQ(out.Text(2, 5), "Longline");
    EXPECT_EQ(out.Text(2, 6), "second");

    QPrinter printer;
    // PDF output to a file lets printing be tested without a printer.
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path(QStringLiteral("fleet.pdf")));
    EXPECT_TRUE(w->PrintFile(printer));
    EXPECT_GT(QFile(path(QStringLiteral("fleet.pdf"))).size(), 0);

    ScopedScriptedFileDialog dialogs;
    // Queued before Export, which takes no path and gets it from the file dialog.
    dialogs->queuePath(path(QStringLiteral("fleet.tab")));
    w->Export();
    QFile tab(path(QStringLiteral("fleet.tab")));
    ASSERT_TRUE(tab.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(tab.readAll());
    EXPECT_TRUE(text.contains(QStringLiteral("Fleet name:\tLongline")));
}

} // namespace
