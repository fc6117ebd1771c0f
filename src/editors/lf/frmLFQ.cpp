#include "editors/lf/frmLFQ.h"

#include "common/DbGridHelpers.h"
#include "common/EditorClosing.h"
#include "common/EditorRegistry.h"
#include "common/FrequencyGrid.h"
#include "common/GridLayout.h"
#include "common/InputControls.h"
#include "common/NumericInput.h"
#include "common/SpreadGrid.h"
#include "core/MessageService.h"
#include "core/ReportStamp.h"
#include "datafiles/LengthClasses.h"
#include "editors/lf/ModalDialogs.h"
#include "editors/lf/frmLFQSub.h"
#include "editors/lf/frmTip1.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTextEdit>
#include <QVBoxLayout>

#include <algorithm>

#include <climits>

namespace {
constexpr int kStartRows = 10;
constexpr double kMaxFrequency = 99999999.99;
} // namespace

namespace {
FrameLayout groupedLayout()
{
    using Kind = HeaderFieldSpec::Kind;
    FrameLayout f = EditorLayout(
        QStringLiteral("LFQ"),
        {ListField(QStringLiteral("Unit of measurement"), QStringLiteral("cmbLFQ0"), LengthUnits()),
         ListField(QStringLiteral("Type of measurement"), QStringLiteral("cmbLFQ1"), MeasurementTypes(QStringLiteral("Others"))),
         {Kind::Text, QStringLiteral("Smallest midlength"), QStringLiteral("txtLFQ2")},
         {Kind::Text, QStringLiteral("Class interval"), QStringLiteral("txtLFQ3")}});
    // The required-field message names the class interval first, the species last.
    f.fields[0].requiredRank = 3;
    f.fields[4].requiredRank = 2;
    f.fields[5].requiredRank = 1;
    for (std::size_t i : {std::size_t{4}, std::size_t{5}}) {
        f.fields[i].numeric = true;
        f.fields[i].minimum = 0.25f;
        f.fields[i].maximum = 999.0f;
        f.fields[i].rangeMessage = kClassLayoutMessage;
    }
    f.remarksInHeader = true;
    f.maxRows = INT_MAX;
    f.saveAs = SaveAsKind::Save;
    f.printJobName = QString::fromLatin1(kProgramName) + QStringLiteral(": Grouped Length Frequencies");
    f.minimumSide = 487; // 7300 twips
    return f;
}
} // namespace

frmLFQ::frmLFQ(QWidget* parent) : EditorFrame(groupedLayout(), parent)
{
    std::copy_n(HeaderLabels().begin(), 6, lblLFQ.begin());
    txtLFQ = {field<QLineEdit>(0), field<QLineEdit>(1), field<QLineEdit>(4), field<QLineEdit>(5)};
    cmbLFQ = {field<QComboBox>(2), field<QComboBox>(3)};

    // ---- above the grid: the sample buttons and the decimals box
    cmdLFQ[0] = new QPushButton(QStringLiteral("Ed&it Sample Header"), fraLFQ[1]);
    cmdLFQ[1] = new QPushButton(QStringLiteral("A&dd Sample"), fraLFQ[1]);
    cmdLFQ[2] = new QPushButton(QStringLiteral("Dele&te Sample"), fraLFQ[1]);
    chkDecimal = new QCheckBox(QStringLiteral("Display decimal position"), fraLFQ[1]);
    auto* buttonRow = new QHBoxLayout;
    for (QPushButton* b : cmdLFQ)
        buttonRow->addWidget(b);
    buttonRow->addWidget(chkDecimal);
    buttonRow->addStretch();
    gridColumn->insertLayout(0, buttonRow);

    for (int i = 0; i < 3; ++i)
        connect(cmdLFQ[static_cast<std::size_t>(i)], &QPushButton::clicked, this, [this, i] { cmdLFQ_Click(i); });
    connect(chkDecimal, &QCheckBox::toggled, this, [this] { formatSampleColumns(1, grdData_->MaxCols()); });
    connect(grdData_, &SpreadGrid::KeyPress, this, [this](int*) { markUnsaved(); });
    connect(grdData_, &SpreadGrid::DblClick, this, [this](int col, int) {
        if (col > 0) {
            SubheaderDay = 0;
            CurrentSampleNo = static_cast<std::int16_t>(col);
            AccessSubheader();
        }
    });
    // Enter moves on: species, other identifier, unit, type, smallest midlength, class interval, remarks.
    addEnterChain({txtLFQ[0], txtLFQ[1], cmbLFQ[0], cmbLFQ[1], txtLFQ[2], txtLFQ[3], rtxtLFQ});
    // The midlengths carry the decimals of their unit (classes of 0.1 cm as
    // 1 mm, one decimal more).
    connect(cmbLFQ[0], &QComboBox::currentTextChanged, this, [this] { UpdateClassMidlength(); });
    setupGrid();
}

void frmLFQ::setupGrid()
{
    SetupFrequencyGrid(*grdData_, 0, kStartRows);
    grdData_->SetColWidth(0, 7);
    // Room for midlengths such as 999.75.
    fitColumnTo(0, QStringLiteral("999.75"));
    grdData_->SetRowHeight(0, 12);
    updateSampleButtons();
}

void frmLFQ::formatSampleColumns(int firstCol, int lastCol)
{
    formatCells(firstCol, lastCol, 1, grdData_->MaxRows());
}

void frmLFQ::setSampleColWidth(int col)
{
    grdData_->SetColWidth(col, kSampleColWidth);
    fitColumnTo(col, QStringLiteral("28/12/2000"));
}

void frmLFQ::formatRows(int first, int last)
{
    formatCells(1, grdData_->MaxCols(), first, last);
}

void frmLFQ::formatCells(int firstCol, int lastCol, int firstRow, int lastRow)
{
    SpreadGridModel& m = *grdData_->model();
    lastRow = std::min(lastRow, m.MaxRows());
    if (firstCol > lastCol || firstRow < 1 || firstRow > lastRow || !chkDecimal)
        return;
    const auto decimals = static_cast<std::int8_t>(chkDecimal->isChecked() ? 2 : 0);
    m.ChangeFormat(firstCol, firstRow, lastCol, lastRow, [decimals](CellFormat& f) {
        f.type = CellType::Number;
        f.decimals = decimals;
        f.minimum = 0;
        f.maximum = kMaxFrequency;
        f.align = CellAlign::Right;
    });
    m.SetAlign(0, firstRow, 0, lastRow, CellAlign::Right);
}

void frmLFQ::updateSampleButtons()
{
    const bool samples = grdData_->MaxCols() > 0;
    cmdLFQ[0]->setEnabled(samples);
    cmdLFQ[2]->setEnabled(samples);
}

std::optional<SampleSubheader> frmLFQ::SampleHeader(int k) const
{
    if (k < 1 || k > static_cast<int>(subheaders_.size()))
        return std::nullopt;
    return subheaders_[static_cast<std::size_t>(k - 1)];
}

// ------------------------------------------------------------ header boxes

bool frmLFQ::gridKey(int key)
{
    const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
    if (!(enter || key == Qt::Key_Down) || grdData_->MaxCols() < 1)
        return false;
    // Enter and the down arrow move one class down; beyond the last class
    // they add a class row.
    const int row = grdData_->ActiveRow();
    if (row >= grdData_->MaxRows())
        advance();
    else if (enter)
        grdData_->SetActiveCell(grdData_->ActiveCol(), row + 1);
    else
        return false;
    return true;
}

void frmLFQ::headerNumberAccepted(int field, float value)
{
    (field == 4 ? smallestML_ : classInterval_) = value;
    UpdateClassMidlength();
}

void frmLFQ::UpdateClassMidlength()
{
    if (smallestML_ <= 0 || classInterval_ <= 0)
        return;
    LabelClassRows(*grdData_->model(), smallestML_, classInterval_, UnitNamed(cmbLFQ[0]->currentText()), 0);
}

// ------------------------------------------------------------- rows, samples

void frmLFQ::advance()
{
    appendRow(std::max(1, grdData_->ActiveCol()));
    UpdateClassMidlength();
}

void frmLFQ::InsertCol()
{
    cmdLFQ_Click(1);
}

void frmLFQ::DeleteCol(std::int16_t column)
{
    const int col = column;
    // Column 0 holds the midlengths, not a sample.
    if (col < 1 || col > grdData_->MaxCols())
        return;
    const MsgResult answer = ShowMessage(QStringLiteral("The sample of ") + grdData_->Text(col, 0) +
                                             QStringLiteral(" will be deleted. Are you sure?"),
                                         MsgButtons::YesNo);
    if (answer == MsgResult::Yes) {
        // The sample's header goes with its column; the file changes only when saved.
        grdData_->DeleteCols(col, 1);
        grdData_->SetMaxCols(grdData_->MaxCols() - 1);
        if (col <= static_cast<int>(subheaders_.size()))
            subheaders_.erase(subheaders_.begin() + (col - 1));
        updateSampleButtons();
    }
    markUnsaved();
}

void frmLFQ::cmdLFQ_Click(int index)
{
    switch (index) {
    case 0: {
        SubheaderDay = 0;
        const int col = grdData_->ActiveCol();
        if (col > 0) {
            CurrentSampleNo = static_cast<std::int16_t>(col);
            AccessSubheader();
        }
        break;
    }
    case 1: {
        if (grdData_->MaxCols() == 0 && frmTip1::IsWanted()) {
            frmTip1 tip(this);
            RunModalDialog(tip);
        }
        const int col = grdData_->MaxCols() + 1;
        grdData_->SetMaxCols(col);
        subheaders_.resize(static_cast<std::size_t>(col));
        formatSampleColumns(col, col);
        setSampleColWidth(col);
        grdData_->SetActiveCell(col, 1);
        updateSampleButtons();
        markUnsaved();
        SubheaderDay = 0;
        CurrentSampleNo = static_cast<std::int16_t>(col);
        AccessSubheader();
        // After OK the frequencies of the new sample are typed next.
        if (grdData_->MaxCols() >= col) {
            grdData_->SetActiveCell(col, 1);
            grdData_->setFocus();
        }
        break;
    }
    case 2: {
        const int col = grdData_->ActiveCol();
        if (col > 0)
            DeleteCol(static_cast<std::int16_t>(col));
        break;
    }
    default:
        break;
    }
}

void frmLFQ::AccessSubheader()
{
    const int sample = CurrentSampleNo;
    if (sample < 1 || sample > grdData_->MaxCols()) {
        ShowMessage(QStringLiteral("Please select a sample (a column of the grid) first."), MsgButtons::OK,
                    MsgIcon::Exclamation, QStringLiteral("Invalid Selection"));
        return;
    }
    subheaders_.resize(static_cast<std::size_t>(grdData_->MaxCols()));
    SubheaderFilePath = Caption();
    // Closing the dialog by its close box leaves the day at 0: cancelled.
    SubheaderDay = 0;
    std::optional<SampleSubheader>& held = subheaders_[static_cast<std::size_t>(sample - 1)];
    frmLFQSub dialog(held, this);
    RunModalDialog(dialog);
    if (SubheaderDay >= 1) {
        const SampleSubheader edited = dialog.Record();
        if (!held || !(*held == edited))
            markUnsaved();
        held = edited;
        SetSampleDateHeader(*grdData_->model(), sample, SubheaderYear, SubheaderMonth, SubheaderDay);
    } else {
        // Cancelled: trailing samples without frequencies (one just added) go.
        grdData_->SetMaxCols(grdData_->DataColCnt());
        subheaders_.resize(static_cast<std::size_t>(grdData_->MaxCols()));
        updateSampleButtons();
    }
}

// ------------------------------------------------------------------- closing

void frmLFQ::offerDeleteEmptyFile()
{
    // The window to close is the main window's frame around the editor when there is one.
    QWidget* window = qobject_cast<QMdiSubWindow*>(parentWidget()) ? parentWidget() : this;
    closingQuietly_ = true;
    // The deletion rests on the file as the window read it.
    writeRestingOnRead([&] { return OfferDeleteEmptyFile(window, *grdData_->model()); });
    closingQuietly_ = !QFileInfo::exists(Caption());
}

bool frmLFQ::mayClose()
{
    if (closingQuietly_ || IsSaved())
        return true;
    const MsgResult answer = AskToSaveChanges(Caption());
    if (answer == MsgResult::Cancel)
        return false;
    if (answer == MsgResult::Yes)
        // A save that stops or fails keeps the window open with its changes,
        // unless the save ended by deleting the empty file.
        return SaveFile() || closingQuietly_;
    return true;
}

void frmLFQ::closing()
{
    // Still unsaved as it closes: the user answered No. The empty file is
    // offered for deletion only now, when the window really goes.
    if (!closingQuietly_ && !IsSaved())
        offerDeleteEmptyFile();
}
