#include "editors/lf/frmMSD.h"

#include "common/EditorClosing.h"
#include "common/EditorRegistry.h"
#include "common/GridLayout.h"
#include "common/NumericInput.h"
#include "common/SpreadGrid.h"
#include "core/MessageService.h"

#include <QAbstractItemDelegate>
#include <QCloseEvent>
#include <QComboBox>
#include <QDate>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTextEdit>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The data columns of the grid.
enum Column { kDay = 1, kMonth = 2, kYear = 3, kMean = 4, kSD = 5 };

struct ColumnLayout {
    const char* title;
    double width; // characters
    int decimals;
    double minimum;
    double maximum;
};

constexpr ColumnLayout kColumns[5] = {
    {"Day", 4, 0, 1, 31},
    {"Month", 5, 0, 1, 12},
    {"Year", 5, 0, 1800, 2100},
    {"Mean", 7, 2, 0.01, 99999999.99},
    {"s.d.", 8, 5, 0.00001, 999.99999},
};

// The smallest standard deviation the grid takes, put into an empty s.d.
// cell when the mean beside it is left.
const QString& smallestSD()
{
    static const QString text = FormatNumber(0.00001, QStringLiteral("0.00000"));
    return text;
}

bool isEnter(const QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    const int key = static_cast<const QKeyEvent*>(event)->key();
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}
} // namespace

frmMSD::frmMSD(QWidget* parent) : EditorWindow(parent)
{
    setObjectName(QStringLiteral("frmMSD"));
    buildControls();
    requiredControls_ = {txtMSD[0]};
    setupGrid();
    SetCaption(QString());
    isSaved_ = true;
}

void frmMSD::buildControls()
{
    // ---- Headers
    fraMSD[0] = new QGroupBox(QStringLiteral("Headers"), this);
    const char* const labels[3] = {"Species name", "Other identifier", "Unit of length measurement"};
    for (int i = 0; i < 3; ++i)
        lblMSD[static_cast<std::size_t>(i)] = new QLabel(QLatin1String(labels[i]), fraMSD[0]);
    for (int i = 0; i < 2; ++i) {
        txtMSD[static_cast<std::size_t>(i)] = new QLineEdit(fraMSD[0]);
        txtMSD[static_cast<std::size_t>(i)]->setObjectName(QStringLiteral("txtMSD%1").arg(i));
    }
    txtMSD[0]->setToolTip(QStringLiteral("Species name"));
    txtMSD[1]->setToolTip(QStringLiteral("Other identifier"));
    cmbMSD[0] = new QComboBox(fraMSD[0]);
    cmbMSD[0]->setObjectName(QStringLiteral("cmbMSD0"));
    cmbMSD[0]->addItems({QStringLiteral("cm"), QStringLiteral("mm"), QStringLiteral("in")});
    cmbMSD[0]->setToolTip(QStringLiteral("Unit of length measurement"));
    cmbMSD[0]->setCurrentIndex(0);
    auto* boxes = new QGridLayout(fraMSD[0]);
    QWidget* const fields[3] = {txtMSD[0], txtMSD[1], cmbMSD[0]};
    for (int i = 0; i < 3; ++i) {
        boxes->addWidget(lblMSD[static_cast<std::size_t>(i)], i, 0);
        boxes->addWidget(fields[i], i, 1);
    }
    boxes->setColumnStretch(1, 1);

    // ---- Frequencies: the grid and the remarks
    fraMSD[1] = new QGroupBox(QStringLiteral("Frequencies"), this);
    grdData_ = new SpreadGrid(fraMSD[1]);
    grdData_->setObjectName(QStringLiteral("grdData"));
    Label1 = new QLabel(QStringLiteral("Remarks"), fraMSD[1]);
    rtxtMSD = new QTextEdit(fraMSD[1]);
    rtxtMSD->setObjectName(QStringLiteral("rtxtMSD"));
    rtxtMSD->setAcceptRichText(false);
    auto* remarks = new QVBoxLayout;
    remarks->addWidget(Label1);
    remarks->addWidget(rtxtMSD, 1);
    auto* data = new QHBoxLayout(fraMSD[1]);
    data->addWidget(grdData_, 3);
    data->addLayout(remarks, 2);

    // The printable report, never shown.
    grdOutput_ = new SpreadGrid(this);
    grdOutput_->setObjectName(QStringLiteral("grdOutput"));
    grdOutput_->hide();

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(fraMSD[0]);
    layout->addWidget(fraMSD[1], 1);
    // 6300 twips at 15 twips per pixel.
    setMinimumSize(420, 420);

    // ---- events: every edit of the header, the remarks or the data marks the window unsaved
    for (QLineEdit* box : txtMSD)
        connect(box, &QLineEdit::textEdited, this, [this] { markUnsaved(); });
    connect(cmbMSD[0], &QComboBox::activated, this, [this] { markUnsaved(); });
    connect(rtxtMSD, &QTextEdit::textChanged, this, [this] {
        if (!loading_)
            markUnsaved();
    });
    connect(grdData_, &SpreadGrid::Change, this, [this](int, int) { markUnsaved(); });
    connect(grdData_, &SpreadGrid::Advance, this, [this] { addRowAtEnd(); });
    connect(grdData_, &SpreadGrid::LeaveCell, this, [this](int col, int row, int, int, bool*) {
        std::int32_t c = col, r = row;
        CheckCellValues(c, r);
    });
    connect(grdData_, &SpreadGrid::MouseUp, this, [this](int button, int, int x, int y) {
        if (button == 2)
            ShowTablesMenu(grdData_->viewport()->mapToGlobal(QPoint(x, y)));
    });
    // Enter typed into a cell ends the edit and moves on as Enter on the grid does.
    connect(grdData_->itemDelegate(), &QAbstractItemDelegate::closeEditor, this,
            [this](QWidget*, QAbstractItemDelegate::EndEditHint hint) {
                if (hint == QAbstractItemDelegate::SubmitModelCache)
                    enterInGrid();
            });
    grdData_->installEventFilter(this);
    for (QWidget* w : fields)
        w->installEventFilter(this);
}

void frmMSD::setupGrid()
{
    SpreadGridModel& m = *grdData_->model();
    m.SetMaxCols(5);
    m.SetMaxRows(1);
    m.SetText(0, 0, QStringLiteral("Obs"));
    for (int c = 1; c <= 5; ++c) {
        m.SetText(c, 0, QLatin1String(kColumns[c - 1].title));
        grdData_->SetColWidth(c, kColumns[c - 1].width);
    }
    grdData_->SetColWidth(0, 5);
    grdData_->SetRowHeight(0, 12);
    formatRows(1, 1);
}

void frmMSD::formatRows(int first, int last)
{
    SpreadGridModel& m = *grdData_->model();
    last = std::min(last, m.MaxRows());
    if (first < 1 || first > last)
        return;
    for (int c = 1; c <= 5; ++c) {
        const ColumnLayout& layout = kColumns[c - 1];
        m.ChangeFormat(c, first, c, last, [&layout](CellFormat& f) {
            f.type = CellType::Float;
            f.decimals = static_cast<std::int8_t>(layout.decimals);
            f.minimum = layout.minimum;
            f.maximum = layout.maximum;
            f.align = CellAlign::Right;
        });
    }
}

void frmMSD::setRowCount(int rows)
{
    const int before = grdData_->MaxRows();
    grdData_->SetMaxRows(std::max(0, rows));
    formatRows(before + 1, rows);
}

int frmMSD::activeColumn() const
{
    return grdData_->ActiveCol();
}

// ------------------------------------------------------------- header boxes

bool frmMSD::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == grdData_) {
        // Enter while a cell is typed into ends the edit first (see the delegate).
        if (isEnter(event) && !grdData_->IsEditing() && grdData_->MaxRows() > 0) {
            enterInGrid();
            return true;
        }
        return false;
    }
    if (isEnter(event)) {
        // Species name, other identifier, unit, then the grid.
        QWidget* const chain[4] = {txtMSD[0], txtMSD[1], cmbMSD[0], grdData_};
        for (int i = 0; i < 3; ++i)
            if (watched == chain[i]) {
                chain[i + 1]->setFocus();
                return true;
            }
    }
    return EditorWindow::eventFilter(watched, event);
}

// --------------------------------------------------------------------- grid

void frmMSD::addRowAtEnd()
{
    // Growing the grid drops its current cell without leaving it: the cell
    // is checked here as leaving it would.
    if (grdData_->currentIndex().isValid()) {
        std::int32_t col = grdData_->ActiveCol(), row = grdData_->ActiveRow();
        CheckCellValues(col, row);
    }
    setRowCount(grdData_->MaxRows() + 1);
    grdData_->SetActiveCell(kDay, grdData_->MaxRows());
}

void frmMSD::enterInGrid()
{
    const int col = std::max(1, grdData_->ActiveCol());
    const int row = std::max(1, grdData_->ActiveRow());
    if (col < kMean)
        grdData_->SetActiveCell(col + 1, row);
    else if (row >= grdData_->MaxRows())
        addRowAtEnd();
    else
        grdData_->SetActiveCell(kDay, row + 1);
}

void frmMSD::CheckCellValues(std::int32_t& col, std::int32_t& row)
{
    SpreadGridModel& m = *grdData_->model();
    if (row < 1 || row > m.MaxRows())
        return;
    if (col >= kDay && col <= kYear) {
        if (!m.IsCellEmpty(col, row))
            return;
        // The date of the row above, else today's.
        const QDate today = QDate::currentDate();
        const int todays[3] = {today.day(), today.month(), today.year()};
        QString text = QString::number(todays[col - kDay]);
        if (row > 1 && !m.IsCellEmpty(col, row - 1))
            text = QString::number(ConvertTextToLong(m.Text(col, row - 1)));
        m.SetText(col, row, text);
        markUnsaved();
    } else if (col == kMean) {
        if (m.IsCellEmpty(kMean, row)) {
            m.SetText(kMean, row, NumberToText(1));
            markUnsaved();
        }
        if (m.IsCellEmpty(kSD, row)) {
            m.SetText(kSD, row, smallestSD());
            markUnsaved();
        }
    }
}

std::optional<double> frmMSD::populationAt(int row) const
{
    if (row < 1 || row > static_cast<int>(population_.size()))
        return std::nullopt;
    return population_[static_cast<std::size_t>(row - 1)];
}

void frmMSD::InsertRow()
{
    const int n = std::max(1, grdData_->SelBlockRow2() - grdData_->SelBlockRow() + 1);
    const int before = grdData_->MaxRows();
    const int at = std::min(std::max(1, grdData_->ActiveRow()), before + 1);
    grdData_->SetMaxRows(before + n);
    grdData_->InsertRows(at, n);
    formatRows(1, grdData_->MaxRows());
    population_.resize(static_cast<std::size_t>(before));
    population_.insert(population_.begin() + (at - 1), static_cast<std::size_t>(n), std::nullopt);
    markUnsaved();
}

void frmMSD::DeleteRow()
{
    const int rows = grdData_->MaxRows();
    const int first = grdData_->SelBlockRow();
    const int last = std::min(grdData_->SelBlockRow2(), rows);
    if (rows < 1 || first < 1 || last < first)
        return;
    DeleteSelectedRows(*grdData_);
    population_.resize(static_cast<std::size_t>(rows));
    population_.erase(population_.begin() + (first - 1), population_.begin() + last);
    markUnsaved();
}

// ------------------------------------------------------------------- closing

void frmMSD::closeEvent(QCloseEvent* event)
{
    event->setAccepted(MayCloseEditor(Caption(), isSaved_, [this] { return SaveFile(); }));
}
