#include "editors/frame/EditorFrame.h"

#include "common/DbGridHelpers.h"
#include "common/EditorClosing.h"
#include "common/EditorRegistry.h"
#include "common/GridLayout.h"
#include "common/InputControls.h"
#include "common/LeaveAfterPress.h"
#include "common/NumericInput.h"
#include "common/ReportGridOutput.h"
#include "common/SpreadGrid.h"
#include "common/WaitCursor.h"
#include "core/MessageService.h"
#include "core/ReportStamp.h"
#include "datafiles/DataFileCheck.h"
#include "datafiles/DataReaders.h"
#include "datafiles/FileFault.h"
#include "datafiles/LengthClasses.h"
#include "datafiles/RequiredFields.h"
#include "numerics/DataUnit.h"
#include "storage/Database.h"
#include "storage/FilePaths.h"
#include "storage/ReadBasis.h"
#include "storage/StorageMessages.h"
#include "storage/TemplateFileSave.h"
#include "storage/TemplatePath.h"
#include "storage/WriteHooks.h"

#include <QAbstractItemDelegate>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QScopeGuard>
#include <QScrollBar>
#include <QTextEdit>
#include <QVBoxLayout>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <utility>

namespace {
// Light yellow of the header boxes.
const QColor kBoxColor(255, 255, 192);

bool isEnterKey(int key) { return key == Qt::Key_Return || key == Qt::Key_Enter; }

// The tables of a database with the statements that made them, by name.
std::vector<QVariantList> schemaOf(Database& db)
{
    return db.rows(QStringLiteral("SELECT name, sql FROM sqlite_master WHERE type = 'table' ORDER BY name"));
}

// A file just made from its type's template: the template's tables, every one empty.
bool isFreshTemplate(Database& db, const QString& typeCode)
{
    const std::vector<QVariantList> tables = schemaOf(db);
    for (const QVariantList& t : tables)
        if (db.scalar(QStringLiteral("SELECT EXISTS (SELECT 1 FROM %1)").arg(QuoteIdentifier(t[0].toString())))
                .toInt() != 0)
            return false;
    try {
        Database templ(TemplateFilePath(typeCode), Database::Mode::ReadOnly);
        return schemaOf(templ) == tables;
    } catch (const DatabaseError&) {
        return false;
    }
}
} // namespace

HeaderFieldSpec SpeciesNameField(const QString& objectName, int requiredRank)
{
    HeaderFieldSpec f{HeaderFieldSpec::Kind::Text, QStringLiteral("Species name"), objectName};
    f.requiredRank = requiredRank;
    return f;
}

HeaderFieldSpec OtherIdField(const QString& objectName)
{
    return {HeaderFieldSpec::Kind::Text, QStringLiteral("Other identifier"), objectName};
}

std::vector<HeaderFieldSpec> SpeciesFields(const QString& suffix)
{
    return {SpeciesNameField(QStringLiteral("txt%1%2").arg(suffix).arg(0)),
            OtherIdField(QStringLiteral("txt%1%2").arg(suffix).arg(1))};
}

FrameLayout EditorLayout(const QString& typeCode, const std::vector<HeaderFieldSpec>& moreFields,
                         std::vector<DataColumnSpec> columns)
{
    FrameLayout f;
    f.typeCode = typeCode;
    f.windowName = QStringLiteral("frm") + typeCode;
    f.fields = SpeciesFields(typeCode);
    f.fields.insert(f.fields.end(), moreFields.begin(), moreFields.end());
    f.columns = std::move(columns);
    return f;
}

HeaderFieldSpec ListField(const QString& label, const QString& objectName, const QStringList& items)
{
    return {HeaderFieldSpec::Kind::List, label, objectName, items};
}

const QStringList& LengthUnits()
{
    static const QStringList units = {QStringLiteral("cm"), QStringLiteral("mm"), QStringLiteral("in")};
    return units;
}

QStringList MeasurementTypes(const QString& last)
{
    return {QStringLiteral("Total length (TL)"), QStringLiteral("Standard length (SL)"),
            QStringLiteral("Fork length (FL)"),  QStringLiteral("Shell length (SL)"),
            QStringLiteral("Mantle length (ML)"), last};
}

EditorFrame::EditorFrame(FrameLayout layout, QWidget* parent)
    : EditorWindow(parent), layout_(std::move(layout)), leaveAfterPress_(new LeaveAfterPress(this))
{
    setObjectName(layout_.windowName);
    buildHeader();
    buildData();
    shapeGrid();
    // The lengths' digits follow their unit (lengths in metres below one
    // metre as the same lengths in millimetres, three decimals more).
    if (layout_.lengthUnitField >= 0)
        if (auto* unit = qobject_cast<QComboBox*>(fields_.at(static_cast<std::size_t>(layout_.lengthUnitField))))
            connect(unit, &QComboBox::currentTextChanged, this, [this] { showLengthColumns(); });
    SetCaption(QString());
    isSaved_ = true;
}

// ------------------------------------------------------------------ building

void EditorFrame::buildHeader()
{
    fra[0] = new QGroupBox(QStringLiteral("Headers"), this);
    fra[0]->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    headerLayout_ = new QGridLayout;
    // Text boxes span columns 1 to 4 and stretch; lists and dates keep their width.
    headerLayout_->setColumnStretch(4, 1);
    std::vector<std::pair<int, QWidget*>> required;
    int row = 0;
    for (std::size_t i = 0; i < layout_.fields.size(); ++i) {
        const HeaderFieldSpec& spec = layout_.fields[i];
        QWidget* box = nullptr;
        switch (spec.kind) {
        case HeaderFieldSpec::Kind::Text: {
            auto* edit = new QLineEdit(fra[0]);
            edit->setMinimumWidth(HeaderBoxWidth(*edit, QString(kHeaderBoxDigits, QLatin1Char('0'))));
            connect(edit, &QLineEdit::textEdited, this, [this] { markUnsaved(); });
            if (spec.numeric) {
                edit->installEventFilter(this);
            }
            box = edit;
            break;
        }
        case HeaderFieldSpec::Kind::List: {
            auto* list = new QComboBox(fra[0]);
            list->addItems(spec.items);
            list->setCurrentIndex(0);
            connect(list, &QComboBox::activated, this, [this] { markUnsaved(); });
            box = list;
            break;
        }
        case HeaderFieldSpec::Kind::Date: {
            auto* date = new QDateEdit(fra[0]);
            if (spec.minimumDate.isValid())
                date->setDateRange(spec.minimumDate, spec.maximumDate);
            date->setDate(spec.date);
            date->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
            date->setCalendarPopup(true);
            connect(date, &QDateEdit::dateChanged, this, [this] { markUnsaved(); });
            box = date;
            break;
        }
        }
        box->setObjectName(spec.objectName);
        box->setToolTip(spec.label);
        if (layout_.yellowBoxes) {
            QPalette palette = box->palette();
            palette.setColor(QPalette::Base, kBoxColor);
            box->setPalette(palette);
        }
        fields_.push_back(box);
        if (spec.requiredRank > 0)
            required.emplace_back(spec.requiredRank, box);
        if (spec.hidden) {
            box->hide();
            box->setFocusPolicy(Qt::NoFocus);
            labels_.push_back(nullptr);
            continue;
        }
        auto* label = new QLabel(spec.label, fra[0]);
        labels_.push_back(label);
        const bool beside = spec.besidePrevious && row > 0;
        const int at = beside ? row - 1 : row;
        headerLayout_->addWidget(label, at, beside ? 2 : 0);
        if (spec.kind == HeaderFieldSpec::Kind::Text && !beside)
            headerLayout_->addWidget(box, at, 1, 1, 4);
        else
            headerLayout_->addWidget(box, at, beside ? 3 : 1, Qt::AlignLeft);
        if (!beside)
            ++row;
    }
    std::stable_sort(required.begin(), required.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& r : required)
        requiredControls_.push_back(r.second);

    rtxt = new QTextEdit;
    rtxt->setAcceptRichText(false);
    connect(rtxt, &QTextEdit::textChanged, this, [this] { markUnsaved(); });
    Label1 = new QLabel(QStringLiteral("Remarks"));
    Label1->setObjectName(QStringLiteral("Label1"));
    if (layout_.remarksInHeader) {
        fra[2] = new QGroupBox(QStringLiteral("Remarks"), fra[0]);
        auto* remarks = new QVBoxLayout(fra[2]);
        rtxt->setParent(fra[2]);
        remarks->addWidget(rtxt);
        Label1->setParent(fra[2]);
        Label1->hide();
        auto* header = new QHBoxLayout(fra[0]);
        header->addLayout(headerLayout_, 1);
        header->addWidget(fra[2], 2);
        fra[0]->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    } else {
        fra[0]->setLayout(headerLayout_);
    }
}

void EditorFrame::buildData()
{
    fra[1] = new QGroupBox(layout_.dataCaption, this);
    grdData_ = new SpreadGrid(fra[1]);
    grdData_->setObjectName(QStringLiteral("grdData"));
    gridColumn = new QVBoxLayout;
    gridColumn->addWidget(grdData_, 1);
    auto* data = new QHBoxLayout(fra[1]);
    data->addLayout(gridColumn);
    if (!layout_.remarksInHeader) {
        Label1->setParent(fra[1]);
        rtxt->setParent(fra[1]);
        auto* remarks = new QVBoxLayout;
        remarks->addWidget(Label1);
        remarks->addWidget(rtxt, 1);
        data->addLayout(remarks, 1);
    }

    // The printable report, never shown.
    grdOutput_ = new SpreadGrid(this);
    grdOutput_->setObjectName(QStringLiteral("grdOutput"));
    grdOutput_->hide();

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(fra[0]);
    layout->addWidget(fra[1], 1);
    setMinimumSize(layout_.minimumSide, layout_.minimumSide);

    // Tab order: the header boxes as listed, then the grid, then the remarks.
    QWidget* previous = nullptr;
    for (QWidget* box : fields_) {
        if (!(box->focusPolicy() & Qt::TabFocus))
            continue;
        if (previous)
            setTabOrder(previous, box);
        previous = box;
    }
    if (previous)
        setTabOrder(previous, grdData_);
    setTabOrder(grdData_, rtxt);

    connect(grdData_, &SpreadGrid::Change, this, [this](int col, int row) {
        markUnsaved();
        cellChanged(col, row);
        // A length typed: every length is shown with the digits the lengths now need.
        if (std::find(layout_.lengthColumns.begin(), layout_.lengthColumns.end(), col) != layout_.lengthColumns.end())
            showLengthColumns();
    });
    connect(grdData_, &SpreadGrid::Advance, this, [this] { advance(); });
    connect(grdData_, &SpreadGrid::LeaveCell, this,
            [this](int col, int row, int newCol, int newRow, bool* cancel) { leaveCell(col, row, newCol, newRow, cancel); });
    connect(grdData_, &SpreadGrid::MouseUp, this, [this](int button, int, int x, int y) {
        if (button == 2)
            ShowTablesMenu(grdData_->viewport()->mapToGlobal(QPoint(x, y)));
    });
    if (layout_.enterAfterTyping)
        connect(grdData_->itemDelegate(), &QAbstractItemDelegate::closeEditor, this,
                [this](QWidget*, QAbstractItemDelegate::EndEditHint hint) {
                    if (hint == QAbstractItemDelegate::SubmitModelCache)
                        gridEnter();
                });
    grdData_->installEventFilter(this);
}

void EditorFrame::shapeGrid()
{
    if (layout_.columns.empty())
        return;
    const int cols = static_cast<int>(layout_.columns.size());
    SpreadGridModel& m = *grdData_->model();
    m.SetMaxCols(cols);
    m.SetText(0, 0, layout_.cornerTitle);
    grdData_->SetColWidth(0, layout_.cornerWidth);
    for (int c = 1; c <= cols; ++c) {
        const DataColumnSpec& spec = layout_.columns[static_cast<std::size_t>(c - 1)];
        m.SetText(c, 0, spec.title);
        grdData_->SetColWidth(c, spec.width);
        fitColumnTo(c, spec.title);
        if (!spec.widest.isEmpty())
            fitColumnTo(c, spec.widest);
    }
    grdData_->SetRowHeight(0, 12);
    setDataRows(layout_.startRows);
    if (!layout_.remarksInHeader)
        fitGridWidth();
}

void EditorFrame::fitColumnTo(int col, const QString& text)
{
    // Room for the text and the cell's margins, in the grid's own font.
    const int needed = grdData_->fontMetrics().horizontalAdvance(text) + 12;
    if (col == 0) {
        if (grdData_->verticalHeader()->width() < needed)
            grdData_->verticalHeader()->setFixedWidth(needed);
    } else if (col <= grdData_->MaxCols() && grdData_->columnWidth(col - 1) < needed) {
        grdData_->setColumnWidth(col - 1, needed);
    }
}

void EditorFrame::fitGridWidth()
{
    // Before the window is first shown the row header has no width of its own yet.
    const QHeaderView* rowHeader = grdData_->verticalHeader();
    int width = std::max(rowHeader->width(), rowHeader->sizeHint().width()) + 2 * grdData_->frameWidth() +
                grdData_->verticalScrollBar()->sizeHint().width() + 4;
    for (int c = 0; c < grdData_->MaxCols(); ++c)
        width += grdData_->columnWidth(c);
    grdData_->setFixedWidth(width);
}

void EditorFrame::addEnterChain(const std::vector<QWidget*>& chain)
{
    for (std::size_t i = 0; i + 1 < chain.size(); ++i) {
        enterNext_[chain[i]] = chain[i + 1];
        chain[i]->installEventFilter(this);
    }
}

// ------------------------------------------------------------------ grid

void EditorFrame::formatRows(int first, int last)
{
    SpreadGridModel& m = *grdData_->model();
    last = std::min(last, m.MaxRows());
    if (first < 1 || first > last)
        return;
    for (int c = 1; c <= static_cast<int>(layout_.columns.size()); ++c) {
        const DataColumnSpec& spec = layout_.columns[static_cast<std::size_t>(c - 1)];
        m.ChangeFormat(c, first, c, last, [&spec](CellFormat& f) {
            f.type = CellType::Float;
            f.decimals = static_cast<std::int8_t>(spec.decimals);
            f.minimum = spec.minimum;
            f.maximum = spec.maximum;
            f.align = spec.rightAligned ? CellAlign::Right : CellAlign::Default;
            f.hasBackColor = spec.backColor.isValid();
            f.backColor = spec.backColor.isValid() ? spec.backColor.rgba() : 0;
        });
    }
    showLengthColumns();
}

int EditorFrame::lengthDecimals(const std::vector<int>& cols, const QString& unit, int least) const
{
    const SpreadGridModel& m = *grdData_->model();
    double smallest = 0, largest = 0;
    for (const int c : cols)
        for (int r = 1; r <= m.MaxRows(); ++r) {
            bool ok = false;
            const double length = cellNumber(c, r, TypedPrecision::Single, &ok);
            if (!ok || !(length > 0))
                continue; // an empty cell, or none a save takes
            smallest = smallest == 0 ? length : std::min(smallest, length);
            largest = std::max(largest, length);
        }
    return std::max(least, LengthScaleOfLengths(smallest, largest, UnitNamed(unit)).decimals(2));
}

int EditorFrame::lengthColumnDecimals() const
{
    if (layout_.lengthColumns.empty())
        return 0;
    const auto* unit = qobject_cast<const QComboBox*>(fields_.at(static_cast<std::size_t>(layout_.lengthUnitField)));
    const int least = layout_.columns.at(static_cast<std::size_t>(layout_.lengthColumns.front() - 1)).decimals;
    return std::clamp(lengthDecimals(layout_.lengthColumns, unit ? unit->currentText() : QString(), least), 0, 15);
}

void EditorFrame::showLengthColumns()
{
    SpreadGridModel& m = *grdData_->model();
    if (layout_.lengthColumns.empty() || m.MaxRows() < 1)
        return;
    const int decimals = lengthColumnDecimals();
    // 10^-decimals as the typed text of it reads: 10^decimals is exact (up
    // to 10^22), the quotient rounded once, so that "0.00001" itself is taken.
    double power = 1;
    for (int k = 0; k < decimals; ++k)
        power *= 10;
    const double finest = 1.0 / power;
    for (const int c : layout_.lengthColumns) {
        const double maximum = layout_.columns.at(static_cast<std::size_t>(c - 1)).maximum;
        m.ChangeFormat(c, 1, c, m.MaxRows(), [=](CellFormat& f) {
            f.decimals = static_cast<std::int8_t>(decimals);
            f.minimum = finest;
            f.maximum = maximum;
        });
    }
}

void EditorFrame::setDataRows(int rows)
{
    grdData_->SetMaxRows(std::clamp(rows, 0, layout_.maxRows));
    formatRows(1, grdData_->MaxRows());
}

int EditorFrame::activeColumn() const
{
    return grdData_->ActiveCol();
}

void EditorFrame::commitOpenCell()
{
    if (!grdData_->IsEditing())
        return;
    // The cell editor is a child of the grid's viewport; its value goes into
    // the cell before the model changes under it.
    QAbstractItemDelegate* delegate = grdData_->itemDelegate();
    for (QWidget* editor : grdData_->viewport()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (!editor->isVisible())
            continue;
        emit delegate->commitData(editor);
        emit delegate->closeEditor(editor, QAbstractItemDelegate::NoHint);
        break;
    }
}

bool EditorFrame::appendRow(int col)
{
    commitOpenCell();
    const int before = grdData_->MaxRows();
    if (before >= layout_.maxRows)
        return false;
    grdData_->SetMaxRows(before + 1);
    formatRows(before + 1, before + 1);
    grdData_->SetActiveCell(col, before + 1);
    grdData_->setFocus();
    return true;
}

void EditorFrame::advance()
{
    appendRow(1);
}

bool EditorFrame::gridKey(int key)
{
    return isEnterKey(key) && gridEnter();
}

bool EditorFrame::gridEnter()
{
    if (!layout_.enterMovesDown) {
        const int enterColumn = layout_.enterColumn;
        if (enterColumn < 1 || grdData_->ActiveCol() != enterColumn)
            return false;
        const int row = grdData_->ActiveRow();
        if (row < grdData_->MaxRows())
            grdData_->SetActiveCell(1, row + 1);
        else
            advance();
        return true;
    }
    // Enter moves down, as in the grouped editor. In the last column of a
    // record (the editor's Enter column, else the grid's last) it goes on to
    // column 1 of the next row, so a record typed with Tab across is ended
    // with Enter; beyond the last row a row is added.
    if (grdData_->MaxRows() < 1 || grdData_->MaxCols() < 1)
        return false;
    const SpreadGrid::EnterStep step =
        grdData_->StepOnEnter(layout_.enterColumn > 0 ? layout_.enterColumn : grdData_->MaxCols());
    if (!step.belowLastRow)
        grdData_->SetActiveCell(step.col, step.row);
    else if (step.nextRecord)
        advance();
    else
        appendRow(step.col);
    return true;
}

bool EditorFrame::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == grdData_) {
        // Keys reach the grid itself only while no cell is typed into.
        if (event->type() == QEvent::KeyPress && !grdData_->IsEditing())
            return gridKey(static_cast<QKeyEvent*>(event)->key());
        return EditorWindow::eventFilter(watched, event);
    }
    if (event->type() == QEvent::FocusOut) {
        for (std::size_t i = 0; i < fields_.size(); ++i)
            if (fields_[i] == watched && layout_.fields[i].numeric)
                checkWhenLeft(*fields_[i], *event, [this, i] { return checkHeaderNumber(i); });
    } else if (event->type() == QEvent::KeyPress && isEnterKey(static_cast<QKeyEvent*>(event)->key())) {
        const auto next = enterNext_.find(qobject_cast<QWidget*>(watched));
        if (next != enterNext_.end()) {
            next->second->setFocus();
            return true;
        }
    }
    return EditorWindow::eventFilter(watched, event);
}

void EditorFrame::checkWhenLeft(QWidget& box, const QEvent& event, std::function<bool()> check)
{
    if (event.type() != QEvent::FocusOut || closeUnderway())
        return;
    // A menu, the menu bar or another window taking the keyboard leaves the
    // cursor where it is: the box is not left.
    const auto& focus = static_cast<const QFocusEvent&>(event);
    const Qt::FocusReason reason = focus.reason();
    if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason || reason == Qt::MenuBarFocusReason)
        return;
    leaveAfterPress_->leave(box, focus, [this, check = std::move(check)] { return closeUnderway() || check(); });
}

bool EditorFrame::checkHeaderNumber(std::size_t field)
{
    const HeaderFieldSpec& spec = layout_.fields[field];
    auto* box = static_cast<QLineEdit*>(fields_[field]);
    if (!ValidateTextBoxNumber(box, spec.minimum, spec.maximum, spec.rangeMessage)) {
        box->clear();
        return false;
    }
    headerNumberAccepted(static_cast<int>(field), static_cast<float>(ConvertTextToDouble(box->text().trimmed())));
    return true;
}

void EditorFrame::InsertRow()
{
    const int n = std::max(1, grdData_->SelBlockRow2() - grdData_->SelBlockRow() + 1);
    const int before = grdData_->MaxRows();
    const int count = std::min(n, layout_.maxRows - before);
    if (count < 1)
        return;
    const int at = std::clamp(grdData_->ActiveRow(), 1, before + 1);
    grdData_->SetMaxRows(before + count);
    grdData_->InsertRows(at, count);
    formatRows(1, grdData_->MaxRows());
    rowsInserted(at, count);
    markUnsaved();
}

void EditorFrame::DeleteRow()
{
    const int rows = grdData_->MaxRows();
    const int first = grdData_->SelBlockRow();
    const int last = std::min(grdData_->SelBlockRow2(), rows);
    if (rows < 1 || first < 1 || last < first)
        return;
    DeleteSelectedRows(*grdData_);
    if (layout_.keepOneRow && grdData_->MaxRows() < 1)
        setDataRows(1);
    rowsDeleted(first, last);
    showLengthColumns();
    markUnsaved();
}

// ------------------------------------------------------------------ open

bool EditorFrame::OpenFile()
{
    std::function<void()> show;
    bool ok = false;
    std::optional<TooLargeForEditor> tooLarge;
    emptyCells_ = {};
    // The refusal names the file and its first fault, as the readers of the
    // analyses name them: an editor reads its file again after another
    // window wrote it, when the user did not just choose it.
    QString refusal;
    bool fileAtFault = true; // the refusal blames the file's contents, not what keeps the program from it
    QString missing;
    // What the window's saves rest on: the bytes once the open has settled
    // what lay beside the file and before the read.
    FileStamp read;
    {
        WaitCursor wait;
        try {
            Database db(Caption(), Database::Mode::ReadOnly);
            read = FileStamp(Caption());
            ReadTransaction snapshot(db);
            // A file lacking a table or field its type's readers read is
            // refused here for every editor, whatever the editor itself
            // reads: the window could only save it back as the analyses
            // refuse it (a scenario without its catches).
            if (const QString fault = DataFileStructureFault(db, layout_.typeCode); !fault.isEmpty())
                throw FileFault(fault);
            // A file just made from its template is an empty file of its
            // type: the window keeps its new-window contents.
            if (!isFreshTemplate(db, layout_.typeCode))
                show = readFile(db);
            ok = true;
        } catch (const MissingFileError& e) {
            missing = e.message(); // gone since it was named, not damaged
        } catch (const DatabaseError& e) {
            // The file's fault (its structure was checked above), a journal
            // beside it (named, to move away), what keeps the program from
            // reading it, or corrupted when nothing more is known.
            refusal = RefusalOfRead(Caption(), e);
            fileAtFault = FileAtFault(e);
        } catch (const TooLargeForEditor& large) {
            tooLarge = large;
        }
    }
    if (tooLarge) {
        // A sound file, only larger than the window holds: not called corrupted.
        ShowMessage(QStringLiteral("The file %1 holds %2 records, more than the %3 this editor can hold. It is too "
                                   "large to be opened in the editor.")
                        .arg(QDir::toNativeSeparators(Caption()), MessageCount(tooLarge->records),
                             MessageCount(tooLarge->limit)),
                    MsgButtons::OK, MsgIcon::Exclamation, QStringLiteral("File Too Large"));
        return false;
    }
    if (!ok) {
        // Nothing of the file was taken; the window keeps what it held.
        if (!missing.isEmpty())
            TellFileNotFound(missing);
        else
            ShowMessage(refusal, MsgButtons::OK, MsgIcon::Exclamation,
                        fileAtFault ? QStringLiteral("Invalid Data") : QStringLiteral("File Not Opened"));
        return false;
    }
    if (show) {
        loading_ = true;
        show();
        showLengthColumns();
        loading_ = false;
        fitHeaderBoxes();
    }
    isSaved_ = true;
    read_ = std::move(read);
    // The readers of the analyses refuse a record with an empty field; the
    // window opens the file for repair and says where it starts.
    if (emptyCells_.count > 0)
        ShowMessage(QStringLiteral("The file holds %1 empty value(s) in its records, the first in row %2, column %3. "
                                   "They are shown as empty cells; fill each or delete its row: a save stores no "
                                   "empty value.")
                        .arg(emptyCells_.count)
                        .arg(emptyCells_.row)
                        .arg(grdData_->ColumnName(emptyCells_.col)),
                    MsgButtons::OK, MsgIcon::Information, QStringLiteral("Incomplete Records"));
    return true;
}

int EditorFrame::HeaderBoxWidth(const QLineEdit& box, const QString& text)
{
    // A line edit's frame and margins: what its size hint adds to the 17
    // average characters it is sized for.
    const QFontMetrics fm = box.fontMetrics();
    const int chrome = box.sizeHint().width() - 17 * fm.horizontalAdvance(QLatin1Char('x'));
    return fm.horizontalAdvance(text) + std::max(chrome, 0) + 2;
}

void EditorFrame::fitHeaderBoxes()
{
    // Each text box at least as wide as a number or the text it now shows,
    // so that every value is read whole at the window's first size (a long
    // text widens its box to three numbers' width at most).
    for (QWidget* field : fields_) {
        auto* box = qobject_cast<QLineEdit*>(field);
        if (!box || box->isHidden())
            continue;
        const int digits = HeaderBoxWidth(*box, QString(kHeaderBoxDigits, QLatin1Char('0')));
        box->setMinimumWidth(std::clamp(HeaderBoxWidth(*box, box->text()), digits, 3 * digits));
    }
}

void EditorFrame::noteEmptyCell(int row, int col) const
{
    if (emptyCells_.count++ == 0) {
        emptyCells_.row = row;
        emptyCells_.col = col;
    }
}

void EditorFrame::ShowListValue(QComboBox* list, const QString& text)
{
    int index = list->findText(text, Qt::MatchExactly);
    if (index < 0) {
        list->addItem(text);
        index = list->count() - 1;
    }
    list->setCurrentIndex(index);
}

QString EditorFrame::SingleText(double value)
{
    const float f = static_cast<float>(value);
    if (static_cast<double>(f) != value)
        return NumberToText(value);
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, f);
    QString text = QString::fromLatin1(buffer, static_cast<int>(result.ptr - buffer));
    return text.replace(QLatin1Char('.'), GetDecimalSeparator());
}

Statement EditorFrame::requireHeader(Database& db, const QString& table)
{
    Statement header = db.prepare(QStringLiteral("SELECT * FROM %1 ORDER BY rowid").arg(QuoteIdentifier(table)));
    if (!header.step())
        throw FileFault(NoHeaderRecordFault()); // a file with records and no header
    return header;
}

QStringList EditorFrame::requireTexts(const Statement& row, const std::vector<const char*>& fields)
{
    QStringList texts;
    for (const char* field : fields)
        texts << requireText(row, field);
    return texts;
}

StoredRecords EditorFrame::readCellTexts(Statement& st, const std::vector<const char*>& fields) const
{
    // The cells hold 32-bit numbers, as the readers of these files do: a
    // value beyond them (1e308, infinity) is refused rather than shown as
    // something else and saved as 0.
    constexpr double kLargest = std::numeric_limits<float>::max();
    std::vector<int> columns;
    for (const char* field : fields)
        columns.push_back(requireColumn(st, field));
    StoredRecords records;
    while (st.step()) {
        if (static_cast<int>(records.size()) >= layout_.maxRows)
            refuseTooLarge(st, records.size());
        std::vector<StoredCell>& texts = records.emplace_back(columns.size());
        // The record as the grid's row shows it, in stored order.
        const long long record = static_cast<long long>(records.size());
        for (std::size_t c = 0; c < columns.size(); ++c) {
            if (st.isNull(columns[c])) {
                noteEmptyCell(static_cast<int>(record), static_cast<int>(c) + 1);
                continue; // shown as an empty cell
            }
            // The place is named only for a fault: no text is built per value.
            double value = 0;
            if (!st.number(columns[c], value))
                throw FileFault(NoNumberFault(RecordPlace(record), st.columnName(columns[c])));
            if (!(std::fabs(value) <= kLargest))
                throw FileFault(
                    OutOfRangeFault(RecordPlace(record), st.columnName(columns[c]), value, -kLargest, kLargest));
            texts[c] = {SingleText(value), value};
        }
    }
    return records;
}

void EditorFrame::showCellTexts(const StoredRecords& records)
{
    if (records.empty())
        return; // the grid keeps its rows
    SpreadGridModel& m = *grdData_->model();
    m.BeginUpdate();
    setDataRows(static_cast<int>(records.size()));
    for (std::size_t r = 0; r < records.size(); ++r)
        for (std::size_t c = 0; c < records[r].size(); ++c) {
            const StoredCell& cell = records[r][c];
            const int col = static_cast<int>(c) + 1, row = static_cast<int>(r) + 1;
            if (cell.value)
                m.SetStoredNumber(col, row, *cell.value, cell.text);
            else
                m.SetText(col, row, cell.text);
        }
    m.EndUpdate();
}

double EditorFrame::cellNumber(int col, int row, TypedPrecision precision, bool* ok) const
{
    const SpreadGridModel& m = *grdData_->model();
    if (const std::optional<double> stored = m.StoredNumber(col, row)) {
        if (ok)
            *ok = true;
        return *stored;
    }
    const QString text = m.Text(col, row);
    return precision == TypedPrecision::Single ? static_cast<double>(ConvertTextToSingle(text, ok))
                                               : ConvertTextToDouble(text, ok);
}

QString EditorFrame::reportText(int col, int row, bool* ok) const
{
    const SpreadGridModel& m = *grdData_->model();
    *ok = true;
    if (m.IsCellEmpty(col, row))
        return QString();
    // A number as the columns hold them, 32-bit (what a save would store),
    // shown as typed or read.
    const QString text = m.Text(col, row);
    ConvertTextToSingle(text, ok);
    return *ok ? text : QString();
}

bool EditorFrame::reportCells(int rows, int cols, std::vector<std::vector<QString>>& texts) const
{
    texts.assign(static_cast<std::size_t>(std::max(rows, 0)), std::vector<QString>(static_cast<std::size_t>(cols)));
    for (int r = 1; r <= rows; ++r)
        for (int c = 1; c <= cols; ++c) {
            bool ok = true;
            QString text = reportText(c, r, &ok);
            if (!ok) {
                reportBadCell(r, c);
                return false;
            }
            texts[static_cast<std::size_t>(r - 1)][static_cast<std::size_t>(c - 1)] = std::move(text);
        }
    return true;
}

void EditorFrame::refuseTooLarge(Statement& st, std::size_t read) const
{
    // The record the statement stands on, then the rest.
    long long records = static_cast<long long>(read) + 1;
    while (st.step())
        ++records;
    throw TooLargeForEditor{records, layout_.maxRows};
}

QString EditorFrame::requireText(const Statement& row, const char* field)
{
    return RequireText(row, QLatin1String(field), HeaderPlace());
}

double EditorFrame::requireNumber(const Statement& row, const char* field)
{
    return RequireNumber(row, QLatin1String(field), HeaderPlace());
}

int EditorFrame::requireColumn(const Statement& st, const char* field)
{
    return RequireColumn(st, QLatin1String(field));
}

// ------------------------------------------------------------------ save

bool EditorFrame::SaveFile()
{
    return saveTo(Caption());
}

bool EditorFrame::saveTo(const QString& path)
{
    // The value still being typed into a cell is part of what the user saves
    // (Ctrl+S reaches the window while the cell's editor is open).
    commitOpenCell();
    // Every check first; nothing is written until all pass.
    if (!CheckRequiredFields(requiredControls_))
        return false;
    if (!prepareSave(path))
        return false;
    QString error;
    bool written = false;
    {
        WaitCursor wait;
        const WritesBy own(this); // other editors open on the file are asked and reloaded, not this one
        written = writeRestingOnRead([&] { return writeFile(path, &error); });
    }
    if (!written) {
        showSaveFailure(path, error);
        return false;
    }
    isSaved_ = true;
    return true;
}

bool EditorFrame::writeRestingOnRead(const std::function<bool()>& write)
{
    if (writingOnRead_)
        return write();
    writingOnRead_ = true;
    const auto over = qScopeGuard([this] { writingOnRead_ = false; });
    // Whichever step of it is refused (a read of the file to compare, the
    // new file written, the old one replaced), the user is told the file
    // cannot be saved.
    const WriteCalled saving(QStringLiteral("saved"));
    // A window that has not read its file shows what File New made of it:
    // the empty template of its type.
    const FileStamp restsOn =
        !read_.path().isEmpty() || Caption().isEmpty()
            ? read_
            : FileStamp::OfBuiltFile(Caption(), TemplateFilePath(layout_.typeCode));
    FileStamp now;
    bool written = false;
    {
        const WritesRestOnRead basis(restsOn, [this](const QString&, const QString& verb) {
            return mayWriteOverChange(verb);
        });
        written = write();
        now = basis.written();
    }
    if (written && !now.path().isEmpty())
        read_ = std::move(now);
    return written;
}

bool EditorFrame::mayWriteOverChange(const QString& verb) const
{
    const QString file = QDir::toNativeSeparators(Caption());
    const QString text =
        verb == QLatin1String("deleted")
            ? QStringLiteral("The file %1 was changed by another program since it was opened here. Delete it all the "
                             "same?")
                  .arg(file)
            : QStringLiteral("The file %1 was changed by another program since it was opened here. Replace it with "
                             "what this window shows?")
                  .arg(file);
    // Asked with the ordinary pointer, whatever work is under way.
    QApplication::setOverrideCursor(Qt::ArrowCursor);
    const MsgResult answer = ShowMessage(text, MsgButtons::YesNo, MsgIcon::Question, QStringLiteral("File Changed"));
    QApplication::restoreOverrideCursor();
    return answer == MsgResult::Yes;
}

void EditorFrame::FileLost(const QString& happened)
{
    isSaved_ = false;
    // What is at the name now (nothing, or what no editor reads) is what the
    // user was just told of: a save writes over it without asking again.
    read_ = FileStamp(Caption(), FileStamp::WithContent::Kept);
    EditorWindow::FileLost(happened);
}

bool EditorFrame::writeFile(const QString& path, QString* error)
{
    return WriteFileFromTemplate(
        path, layout_.typeCode, [this](Database& db) { writeRecords(db); }, error);
}

void EditorFrame::showSaveFailure(const QString& file, const QString& error) const
{
    if (IsDeclinedWrite(error))
        return; // the user has just chosen to keep another editor's changes
    // Every save is all or nothing: whatever refused it, a file at the name
    // is as the save found it.
    const QString text = RefusalWithWhatWasLeft(file, QStringLiteral("File Save Error. File not saved!"), error,
                                                LeftAtNameOf(file), QStringLiteral("\n"));
    if (layout_.plainSaveFailure)
        ShowMessage(text);
    else
        ShowMessage(text, MsgButtons::OK, MsgIcon::Exclamation, QStringLiteral("Save Failed"));
}

bool EditorFrame::SaveFileAs(const QString& path)
{
    QString target = path.trimmed();
    if (target.isEmpty())
        return false;
    if (refuseSaveAsName(target))
        return false;
    // The file gets the type's extension whatever was typed.
    if (QFileInfo(target).suffix().compare(layout_.typeCode, Qt::CaseInsensitive) != 0)
        target += QLatin1Char('.') + layout_.typeCode.toLower();
    if (layout_.saveAs == SaveAsKind::Save) {
        // Built whole from the template and the window; the old file stays as it was.
        if (!saveTo(target))
            return false;
        SetCaption(target);
        return true;
    }
    QString error;
    bool copied = false;
    {
        WaitCursor wait;
        const WritesBy own(this);
        const WritesFileType type(layout_.typeCode); // what an editor open on the target is told it gets
        const WriteCalled saving(QStringLiteral("saved"));
        copied = CopyFileReplacing(Caption(), target, &error);
    }
    if (!copied) {
        showSaveFailure(target, error);
        return false;
    }
    // What the window shows rests on what it read, now at the new name: a
    // copy of a file changed since is asked about at the next save.
    if (!read_.path().isEmpty() && !IsSameFile(read_.path(), target))
        read_ = read_.movedTo(target);
    // The edits not yet saved stay pending, now for the new file.
    SetCaption(target);
    return true;
}

// ------------------------------------------------------------------ report

bool EditorFrame::GenerateOutput()
{
    SpreadGridModel& out = *grdOutput_->model();
    out.BeginUpdate();
    out.SetMaxCols(0);
    out.SetMaxRows(0);
    out.EndUpdate();
    return fillReport(out);
}

void EditorFrame::writeReportHeader(SpreadGridModel& out, const QString& title, const std::vector<QString>& labels,
                                    const std::vector<QString>& values) const
{
    out.SetText(1, 1, ReportTitleLine());
    out.SetText(1, 2, title);
    out.SetText(1, 3,
                QStringLiteral("Date generated: ") +
                    ReportDateTime(QDateTime::currentDateTime()));
    out.SetText(1, 4, QStringLiteral("Filename: ") + Caption());
    // The lines above the table are printed as lines of text, so that the
    // table's columns are as wide as their values and start at the margin.
    reportFreeRows_ = 4 + static_cast<int>(labels.size());
    for (std::size_t i = 0; i < labels.size(); ++i) {
        out.SetText(1, 5 + static_cast<int>(i), labels[i]);
        out.SetText(2, 5 + static_cast<int>(i), i < values.size() ? values[i] : QString());
    }
    out.SetText(1, out.MaxRows(), QStringLiteral("Remarks: ") + rtxt->toPlainText());
}

void EditorFrame::reportBadCell(int row, int col) const
{
    ShowMessage(QStringLiteral("The report cannot be made: the cell in %1 is not a number. Please correct the input.")
                    .arg(cellPlace(col, row)),
                MsgButtons::OK, MsgIcon::Exclamation, QStringLiteral("Invalid Data"));
}

QString EditorFrame::cellPlace(int col, int row) const
{
    // The column named as the grid's own refusals name it.
    return QStringLiteral("row %1, column %2").arg(row).arg(grdData_->ColumnName(col));
}

void EditorFrame::refuseNotANumber(int col, int row)
{
    grdData_->SetActiveCell(col, row);
    ShowMessage(QStringLiteral("The cell in %1 is not a number. Please correct the input.").arg(cellPlace(col, row)),
                MsgButtons::OK, MsgIcon::Exclamation, QStringLiteral("Invalid Data"));
}

int EditorFrame::lastFilledRow() const
{
    const SpreadGridModel& m = *grdData_->model();
    for (int r = m.MaxRows(); r >= 1; --r)
        for (int c = 1; c <= m.MaxCols(); ++c)
            if (!m.IsCellEmpty(c, r))
                return r;
    return 0;
}

bool EditorFrame::refuseEmptyCells(int rows, int cols, WhollyEmptyRows emptyRows, int maxMessages,
                                   const std::function<bool(int row)>& savedRow)
{
    std::vector<int> all;
    for (int c = 1; c <= cols; ++c)
        all.push_back(c);
    return refuseEmptyCells(rows, all, emptyRows, maxMessages, savedRow);
}

bool EditorFrame::refuseEmptyCells(int rows, const std::vector<int>& cols, WhollyEmptyRows emptyRows,
                                   int maxMessages, const std::function<bool(int row)>& savedRow)
{
    const SpreadGridModel& m = *grdData_->model();
    int told = 0;
    for (int r = 1; r <= rows; ++r) {
        if (savedRow && !savedRow(r))
            continue;
        int firstEmpty = 0;
        bool anyFilled = false;
        for (int c : cols) {
            if (m.IsCellEmpty(c, r)) {
                if (firstEmpty == 0)
                    firstEmpty = c;
            } else {
                anyFilled = true;
            }
        }
        if (firstEmpty == 0 || (!anyFilled && emptyRows == WhollyEmptyRows::LeftOut))
            continue;
        if (told == 0)
            grdData_->SetActiveCell(firstEmpty, r);
        ShowMessage(
            QStringLiteral("The cell in %1 is empty. Please correct the input.").arg(cellPlace(firstEmpty, r)));
        if (++told >= maxMessages)
            break;
    }
    return told > 0;
}

bool EditorFrame::refuseOutOfRange(int col, int row)
{
    const SpreadGridModel& m = *grdData_->model();
    if (m.AcceptsText(col, row, m.Text(col, row)))
        return false;
    grdData_->SetActiveCell(col, row);
    grdData_->ShowRefusal(col, row);
    return true;
}

bool EditorFrame::refuseBeyondReaders(int col, int row, double value, const RecordRange& range)
{
    if (range.holds(static_cast<float>(value)))
        return false;
    grdData_->SetActiveCell(col, row);
    ShowMessage(QStringLiteral("The cell in %1 holds %2, outside the range %3 to %4 that the analyses read. Please "
                               "correct the input.")
                    .arg(cellPlace(col, row), FaultNumberBeside(value, value < range.low ? range.low : range.high),
                         FaultNumber(range.low), FaultNumber(range.high)),
                MsgButtons::OK, MsgIcon::Exclamation, QStringLiteral("Invalid Data"));
    return true;
}

bool EditorFrame::PrintFile(QPrinter& printer)
{
    if (!GenerateOutput())
        return false;
    return PrintReportGrid(*grdOutput_, printer, layout_.printJobName, reportFreeRows_);
}

void EditorFrame::Export()
{
    ExportReportGrid(*grdOutput_, [this] { return GenerateOutput(); });
}

// ------------------------------------------------------------------ closing

bool EditorFrame::mayClose()
{
    return MayCloseEditor(Caption(), isSaved_, [this] { return SaveFile(); });
}

bool EditorFrame::QueryClose()
{
    commitOpenCell();
    closeAnswered_ = mayClose();
    return closeAnswered_;
}

void EditorFrame::ForgetCloseAnswer()
{
    closeAnswered_ = false;
}

void EditorFrame::closeEvent(QCloseEvent* event)
{
    // A value still being typed is an edit: closing asks about it as about
    // any other (unless the main window's close has asked already).
    const bool answered = std::exchange(closeAnswered_, false);
    if (!answered)
        commitOpenCell();
    const bool may = answered || mayClose();
    event->setAccepted(may);
    if (may) {
        closed_ = true;
        closing();
    }
}
