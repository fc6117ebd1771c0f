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

namespace {
constexpr int kStartRows = 10;
constexpr double kMaxFrequency = 99999999.99;

} // namespace

frmLFQ::frmLFQ(QWidget* parent) : EditorWindow(parent)
{
    setObjectName(QStringLiteral("frmLFQ"));
    buildControls();
    // Boxes that must not be blank on saving, in the order the message names them.
    requiredControls_ = {txtLFQ[3], txtLFQ[2], txtLFQ[0]};
    setupGrid();
    SetCaption(QString());
    isSaved_ = true;
}

void frmLFQ::buildControls()
{
    // ---- Headers
    fraLFQ[0] = new QGroupBox(QStringLiteral("Headers"), this);
    const char* const labels[6] = {"Species name",        "Other identifier",   "Unit of measurement",
                                   "Type of measurement", "Smallest midlength", "Class interval"};
    for (int i = 0; i < 6; ++i)
        lblLFQ[static_cast<std::size_t>(i)] = new QLabel(QLatin1String(labels[i]), fraLFQ[0]);
    for (int i = 0; i < 4; ++i) {
        txtLFQ[static_cast<std::size_t>(i)] = new QLineEdit(fraLFQ[0]);
        txtLFQ[static_cast<std::size_t>(i)]->setObjectName(QStringLiteral("txtLFQ%1").arg(i));
    }
    txtLFQ[0]->setToolTip(QStringLiteral("Species name"));
    txtLFQ[1]->setToolTip(QStringLiteral("Other identifier"));
    txtLFQ[2]->setToolTip(QStringLiteral("Smallest midlength"));
    txtLFQ[3]->setToolTip(QStringLiteral("Class interval"));
    cmbLFQ[0] = new QComboBox(fraLFQ[0]);
    cmbLFQ[0]->addItems({QStringLiteral("cm"), QStringLiteral("mm"), QStringLiteral("in")});
    cmbLFQ[0]->setToolTip(QStringLiteral("Unit of measurement"));
    cmbLFQ[1] = new QComboBox(fraLFQ[0]);
    cmbLFQ[1]->addItems({QStringLiteral("Total length (TL)"), QStringLiteral("Standard length (SL)"),
                         QStringLiteral("Fork length (FL)"), QStringLiteral("Shell length (SL)"),
                         QStringLiteral("Mantle length (ML)"), QStringLiteral("Others")});
    cmbLFQ[1]->setToolTip(QStringLiteral("Type of measurement"));
    cmbLFQ[0]->setCurrentIndex(0);
    cmbLFQ[1]->setCurrentIndex(0);

    fraLFQ[2] = new QGroupBox(QStringLiteral("Remarks"), fraLFQ[0]);
    rtxtLFQ = new QTextEdit(fraLFQ[2]);
    rtxtLFQ->setAcceptRichText(false);
    auto* remarksLayout = new QVBoxLayout(fraLFQ[2]);
    remarksLayout->addWidget(rtxtLFQ);

    auto* boxes = new QGridLayout;
    QWidget* const fields[6] = {txtLFQ[0], txtLFQ[1], cmbLFQ[0], cmbLFQ[1], txtLFQ[2], txtLFQ[3]};
    for (int i = 0; i < 6; ++i) {
        boxes->addWidget(lblLFQ[static_cast<std::size_t>(i)], i, 0);
        boxes->addWidget(fields[i], i, 1);
    }
    auto* headerLayout = new QHBoxLayout(fraLFQ[0]);
    headerLayout->addLayout(boxes, 1);
    headerLayout->addWidget(fraLFQ[2], 2);

    // ---- Frequencies
    fraLFQ[1] = new QGroupBox(QStringLiteral("Frequencies"), this);
    cmdLFQ[0] = new QPushButton(QStringLiteral("Ed&it Sample Header"), fraLFQ[1]);
    cmdLFQ[1] = new QPushButton(QStringLiteral("A&dd Sample"), fraLFQ[1]);
    cmdLFQ[2] = new QPushButton(QStringLiteral("Dele&te Sample"), fraLFQ[1]);
    chkDecimal = new QCheckBox(QStringLiteral("Display decimal position"), fraLFQ[1]);
    grdData_ = new SpreadGrid(fraLFQ[1]);
    grdData_->setObjectName(QStringLiteral("grdData"));
    auto* buttonRow = new QHBoxLayout;
    for (QPushButton* b : cmdLFQ)
        buttonRow->addWidget(b);
    buttonRow->addWidget(chkDecimal);
    buttonRow->addStretch();
    auto* dataLayout = new QVBoxLayout(fraLFQ[1]);
    dataLayout->addLayout(buttonRow);
    dataLayout->addWidget(grdData_, 1);

    // The printable report, never shown.
    grdOutput_ = new SpreadGrid(this);
    grdOutput_->setObjectName(QStringLiteral("grdOutput"));
    grdOutput_->hide();

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(fraLFQ[0]);
    layout->addWidget(fraLFQ[1], 1);
    // 7300 twips at 15 twips per pixel.
    setMinimumSize(487, 487);

    // ---- events
    for (int i = 0; i < 4; ++i)
        connect(txtLFQ[static_cast<std::size_t>(i)], &QLineEdit::textEdited, this, [this] { markUnsaved(); });
    for (QComboBox* c : cmbLFQ)
        connect(c, &QComboBox::activated, this, [this] { markUnsaved(); });
    connect(rtxtLFQ, &QTextEdit::textChanged, this, [this] {
        if (!loading_)
            markUnsaved();
    });
    for (int i = 0; i < 3; ++i)
        connect(cmdLFQ[static_cast<std::size_t>(i)], &QPushButton::clicked, this, [this, i] { cmdLFQ_Click(i); });
    connect(chkDecimal, &QCheckBox::toggled, this, [this] { formatSampleColumns(1, grdData_->MaxCols()); });
    connect(grdData_, &SpreadGrid::Change, this, [this](int, int) { markUnsaved(); });
    connect(grdData_, &SpreadGrid::KeyPress, this, [this](int*) { markUnsaved(); });
    connect(grdData_, &SpreadGrid::Advance, this, [this] { addClassRow(); });
    connect(grdData_, &SpreadGrid::DblClick, this, [this](int col, int) {
        if (col > 0) {
            SubheaderDay = 0;
            CurrentSampleNo = static_cast<std::int16_t>(col);
            AccessSubheader();
        }
    });
    connect(grdData_, &SpreadGrid::MouseUp, this, [this](int button, int, int x, int y) {
        if (button == 2)
            ShowTablesMenu(grdData_->viewport()->mapToGlobal(QPoint(x, y)));
    });
    grdData_->installEventFilter(this);
    for (QWidget* w :
         {static_cast<QWidget*>(txtLFQ[0]), static_cast<QWidget*>(txtLFQ[1]), static_cast<QWidget*>(cmbLFQ[0]),
          static_cast<QWidget*>(cmbLFQ[1]), static_cast<QWidget*>(txtLFQ[2]), static_cast<QWidget*>(txtLFQ[3])})
        w->installEventFilter(this);
}

void frmLFQ::setupGrid()
{
    SetupFrequencyGrid(*grdData_, 0, kStartRows);
    grdData_->SetColWidth(0, 7);
    grdData_->SetRowHeight(0, 12);
    updateSampleButtons();
}

void frmLFQ::formatSampleColumns(int firstCol, int lastCol)
{
    SpreadGridModel& m = *grdData_->model();
    if (firstCol > lastCol || m.MaxRows() < 1)
        return;
    const auto decimals = static_cast<std::int8_t>(chkDecimal->isChecked() ? 2 : 0);
    m.ChangeFormat(firstCol, 1, lastCol, m.MaxRows(), [decimals](CellFormat& f) {
        f.type = CellType::Number;
        f.decimals = decimals;
        f.minimum = 0;
        f.maximum = kMaxFrequency;
        f.align = CellAlign::Right;
    });
    m.SetAlign(0, 1, 0, m.MaxRows(), CellAlign::Right);
}

void frmLFQ::updateSampleButtons()
{
    const bool samples = grdData_->MaxCols() > 0;
    cmdLFQ[0]->setEnabled(samples);
    cmdLFQ[2]->setEnabled(samples);
}

int frmLFQ::activeColumn() const
{
    return grdData_->ActiveCol();
}

std::optional<SampleSubheader> frmLFQ::SampleHeader(int k) const
{
    if (k < 1 || k > static_cast<int>(subheaders_.size()))
        return std::nullopt;
    return subheaders_[static_cast<std::size_t>(k - 1)];
}

// ------------------------------------------------------------ header boxes

bool frmLFQ::eventFilter(QObject* watched, QEvent* event)
{
    // Keys reach the grid itself only while no cell is being edited.
    if (watched == grdData_ && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
        if ((enter || key == Qt::Key_Down) && grdData_->MaxCols() > 0) {
            // Enter and the down arrow move one class down; beyond the last
            // class they add a class row.
            const int row = grdData_->ActiveRow();
            if (row >= grdData_->MaxRows())
                addClassRow();
            else if (enter)
                grdData_->SetActiveCell(grdData_->ActiveCol(), row + 1);
            else
                return false;
            return true;
        }
        return false;
    }
    if (event->type() == QEvent::FocusOut) {
        if (watched == txtLFQ[2])
            validateLayoutBox(2);
        else if (watched == txtLFQ[3])
            validateLayoutBox(3);
    } else if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // Enter moves on: species, other identifier, unit, type, smallest midlength, class interval, remarks.
            QWidget* const chain[7] = {txtLFQ[0], txtLFQ[1], cmbLFQ[0], cmbLFQ[1], txtLFQ[2], txtLFQ[3], rtxtLFQ};
            for (int i = 0; i < 6; ++i)
                if (watched == chain[i]) {
                    chain[i + 1]->setFocus();
                    return true;
                }
        }
    }
    return EditorWindow::eventFilter(watched, event);
}

void frmLFQ::validateLayoutBox(int index)
{
    QLineEdit* box = txtLFQ[static_cast<std::size_t>(index)];
    if (!ValidateTextBoxNumber(box, 0.25f, 999.0f, kClassLayoutMessage)) {
        box->clear();
        return;
    }
    const float value = static_cast<float>(ConvertTextToDouble(box->text().trimmed()));
    (index == 2 ? smallestML_ : classInterval_) = value;
    UpdateClassMidlength();
}

void frmLFQ::UpdateClassMidlength()
{
    if (smallestML_ <= 0 || classInterval_ <= 0)
        return;
    LabelClassRows(*grdData_->model(), smallestML_, classInterval_, 0);
}

// ------------------------------------------------------------- rows, samples

void frmLFQ::addClassRow()
{
    const int col = std::max(1, grdData_->ActiveCol());
    grdData_->SetMaxRows(grdData_->MaxRows() + 1);
    formatSampleColumns(1, grdData_->MaxCols());
    UpdateClassMidlength();
    grdData_->SetActiveCell(col, grdData_->MaxRows());
}

void frmLFQ::InsertRow()
{
    const int n = std::max(1, grdData_->SelBlockRow2() - grdData_->SelBlockRow() + 1);
    const int row = std::max(1, grdData_->ActiveRow());
    grdData_->SetMaxRows(grdData_->MaxRows() + n);
    grdData_->InsertRows(std::min(row, grdData_->MaxRows()), n);
    formatSampleColumns(1, grdData_->MaxCols());
    UpdateClassMidlength();
    markUnsaved();
}

void frmLFQ::DeleteRow()
{
    DeleteSelectedRows(*grdData_);
    UpdateClassMidlength();
    markUnsaved();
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
        grdData_->SetColWidth(col, kSampleColWidth);
        grdData_->SetActiveCell(col, 1);
        updateSampleButtons();
        markUnsaved();
        SubheaderDay = 0;
        CurrentSampleNo = static_cast<std::int16_t>(col);
        AccessSubheader();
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
    OfferDeleteEmptyFile(window, *grdData_->model());
    closingQuietly_ = !QFileInfo::exists(Caption());
}

void frmLFQ::closeEvent(QCloseEvent* event)
{
    if (closingQuietly_ || isSaved_) {
        event->accept();
        return;
    }
    const MsgResult answer = AskToSaveChanges(Caption());
    if (answer == MsgResult::Cancel) {
        event->ignore();
        return;
    }
    if (answer == MsgResult::Yes) {
        // A save that stops or fails keeps the window open with its changes,
        // unless the save ended by deleting the empty file.
        if (!SaveFile() && !closingQuietly_) {
            event->ignore();
            return;
        }
    } else {
        offerDeleteEmptyFile();
    }
    event->accept();
}
