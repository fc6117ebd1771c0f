#include "editors/lf/LFSampleEditor.h"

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
#include "datafiles/TemplateFileSave.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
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
#include <cstdlib>

namespace {
const char* const kUnits[] = {"cm", "mm", "in"};
const char* const kMeasurementTypes[] = {"Total length (TL)", "Standard length (SL)", "Fork length (FL)",
                                         "Shell length (SL)", "Mantle length (ML)",   "Others"};
const QString kDateFormat = QStringLiteral("dd/MM/yyyy");
} // namespace

LFSampleEditor::LFSampleEditor(SampleFileLayout layout, const QString& suffix, QWidget* parent)
    : EditorWindow(parent), layout_(std::move(layout))
{
    buildControls(suffix);
    requiredControls_ = {txt[0]};
    SetCaption(QString());
}

void LFSampleEditor::buildControls(const QString& suffix)
{
    // ---- Headers
    fra[0] = new QGroupBox(QStringLiteral("Headers"), this);
    const char* const labels[5] = {"Species name", "Other identifier", "Sampling date", "Unit of measurement",
                                   "Type of measurement"};
    for (int i = 0; i < 5; ++i)
        lbl[static_cast<std::size_t>(i)] = new QLabel(QLatin1String(labels[i]), fra[0]);
    for (int i = 0; i < 2; ++i) {
        txt[static_cast<std::size_t>(i)] = new QLineEdit(fra[0]);
        txt[static_cast<std::size_t>(i)]->setObjectName(QStringLiteral("txt%1%2").arg(suffix).arg(i));
    }
    txt[0]->setToolTip(QStringLiteral("Species name"));
    txt[1]->setToolTip(QStringLiteral("Other identifier"));
    dt = new QDateEdit(kDefaultSamplingDate, fra[0]);
    dt->setObjectName(QStringLiteral("dt") + suffix);
    dt->setCalendarPopup(true);
    dt->setDisplayFormat(kDateFormat);
    dt->setDateRange(kFirstSamplingDate, kLastSamplingDate);
    for (int i = 0; i < 2; ++i) {
        cmb[static_cast<std::size_t>(i)] = new QComboBox(fra[0]);
        cmb[static_cast<std::size_t>(i)]->setObjectName(QStringLiteral("cmb%1%2").arg(suffix).arg(i));
    }
    for (const char* unit : kUnits)
        cmb[0]->addItem(QLatin1String(unit));
    for (const char* type : kMeasurementTypes)
        cmb[1]->addItem(QLatin1String(type));
    cmb[0]->setCurrentIndex(0);
    cmb[1]->setCurrentIndex(0);
    auto* headerLayout = new QGridLayout(fra[0]);
    QWidget* const fields[5] = {txt[0], txt[1], dt, cmb[0], cmb[1]};
    for (int i = 0; i < 5; ++i) {
        headerLayout->addWidget(lbl[static_cast<std::size_t>(i)], i, 0);
        headerLayout->addWidget(fields[i], i, 1);
    }
    headerLayout->setColumnStretch(1, 1);

    // ---- Frequencies: the grid on the left, the remarks filling the rest
    fra[1] = new QGroupBox(QStringLiteral("Frequencies"), this);
    grdData_ = new SpreadGrid(fra[1]);
    grdData_->setObjectName(QStringLiteral("grdData"));
    Label1 = new QLabel(QStringLiteral("Remarks"), fra[1]);
    rtxt = new QTextEdit(fra[1]);
    rtxt->setObjectName(QStringLiteral("rtxt") + suffix);
    rtxt->setAcceptRichText(false);
    gridColumn = new QVBoxLayout;
    gridColumn->addWidget(grdData_, 1);
    auto* remarksColumn = new QVBoxLayout;
    remarksColumn->addWidget(Label1);
    remarksColumn->addWidget(rtxt, 1);
    auto* dataLayout = new QHBoxLayout(fra[1]);
    dataLayout->addLayout(gridColumn);
    dataLayout->addLayout(remarksColumn, 1);

    // The printable report, never shown.
    grdOutput_ = new SpreadGrid(this);
    grdOutput_->setObjectName(QStringLiteral("grdOutput"));
    grdOutput_->hide();

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(fra[0]);
    layout->addWidget(fra[1], 1);
    // 6300 twips at 15 twips per pixel.
    setMinimumSize(420, 420);

    // ---- events: every edit of the window's data marks it unsaved
    for (QLineEdit* box : txt)
        connect(box, &QLineEdit::textEdited, this, [this] { markUnsaved(); });
    for (QComboBox* list : cmb)
        connect(list, &QComboBox::activated, this, [this] { markUnsaved(); });
    connect(dt, &QDateEdit::dateChanged, this, [this] { markUnsaved(); });
    connect(rtxt, &QTextEdit::textChanged, this, [this] { markUnsaved(); });
    connect(grdData_, &SpreadGrid::Change, this, [this](int, int) { markUnsaved(); });
    connect(grdData_, &SpreadGrid::Advance, this, [this] { gridAdvance(); });
    connect(grdData_, &SpreadGrid::MouseUp, this, [this](int button, int, int x, int y) {
        if (button == 2)
            ShowTablesMenu(grdData_->viewport()->mapToGlobal(QPoint(x, y)));
    });
    grdData_->installEventFilter(this);
}

void LFSampleEditor::fitGridWidth()
{
    // Before the window is first shown the row header has no width of its own yet.
    const QHeaderView* rowHeader = grdData_->verticalHeader();
    int width = std::max(rowHeader->width(), rowHeader->sizeHint().width()) + 2 * grdData_->frameWidth() +
                grdData_->verticalScrollBar()->sizeHint().width();
    for (int c = 0; c < grdData_->MaxCols(); ++c)
        width += grdData_->columnWidth(c);
    grdData_->setFixedWidth(width);
}

int LFSampleEditor::activeColumn() const
{
    return grdData_->ActiveCol();
}

QString LFSampleEditor::SingleText(float value)
{
    // The shortest text that reads back as the same single, then in the user's format.
    char buffer[48];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer - 1, value);
    *result.ptr = '\0';
    return NumberToText(std::strtod(buffer, nullptr));
}

ULFHeader LFSampleEditor::HeaderFromWindow() const
{
    ULFHeader h;
    h.SpeciesName = txt[0]->text();
    h.OtherID = txt[1]->text();
    h.SamplingDate = dt->date();
    h.Unit = cmb[0]->currentText();
    h.MeasurementType = cmb[1]->currentText();
    h.Remarks = rtxt->toPlainText();
    return h;
}

// ------------------------------------------------------------------- grid

bool LFSampleEditor::eventFilter(QObject* watched, QEvent* event)
{
    // Keys reach the grid itself only while no cell is being typed into.
    if (watched == grdData_ && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter)
            return gridEnter();
    }
    return EditorWindow::eventFilter(watched, event);
}

void LFSampleEditor::InsertRow()
{
    const int n = std::max(1, grdData_->SelBlockRow2() - grdData_->SelBlockRow() + 1);
    const int row = std::clamp(grdData_->ActiveRow(), 1, grdData_->MaxRows() + 1);
    grdData_->SetMaxRows(grdData_->MaxRows() + n);
    grdData_->InsertRows(row, n);
    formatDataCells();
    markUnsaved();
}

void LFSampleEditor::DeleteRow()
{
    if (grdData_->MaxRows() < 1)
        return;
    DeleteSelectedRows(*grdData_);
    // The grid keeps one row to type into.
    if (grdData_->MaxRows() < 1) {
        grdData_->SetMaxRows(1);
        formatDataCells();
    }
    markUnsaved();
}

// ------------------------------------------------------------------- open

bool LFSampleEditor::OpenFile()
{
    ULFHeader header;
    std::vector<std::vector<double>> records;
    bool ok = false;
    {
        WaitCursor wait;
        try {
            Database db(Caption(), Database::Mode::ReadOnly);
            ok = ReadULFHeaderTable(db, layout_.headerTable, header) && cmb[0]->findText(header.Unit) >= 0 &&
                 cmb[1]->findText(header.MeasurementType) >= 0;
            if (ok) {
                Statement st = db.prepare(
                    QStringLiteral("SELECT * FROM %1 ORDER BY rowid").arg(QuoteIdentifier(layout_.measuresTable)));
                std::vector<int> columns;
                for (const QString& field : layout_.measureFields) {
                    columns.push_back(st.columnIndex(field));
                    ok = ok && columns.back() >= 0;
                }
                while (ok && st.step()) {
                    std::vector<double>& record = records.emplace_back(columns.size());
                    for (std::size_t i = 0; i < columns.size() && ok; ++i)
                        ok = st.number(columns[i], record[i]);
                }
            }
        } catch (const DatabaseError&) {
            ok = false;
        }
    }
    if (!ok) {
        // The window keeps what it held; nothing of the file was taken.
        ShowMessage(QString::fromLatin1(kCorruptedFileMessage), MsgButtons::OK, MsgIcon::Exclamation,
                    QStringLiteral("Invalid Data"));
        return false;
    }

    loading_ = true;
    txt[0]->setText(header.SpeciesName);
    txt[1]->setText(header.OtherID);
    dt->setDate(header.SamplingDate);
    cmb[0]->setCurrentIndex(cmb[0]->findText(header.Unit));
    cmb[1]->setCurrentIndex(cmb[1]->findText(header.MeasurementType));
    rtxt->setPlainText(header.Remarks);
    if (!records.empty()) {
        SpreadGridModel& m = *grdData_->model();
        m.BeginUpdate();
        m.SetMaxRows(0);
        m.SetMaxRows(static_cast<int>(records.size()));
        for (std::size_t r = 0; r < records.size(); ++r)
            for (std::size_t c = 0; c < records[r].size(); ++c)
                m.SetText(static_cast<int>(c) + 1, static_cast<int>(r) + 1, NumberToText(records[r][c]));
        m.EndUpdate();
        formatDataCells();
    }
    afterOpen();
    loading_ = false;
    isSaved_ = true;
    return true;
}

// ------------------------------------------------------------------- save

bool LFSampleEditor::SaveFile()
{
    return saveTo(Caption());
}

bool LFSampleEditor::saveTo(const QString& path)
{
    // Every check comes first; nothing is written until all pass.
    if (!CheckRequiredFields(requiredControls_))
        return false;
    if (!checkGridBeforeSave())
        return false;
    const ULFHeader header = HeaderFromWindow();
    QString error;
    bool written = false;
    {
        WaitCursor wait;
        written = SaveFileFromTemplate(
            path, layout_.typeCode,
            [this, &header](const QString& building, QString* writeError) {
                try {
                    Database db(building);
                    Transaction transaction(db);
                    writeHeader(db, header);
                    transaction.commit();
                } catch (const DatabaseError& e) {
                    *writeError = e.message();
                    return false;
                }
                return writeMeasures(building, writeError);
            },
            &error);
    }
    if (!written) {
        ShowMessage(kFileSaveErrorMessage + QLatin1Char('\n') + error);
        return false;
    }
    isSaved_ = true;
    return true;
}

// ---------------------------------------------------------------- closing

void LFSampleEditor::closeEvent(QCloseEvent* event)
{
    event->setAccepted(MayCloseEditor(Caption(), isSaved_, [this] { return SaveFile(); }));
}

// ----------------------------------------------------------------- report

void LFSampleEditor::GenerateOutput()
{
    const int n = grdData_->MaxRows();
    const int rows = n + 13;
    SpreadGridModel& out = *grdOutput_->model();
    out.BeginUpdate();
    out.SetMaxCols(0);
    out.SetMaxRows(0);
    out.SetMaxCols(5);
    out.SetMaxRows(rows);
    out.EndUpdate();
    for (int c = 1; c <= 5; ++c)
        grdOutput_->SetColWidth(c, layout_.reportColWidths[static_cast<std::size_t>(c - 1)]);
    out.ChangeFormat(2, 11, 5, rows, [](CellFormat& f) {
        f.type = CellType::Static;
        f.align = CellAlign::Right;
    });
    out.ChangeFormat(2, 12, 5, rows, [](CellFormat& f) {
        f.type = CellType::Float;
        f.decimals = 0;
        f.align = CellAlign::Right;
    });
    out.ChangeFormat(3, 12, 5, rows, [](CellFormat& f) {
        f.type = CellType::Float;
        f.decimals = 2;
        f.minimum = kMinMeasure;
        f.maximum = kMaxMeasure;
        f.align = CellAlign::Right;
    });

    out.SetText(1, 1, QStringLiteral("Tanvo 2: Orv-Tessik Stock Assessment Tools"));
    out.SetText(1, 2, layout_.reportTitle);
    out.SetText(1, 3,
                QStringLiteral("Date generated: ") +
                    QDateTime::currentDateTime().toString(QStringLiteral("dd/MM/yyyy hh:mm:ss")));
    const char* const labels[5] = {
        "Species name:", "Other identifier:", "Sampling date:", "Unit of measurement:", "Type of measurement:"};
    const QString values[5] = {txt[0]->text(), txt[1]->text(), dt->date().toString(kDateFormat), cmb[0]->currentText(),
                               cmb[1]->currentText()};
    for (int i = 0; i < 5; ++i) {
        out.SetText(1, 5 + i, QLatin1String(labels[i]));
        out.SetText(2, 5 + i, values[i]);
    }
    out.SetText(2, 11, QStringLiteral("Obs."));
    fillReportData(out, n);
    out.SetText(1, rows, QStringLiteral("Remarks: ") + rtxt->toPlainText());
}

bool LFSampleEditor::PrintFile(QPrinter& printer)
{
    GenerateOutput();
    return PrintReportGrid(*grdOutput_, printer, layout_.printJobName);
}

void LFSampleEditor::Export()
{
    ExportReportGrid(*grdOutput_, [this] {
        GenerateOutput();
        return true;
    });
}
