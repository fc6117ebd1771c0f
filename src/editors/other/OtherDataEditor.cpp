/*
 * Builds the window that a concrete record-file editor fills in, and runs its whole life from
 * typing to saving, reporting and closing. A derived constructor adds its header boxes to the
 * layout made here and then calls finishFrame, which creates the remarks box, lays out the window
 * and connects the grid's signals. Opening, saving and reporting each do the common work and hand
 * the file-specific part to readFile, writeFile or fillReport. Two flags tie it together: isSaved_
 * is cleared by edits and consulted on closing, and loading_ marks the time in which a file is
 * being read. The caption doubles as the path of the stored file.
 */
#include "editors/other/OtherDataEditor.h"

#include "common/DbGridHelpers.h"
#include "common/EditorClosing.h"
#include "common/EditorRegistry.h"
#include "common/GridLayout.h"
#include "common/NumericInput.h"
#include "common/ReportGridOutput.h"
#include "common/SpreadGrid.h"
#include "common/WaitCursor.h"
#include "core/FileDialogService.h"
#include "core/MessageService.h"
#include "core/ProgramFolder.h"
#include "datafiles/DataReaders.h"
#include "datafiles/Database.h"
#include "datafiles/TemplateFileSave.h"

#include <QAbstractItemDelegate>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateTime>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QTextEdit>
#include <QVBoxLayout>

#include <algorithm>
#include <charconv>

namespace {
// Light yellow of the header boxes.
const QColor kBoxColor(255, 255, 192);
// 6300 twips at 15 twips per pixel: the smallest window.
constexpr int kMinimumSide = 420;

void showSaveFailure(const QString& reason)
{
    ShowMessage(QStringLiteral("File Save Error. File not saved!\n") + reason, MsgButtons::OK, MsgIcon::Exclamation,
                QStringLiteral("Save Failed"));
}
} // namespace

// Creates only what the derived constructor needs to start with. The remarks box rtxt stays null
// and the frames have no place in a window layout until finishFrame runs.
OtherDataEditor::OtherDataEditor(const QString& typeCode, QWidget* parent) : EditorWindow(parent), typeCode_(typeCode)
{
    fra[0] = new QGroupBox(QStringLiteral("Headers"), this);
    fra[0]->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    headerLayout_ = new QGridLayout(fra[0]);
    // Text boxes span columns 1 to 4 and stretch; lists keep their width.
    headerLayout_->setColumnStretch(4, 1);
    fra[1] = new QGroupBox(this);
    grdData_ = new SpreadGrid(fra[1]);
    grdData_->setObjectName(QStringLiteral("grdData"));
    Label1 = new QLabel(QStringLiteral("Remarks"), fra[1]);
    Label1->setObjectName(QStringLiteral("Label1"));
    grdOutput_ = new SpreadGrid(this);
    grdOutput_->setObjectName(QStringLiteral("grdOutput"));
    grdOutput_->hide();
}

void OtherDataEditor::watchHeaderBox(QWidget* box)
{
    QPalette palette = box->palette();
    palette.setColor(QPalette::Base, kBoxColor);
    box->setPalette(palette);
    // textEdited and activated are emitted for the user's actions only, so setting a box from code
    // while a file is read does not mark the window unsaved, and no test of loading_ is needed.
    if (auto* edit = qobject_cast<QLineEdit*>(box))
        connect(edit, &QLineEdit::textEdited, this, [this] { markUnsaved(); });
    else if (auto* list = qobject_cast<QComboBox*>(box))
        connect(list, &QComboBox::activated, this, [this] { markUnsaved(); });
}

// Call it once, after the header boxes and any grid note exist: the tab order is taken from the
// boxes found in the header frame, and the note is placed only here.
void OtherDataEditor::finishFrame(const QString& dataCaption, const QString& cornerTitle,
                                  std::vector<DataColumnSpec> columns, std::vector<QWidget*> requiredControls)
{
    requiredControls_ = std::move(requiredControls);
    columns_ = std::move(columns);
    fra[1]->setTitle(dataCaption);

    // Remarks after the grid in the tab order: created here.
    rtxt = new QTextEdit(fra[1]);
    rtxt->setAcceptRichText(false);
    // textChanged is also emitted when code sets the text, unlike the signals of the header boxes,
    // so the remarks read from a file have to be told apart by loading_.
    connect(rtxt, &QTextEdit::textChanged, this, [this] {
        if (!loading_)
            markUnsaved();
    });
    auto* remarks = new QVBoxLayout;
    remarks->addWidget(Label1);
    remarks->addWidget(rtxt, 1);
    auto* data = new QHBoxLayout(fra[1]);
    if (gridNote_) {
        auto* left = new QVBoxLayout;
        left->addWidget(gridNote_);
        left->addWidget(grdData_, 1);
        data->addLayout(left);
    } else {
        data->addWidget(grdData_);
    }
    data->addLayout(remarks, 1);
    // Tab order: the header boxes as created, then the grid, then the remarks.
    QWidget* previous = nullptr;
    // Labels and other children that do not take the focus by Tab are skipped, so the chain links
    // input boxes only.
    for (QWidget* box : fra[0]->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (!(box->focusPolicy() & Qt::TabFocus))
            continue;
        if (previous)
            setTabOrder(previous, box);
        previous = box;
    }
    if (previous)
        setTabOrder(previous, grdData_);
    setTabOrder(grdData_, rtxt);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(fra[0]);
    layout->addWidget(fra[1], 1);
    setMinimumSize(kMinimumSide, kMinimumSide);

    // The grid: the data columns, one row, the titles and widths.
    const int cols = static_cast<int>(columns_.size());
    grdData_->SetMaxCols(cols);
    grdData_->SetText(0, 0, cornerTitle);
    grdData_->SetColWidth(0, 5);
    // Grid columns count from 1, with row 0 and column 0 for the titles, while columns_ counts
    // from 0; hence c - 1.
    for (int c = 1; c <= cols; ++c) {
        grdData_->SetText(c, 0, columns_[static_cast<std::size_t>(c - 1)].title);
        grdData_->SetColWidth(c, columns_[static_cast<std::size_t>(c - 1)].width);
    }
    grdData_->SetRowHeight(0, 12);
    setDataRows(1);
    // The grid is fixed to the width of its columns plus row header, frame, scroll bar and 4 spare
    // pixels, so widening the window gives the room to the remarks.
    int width = grdData_->verticalHeader()->width() + 2 * grdData_->frameWidth() +
                grdData_->verticalScrollBar()->sizeHint().width() + 4;
    for (int c = 0; c < cols; ++c)
        width += grdData_->columnWidth(c);
    grdData_->setFixedWidth(width);

    connect(grdData_, &SpreadGrid::Change, this, [this](int, int) { markUnsaved(); });
    connect(grdData_, &SpreadGrid::Advance, this, [this] { addRowAtEnd(); });
    connect(grdData_, &SpreadGrid::LeaveCell, this,
            [this](int col, int row, int, int, bool*) { CheckCellValues(col, row); });
    connect(grdData_, &SpreadGrid::MouseUp, this, [this](int button, int, int x, int y) {
        if (button == 2)
            ShowTablesMenu(grdData_->viewport()->mapToGlobal(QPoint(x, y)));
    });
    // Enter that ends the typing of a cell moves on as Enter on the grid does.
    connect(grdData_->itemDelegate(), &QAbstractItemDelegate::closeEditor, this,
            [this](QWidget*, QAbstractItemDelegate::EndEditHint hint) {
                // Qt's delegates give this hint when Enter commits the text. Tab, Escape and loss
                // of focus give others, so those do not trigger the jump to the next row.
                if (hint == QAbstractItemDelegate::SubmitModelCache)
                    enterInGrid();
            });
    grdData_->installEventFilter(this);

    SetCaption(QString());
    isSaved_ = true;
}

void OtherDataEditor::applyColumnFormats(int firstRow, int lastRow)
{
    SpreadGridModel& m = *grdData_->model();
    // An empty grid arrives here as rows 1 to 0 and has nothing to format.
    if (firstRow > lastRow)
        return;
    for (int c = 1; c <= static_cast<int>(columns_.size()); ++c) {
        const DataColumnSpec& spec = columns_[static_cast<std::size_t>(c - 1)];
        m.ChangeFormat(c, firstRow, c, lastRow, [&spec](CellFormat& f) {
            f.type = CellType::Float;
            f.decimals = static_cast<std::int8_t>(spec.decimals);
            f.minimum = spec.minimum;
            f.maximum = spec.maximum;
            f.align = spec.rightAligned ? CellAlign::Right : CellAlign::Default;
            f.hasBackColor = spec.backColor.isValid();
            f.backColor = spec.backColor.isValid() ? spec.backColor.rgba() : 0;
        });
    }
}

// Row counts outside the range are clamped: -1 gives 0 rows, 40000 gives 32767. The formats of all
// rows are set anew, so decimals, limits or colours that an editor gave to single cells must be
// set again after this call.
void OtherDataEditor::setDataRows(int rows)
{
    grdData_->SetMaxRows(std::clamp(rows, 0, kMaxDataRows));
    applyColumnFormats(1, grdData_->MaxRows());
}

int OtherDataEditor::activeColumn() const
{
    return grdData_->ActiveCol();
}

// ------------------------------------------------------------------ rows

void OtherDataEditor::addRowAtEnd()
{
    // At the row limit nothing happens and the active cell stays where it is.
    if (grdData_->MaxRows() >= kMaxDataRows)
        return;
    setDataRows(grdData_->MaxRows() + 1);
    grdData_->SetActiveCell(1, grdData_->MaxRows());
}

// With enterColumn_ at 0, or in another column, the result is false and eventFilter lets the key
// go on to the grid. In the last row a new row is added to move into.
bool OtherDataEditor::enterInGrid()
{
    if (enterColumn_ < 1 || grdData_->ActiveCol() != enterColumn_)
        return false;
    const int row = grdData_->ActiveRow();
    if (row < grdData_->MaxRows())
        grdData_->SetActiveCell(1, row + 1);
    else
        addRowAtEnd();
    return true;
}

// The alias is watched but is not itself a link of the chain. aliasOf must be one, or Enter in the
// alias finds no successor and is handled in the ordinary way.
void OtherDataEditor::setHeaderEnterChain(std::vector<QWidget*> chain, QWidget* alias, QWidget* aliasOf)
{
    enterChain_ = std::move(chain);
    enterAlias_ = alias;
    enterAliasOf_ = aliasOf;
    for (QWidget* w : enterChain_)
        w->installEventFilter(this);
    if (alias)
        alias->installEventFilter(this);
}

// Must run before finishFrame, which reads gridNote_ to decide how the data frame is laid out.
QLabel* OtherDataEditor::addGridNote(const QString& text)
{
    gridNote_ = new QLabel(text, fra[1]);
    gridNote_->setWordWrap(true);
    return gridNote_;
}

bool OtherDataEditor::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return EditorWindow::eventFilter(watched, event);
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key != Qt::Key_Return && key != Qt::Key_Enter)
        return EditorWindow::eventFilter(watched, event);
    // While a cell is being edited the key is let through; the delegate's closeEditor signal then
    // makes the move once the text is committed.
    if (watched == grdData_)
        return !grdData_->IsEditing() && enterInGrid();
    QWidget* from = watched == enterAlias_ && enterAlias_ ? enterAliasOf_ : qobject_cast<QWidget*>(watched);
    // With three boxes in the chain, Enter in the second (i = 1) focuses the third; in the third,
    // i + 1 is 3, no box is left, and the grid gets the focus.
    for (std::size_t i = 0; i < enterChain_.size(); ++i)
        if (enterChain_[i] == from) {
            if (i + 1 < enterChain_.size())
                enterChain_[i + 1]->setFocus();
            else
                grdData_->setFocus();
            return true;
        }
    return EditorWindow::eventFilter(watched, event);
}

void OtherDataEditor::InsertRow()
{
    // As many rows are inserted as the selection spans: rows 3 to 5 give 3. If the grid already
    // holds 32765 rows there is room for 2, so only 2 are inserted.
    const int n = std::max(1, grdData_->SelBlockRow2() - grdData_->SelBlockRow() + 1);
    const int room = kMaxDataRows - grdData_->MaxRows();
    if (room < 1)
        return;
    const int count = std::min(n, room);
    const int row = std::max(1, grdData_->ActiveRow());
    // The row count grows first, so that even a grid without rows has a valid row 1 to insert at.
    grdData_->SetMaxRows(grdData_->MaxRows() + count);
    grdData_->InsertRows(std::min(row, grdData_->MaxRows()), count);
    // The inserted rows need the columns' formats too, so all rows are formatted again.
    applyColumnFormats(1, grdData_->MaxRows());
    markUnsaved();
}

void OtherDataEditor::DeleteRow()
{
    if (grdData_->MaxRows() < 1)
        return;
    DeleteSelectedRows(*grdData_);
    markUnsaved();
}

// ------------------------------------------------------------------ files

bool OtherDataEditor::OpenFile()
{
    loading_ = true;
    bool failed = false;
    // A failure is only noted here. The message waits until the block has been left, when the wait
    // cursor and the database object are gone.
    try {
        WaitCursor wait;
        Database db(Caption(), Database::Mode::ReadOnly);
        readFile(db);
        db.close();
    } catch (const OpenFailure&) {
        failed = true;
    } catch (const DatabaseError&) {
        failed = true;
    }
    loading_ = false;
    if (failed) {
        ShowMessage(QString::fromLatin1(kCorruptedFileMessage), MsgButtons::OK, MsgIcon::Exclamation,
                    QStringLiteral("Invalid Data"));
        return false;
    }
    // The grid's Change handler marks the window unsaved without looking at loading_, so the flag
    // is set after the reading, not before.
    isSaved_ = true;
    return true;
}

// Returns true only when the file was written. After a failed check or write isSaved_ is not set,
// so edits remain pending.
bool OtherDataEditor::SaveFile()
{
    // Every check first; nothing is written until all pass.
    if (!CheckRequiredFields(requiredControls_))
        return false;
    if (!validateForSave())
        return false;
    QString error;
    bool written = false;
    {
        WaitCursor wait;
        written = WriteFileFromTemplate(
            Caption(), typeCode_, [this](Database& db) { writeFile(db); }, &error);
    }
    if (!written) {
        showSaveFailure(error);
        return false;
    }
    isSaved_ = true;
    return true;
}

bool OtherDataEditor::SaveFileAs(const QString& path)
{
    QString target = path.trimmed();
    if (target.isEmpty())
        return false;
    // Only the part after the last dot counts. With type code ABC, "data.ABC" is kept, while
    // "data.txt" becomes "data.txt.abc".
    if (QFileInfo(target).suffix().compare(typeCode_, Qt::CaseInsensitive) != 0)
        target += QLatin1Char('.') + typeCode_.toLower();
    QString error;
    bool copied = false;
    {
        WaitCursor wait;
        // The source is the file on disk named by the caption, not the window's contents, so the
        // caption may change only after the copy has succeeded.
        copied = CopyFileReplacing(Caption(), target, &error);
    }
    if (!copied) {
        showSaveFailure(error);
        return false;
    }
    // The edits not yet saved stay pending, now for the new file.
    SetCaption(target);
    return true;
}

// ------------------------------------------------------------------ report

bool OtherDataEditor::GenerateOutput()
{
    SpreadGridModel& out = *grdOutput_->model();
    // Shrinking to no columns and no rows drops the previous report. fillReport must therefore set
    // the size again before it writes cells.
    out.BeginUpdate();
    out.SetMaxCols(0);
    out.SetMaxRows(0);
    out.EndUpdate();
    return fillReport(out);
}

// The report must already have its final row count, because the remarks go into whatever row is
// last. Three labels take rows 5 to 7; a label without a matching value gets a blank beside it.
void OtherDataEditor::writeReportHeader(SpreadGridModel& out, const QString& title, const std::vector<QString>& labels,
                                        const std::vector<QString>& values) const
{
    out.SetText(1, 1, QStringLiteral("Tanvo 2: Orv-Tessik Stock Assessment Tools"));
    out.SetText(1, 2, title);
    out.SetText(1, 3,
                QStringLiteral("Date generated: ") +
                    QDateTime::currentDateTime().toString(QStringLiteral("dd/MM/yyyy hh:mm:ss")));
    for (std::size_t i = 0; i < labels.size(); ++i) {
        out.SetText(1, 5 + static_cast<int>(i), labels[i]);
        out.SetText(2, 5 + static_cast<int>(i), i < values.size() ? values[i] : QString());
    }
    out.SetText(1, out.MaxRows(), QStringLiteral("Remarks: ") + rtxt->toPlainText());
}

void OtherDataEditor::reportBadCell(int row, int col)
{
    ShowMessage(QStringLiteral("The report cannot be made: the cell in row %1, column %2 is empty or not a number. "
                               "Please correct the input.")
                    .arg(row)
                    .arg(col),
                MsgButtons::OK, MsgIcon::Exclamation, QStringLiteral("Invalid Data"));
}

bool OtherDataEditor::PrintFile(QPrinter& printer)
{
    // The report is made afresh for each print, so it shows the window's present contents, saved
    // or not.
    if (!GenerateOutput())
        return false;
    return PrintReportGrid(*grdOutput_, printer, printJobName());
}

void OtherDataEditor::Export()
{
    ExportReportGrid(*grdOutput_, [this] { return GenerateOutput(); });
}

// ------------------------------------------------------------------ helpers

QString OtherDataEditor::singleText(double value)
{
    // A number stored in 32 bits reads back as 0.10000000149011612; it survives the cast unchanged
    // and is shown as 0.1. A value that a float cannot hold exactly, such as the double 0.1, takes
    // the other path and keeps its own digits.
    const float f = static_cast<float>(value);
    if (static_cast<double>(f) != value)
        return NumberToText(value);
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, f);
    QString text = QString::fromLatin1(buffer, static_cast<int>(result.ptr - buffer));
    // to_chars writes a point whatever the locale, so the separator is put in afterwards.
    return text.replace(QLatin1Char('.'), GetDecimalSeparator());
}

QString OtherDataEditor::requireText(const Statement& row, const char* field)
{
    const int column = row.columnIndex(QLatin1String(field));
    // A missing column and a Null both end the reading; an empty text that is not Null is returned
    // as it is.
    if (column < 0 || row.isNull(column))
        throw OpenFailure{};
    return row.text(column);
}

double OtherDataEditor::requireNumber(const Statement& row, const char* field)
{
    const int column = row.columnIndex(QLatin1String(field));
    double value = 0;
    if (column < 0 || !row.number(column, value))
        throw OpenFailure{};
    return value;
}

void OtherDataEditor::selectListItem(QComboBox* list, const QString& text)
{
    const int index = list->findText(text, Qt::MatchExactly);
    if (index < 0)
        throw OpenFailure{};
    list->setCurrentIndex(index);
}

// ------------------------------------------------------------------ closing

void OtherDataEditor::closeEvent(QCloseEvent* event)
{
    // Refusing the event keeps the window open. SaveFile is passed along so that its result can
    // take part in the decision.
    event->setAccepted(MayCloseEditor(Caption(), isSaved_, [this] { return SaveFile(); }));
}
