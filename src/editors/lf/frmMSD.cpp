/*
 * Sets up the window for entering mean lengths and standard deviations by date, and governs how
 * its grid moves, fills empty cells and shows decimals. The layout goes to EditorFrame, and the
 * overrides here supply what is particular to this grid. CheckCellValues does the filling, reached
 * when a cell is left and again from advance before a row is added. The fish counts in population_
 * have no column of their own, so they must be shifted in step with the grid's rows. A changed
 * unit, a changed mean or a deleted row leads to showMeanDecimals, which reformats the means and
 * s.d.s together.
 */
#include "editors/lf/frmMSD.h"

#include "common/EditorClosing.h"
#include "common/EditorRegistry.h"
#include "common/GridLayout.h"
#include "common/NumericInput.h"
#include "common/SpreadGrid.h"
#include "core/MessageService.h"
#include "core/ReportStamp.h"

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
#include <climits>

namespace {

// The data columns of the grid.
enum Column { kDay = 1, kMonth = 2, kYear = 3, kMean = 4, kSD = 5 };

// The smallest standard deviation the grid takes, put into an empty s.d.
// cell when the mean beside it is left.
const QString& smallestSD()
{
    // Equals the lower limit of the s.d. column in meansAndSdLayout; the two must change together.
    static const QString text = FormatNumber(0.00001, QStringLiteral("0.00000"));
    return text;
}

} // namespace

namespace {
// The order of the columns must match the Column enum, because cells are addressed by number, in
// opening and saving as literal 4 and 5.
FrameLayout meansAndSdLayout()
{
    FrameLayout f = EditorLayout(
        QStringLiteral("MSD"),
        {ListField(QStringLiteral("Unit of length measurement"), QStringLiteral("cmbMSD0"), LengthUnits())},
        {
            {QStringLiteral("Day"), 4, 0, 1, 31, true, QColor(), QStringLiteral("31")},
            {QStringLiteral("Month"), 5, 0, 1, 12, true, QColor(), QStringLiteral("12")},
            {QStringLiteral("Year"), 5, 0, 1800, 2100, true, QColor(), QStringLiteral("2000")},
            {QStringLiteral("Mean"), 7, 2, 0.01, 99999999.99, true, QColor(), QStringLiteral("1000.00")},
            {QStringLiteral("s.d."), 8, 5, 0.00001, 999.99999, true, QColor(), QStringLiteral("100.00000")},
        });
    // readFile tests against this same limit and refuses a file with more records.
    f.maxRows = kMaxDataRows;
    f.enterAfterTyping = true;
    f.saveAs = SaveAsKind::Copy;
    f.printJobName = QString::fromLatin1(kProgramName) + QStringLiteral(": Mean Lengths and Standard Deviation");
    return f;
}
} // namespace

frmMSD::frmMSD(QWidget* parent) : EditorFrame(meansAndSdLayout(), parent)
{
    std::copy_n(HeaderLabels().begin(), 3, lblMSD.begin());
    // Fields are fetched by position: the unit list passed to the layout comes third, after the
    // two text boxes.
    txtMSD = {field<QLineEdit>(0), field<QLineEdit>(1)};
    cmbMSD = {field<QComboBox>(2)};
    rtxtMSD->setObjectName(QStringLiteral("rtxtMSD"));
    // Species name, other identifier, unit, then the grid.
    addEnterChain({txtMSD[0], txtMSD[1], cmbMSD[0], grdData_});
    // The means' decimals follow their unit (means of larvae in centimetres
    // as millimetres, one decimal more).
    connect(cmbMSD[0], &QComboBox::currentTextChanged, this, [this] { showMeanDecimals(); });
}

// --------------------------------------------------------------------- grid

void frmMSD::advance()
{
    // Growing the grid drops its current cell without leaving it: the cell
    // is checked here as leaving it would.
    commitOpenCell();
    if (grdData_->currentIndex().isValid()) {
        std::int32_t col = grdData_->ActiveCol(), row = grdData_->ActiveRow();
        CheckCellValues(col, row);
    }
    appendRow(kDay);
}

bool frmMSD::gridEnter()
{
    // Without rows there is no cell to move to, so the key is reported as not handled.
    if (grdData_->MaxRows() < 1)
        return false;
    // A position below 1 counts as 1, so Enter then goes to the month of row 1.
    const int col = std::max(1, grdData_->ActiveCol());
    const int row = std::max(1, grdData_->ActiveRow());
    if (col < kMean)
        grdData_->SetActiveCell(col + 1, row);
    else if (row >= grdData_->MaxRows())
        advance();
    else
        grdData_->SetActiveCell(kDay, row + 1);
    return true;
}

// An s.d. cell that is itself left empty is not filled here; prepareSave refuses it later.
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
        // With 2004 in row 2, an empty year left in row 3 becomes 2004; if row 2 is empty too,
        // today's year stays.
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

// The vector may be shorter than the grid; a row beyond its end has no count.
std::optional<double> frmMSD::populationAt(int row) const
{
    if (row < 1 || row > static_cast<int>(population_.size()))
        return std::nullopt;
    return population_[static_cast<std::size_t>(row - 1)];
}

void frmMSD::rowsInserted(int at, int count)
{
    // MaxRows already includes the new rows. Inserting 2 at row 3 of 5 gives 7, so the vector is
    // first brought to 5, then takes two empty entries at index 2, and old row 3 keeps its count
    // as row 5. Without the resize a short vector could be indexed past its end.
    population_.resize(static_cast<std::size_t>(grdData_->MaxRows() - count));
    population_.insert(population_.begin() + (at - 1), static_cast<std::size_t>(count), std::nullopt);
}

void frmMSD::rowsDeleted(int first, int last)
{
    // MaxRows is already reduced: deleting rows 2 to 3 of 5 leaves 3, so the vector is brought
    // back to 5 before indexes 1 and 2 are erased.
    population_.resize(static_cast<std::size_t>(grdData_->MaxRows() + (last - first + 1)));
    population_.erase(population_.begin() + (first - 1), population_.begin() + last);
    // The deleted means may have been the ones that called for more decimals.
    showMeanDecimals();
}

int frmMSD::meanDecimals() const
{
    return lengthDecimals({kMean}, cmbMSD[0]->currentText(), 2);
}

void frmMSD::formatRows(int first, int last)
{
    // The base goes first, so that the decimals set below are the ones that remain.
    EditorFrame::formatRows(first, last);
    last = std::min(last, grdData_->MaxRows());
    if (first >= 1 && first <= last)
        grdData_->model()->SetDecimals(kMean, first, kSD, last, meanDecimals());
}

void frmMSD::cellChanged(int col, int row)
{
    (void)row;
    // The s.d.s have no say in meanDecimals, so a change to one needs no reformatting.
    if (col == kMean)
        showMeanDecimals();
}

void frmMSD::showMeanDecimals()
{
    if (grdData_->MaxRows() >= 1)
        grdData_->model()->SetDecimals(kMean, 1, kSD, grdData_->MaxRows(), meanDecimals());
}
