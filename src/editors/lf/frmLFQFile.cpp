// Opening and saving of the grouped length-frequency editor.
#include "editors/lf/frmLFQ.h"

#include "common/DbGridHelpers.h"
#include "common/FrequencyGrid.h"
#include "common/GridHelpers.h"
#include "common/GridLayout.h"
#include "common/InputControls.h"
#include "common/LFQGrid.h"
#include "common/NumericInput.h"
#include "common/SpreadGrid.h"
#include "common/StoredNumberBox.h"
#include "common/WaitCursor.h"
#include "core/MessageService.h"
#include "datafiles/DataReaders.h"
#include "datafiles/FileFault.h"
#include "datafiles/FileHelpers.h"
#include "datafiles/LFQRecords.h"
#include "datafiles/LFQWriter.h"
#include "datafiles/LengthClasses.h"
#include "datafiles/SampleSubheaders.h"
#include "storage/Database.h"
#include "storage/TemplateFileSave.h"

#include <QApplication>
#include <QComboBox>
#include <QFileInfo>
#include <QLineEdit>
#include <QTextEdit>

#include <algorithm>

namespace {

// "5/6/1998": the header of a sample column as an opened file shows it.
QString plainDate(const SampleSubheader& h)
{
    return QStringLiteral("%1/%2/%3").arg(h.Sampling_Day).arg(h.Sampling_Month).arg(h.Sampling_Year);
}

// The day, month and year of a column header; false when it is not a date.
bool headerDate(const QString& text, SampleSubheader& h)
{
    Array1<QString> texts(1, 1);
    texts(1) = text.trimmed();
    bool ok = false;
    const Array1<QDate> dates = ParseHeaderDates(texts, 3, 2, 1, &ok);
    if (!ok || !dates(1).isValid())
        return false;
    h.Sampling_Day = dates(1).day();
    h.Sampling_Month = dates(1).month();
    h.Sampling_Year = dates(1).year();
    return true;
}
} // namespace

// --------------------------------------------------------------------- open

std::function<void()> frmLFQ::readFile(Database& db)
{
    const Statement header = requireHeader(db, QStringLiteral("Grouped_LF"));
    const QStringList texts =
        requireTexts(header, {"Speciesname", "Other_ID", "Unit_Of_Measurement", "Type_Of_Measurement", "Remarks"});
    const double smallest = requireNumber(header, "Smallest_ML");
    const double interval = requireNumber(header, "Class_Interval");

    // The matrix and the sample headers, checked together with the class
    // layout: samples by rank of their number, classes of the header's layout.
    std::int64_t tooMany = 0;
    QString fault;
    const std::optional<LFQRecords> records =
        ReadLFQRecords(db, smallest, interval, &fault, kMaxLFQEditorCells, &tooMany);
    if (tooMany > 0)
        throw TooLargeForEditor{tooMany, kMaxLFQEditorCells};
    if (!records)
        throw FileFault(fault);
    const int maxCols = records->numSamples();
    const int maxRows = std::max(10, records->numClasses()); // a new window's rows at least
    struct Cell {
        int col, row;
        double frequency;
    };
    std::vector<Cell> cells;
    for (int s = 1; s <= maxCols; ++s)
        for (int c = 1; c <= records->numClasses(); ++c)
            if (records->frequencies(s, c) > 0)
                cells.push_back({s, c, records->frequencies(s, c)});
    const std::vector<SampleSubheader> headers = ReadSubheadersByRank(db);
    // A sample whose stored date is empty or no date (the readers of the
    // analyses refuse the file) is opened for repair: shown without a date,
    // which the sample header gives it before the file can be saved.
    QStringList undated;
    for (const SampleSubheader& h : headers)
        if (h.SampleNo >= 1 && h.SampleNo <= maxCols &&
            !IsValidDate(QString::number(h.Sampling_Day), QString::number(h.Sampling_Month),
                         QString::number(h.Sampling_Year)))
            undated << QString::number(h.SampleNo);

    return [=, this] {
        txtLFQ[0]->setText(texts[0]);
        txtLFQ[1]->setText(texts[1]);
        ShowListValue(cmbLFQ[0], texts[2]);
        ShowListValue(cmbLFQ[1], texts[3]);
        // Shown as 32-bit numbers, saved as stored unless retyped.
        ShowStoredNumber(txtLFQ[2], smallest, SingleToText(static_cast<float>(smallest)));
        ShowStoredNumber(txtLFQ[3], interval, SingleToText(static_cast<float>(interval)));
        rtxtLFQ->setPlainText(texts[4]);
        smallestML_ = static_cast<float>(smallest);
        classInterval_ = static_cast<float>(interval);

        SpreadGridModel& m = *grdData_->model();
        m.BeginUpdate();
        m.SetMaxCols(0);
        m.SetMaxRows(maxRows);
        m.SetMaxCols(maxCols);
        const NumberWriter writer; // one look at the user's number settings for the whole matrix
        for (const Cell& c : cells)
            m.SetStoredNumber(c.col, c.row, c.frequency, writer.text(c.frequency));
        subheaders_.assign(static_cast<std::size_t>(maxCols), std::nullopt);
        for (const SampleSubheader& h : headers) {
            if (h.SampleNo < 1 || h.SampleNo > maxCols)
                continue;
            std::optional<SampleSubheader>& held = subheaders_[static_cast<std::size_t>(h.SampleNo - 1)];
            if (held)
                continue;
            held = h;
            if (IsValidDate(QString::number(h.Sampling_Day), QString::number(h.Sampling_Month),
                            QString::number(h.Sampling_Year)))
                m.SetText(h.SampleNo, 0, plainDate(h));
        }
        // Formats and midlengths inside the same update: the grid is
        // refreshed and its columns fitted once.
        formatSampleColumns(1, maxCols);
        UpdateClassMidlength();
        m.EndUpdate();
        for (int c = 1; c <= maxCols; ++c)
            setSampleColWidth(c);
        updateSampleButtons();
        if (!undated.isEmpty())
            ShowMessage(QStringLiteral("The file holds no valid sampling date for sample No.") +
                            undated.join(QStringLiteral(", ")) +
                            (undated.size() > 1
                                 ? QStringLiteral(". The samples are shown without a date; enter their dates")
                                 : QStringLiteral(". The sample is shown without a date; enter its date")) +
                            QStringLiteral(" with Edit > Sample header. The file is saved only when every sample "
                                           "has its date."),
                        MsgButtons::OK, MsgIcon::Information, QStringLiteral("Missing Sample Header"));
    };
}

// --------------------------------------------------------------------- save

bool frmLFQ::checkLayoutBox(int index, double& value)
{
    QLineEdit* box = txtLFQ[static_cast<std::size_t>(index)];
    if (!ValidateTextBoxNumber(box, 0.25f, 999.0f, kClassLayoutMessage)) {
        box->setFocus();
        return false;
    }
    const std::optional<double> kept = KeptNumber(box);
    value = kept ? *kept : ConvertTextToDouble(box->text().trimmed());
    return true;
}

bool frmLFQ::prepareSave(const QString& path)
{
    // 1. Every check comes first (the required fields before this);
    // nothing is written until all pass.
    double smallest = 0, interval = 0;
    if (!checkLayoutBox(2, smallest) || !checkLayoutBox(3, interval))
        return false;
    // Header and midlengths come from the same two numbers.
    smallestML_ = static_cast<float>(smallest);
    classInterval_ = static_cast<float>(interval);
    UpdateClassMidlength();

    SpreadGridModel& m = *grdData_->model();
    if (m.DataColCnt() == 0) {
        if (path == Caption())
            offerDeleteEmptyFile();
        else
            ShowMessage(QStringLiteral("The grid is empty. There is nothing to save."), MsgButtons::OK,
                        MsgIcon::Exclamation, QStringLiteral("Insufficient Data"));
        return false;
    }
    // Trailing classes and samples without any value go.
    FitGridToData(m, 0);
    subheaders_.resize(static_cast<std::size_t>(m.MaxCols()));
    updateSampleButtons();

    // Samples without values inside the matrix are offered for deletion; a
    // sample the user keeps stops the save.
    int kept = 0;
    DeleteEmptyColumns(m, [this, &m, &kept](int col) {
        if (kept > 0)
            return;
        const int before = m.MaxCols();
        DeleteCol(static_cast<std::int16_t>(col));
        if (m.MaxCols() == before)
            kept = col;
    });
    if (kept > 0) {
        ShowMessage(QStringLiteral("Sample No.") + QString::number(kept) +
                        QStringLiteral(" has no frequencies. Data was not saved to disk. Please enter its frequencies "
                                       "or delete the sample and try again."),
                    MsgButtons::OK, MsgIcon::Information, QStringLiteral("Empty Sample"));
        return false;
    }
    if (m.MaxCols() == 0)
        return false;

    // Every sample needs its sampling date.
    for (int k = 1; k <= m.MaxCols(); ++k) {
        SampleSubheader probe;
        if (!headerDate(m.Text(k, 0), probe)) {
            ShowMessage(QStringLiteral("Sample No.") + QString::number(k) +
                            QStringLiteral(" does not have a sampling date. Data was not saved to disk. Please "
                                           "correct the error and try again."),
                        MsgButtons::OK, MsgIcon::Information, QStringLiteral("Missing Sample Header"));
            return false;
        }
    }
    // 2. The samples in date order, their headers moving with them.
    const Array1<std::int32_t> order = SortSampleColumnsByDate(m);
    std::vector<std::optional<SampleSubheader>> sorted(subheaders_.size());
    for (int k = 1; k <= order.size(); ++k)
        sorted[static_cast<std::size_t>(k - 1)] = subheaders_[static_cast<std::size_t>(order(order.lo() + k - 1) - 1)];
    subheaders_ = std::move(sorted);
    bool ok = true;
    Array2<double> frequencies = GridFrequencies(m, &ok);
    if (!ok) {
        ShowMessage(QStringLiteral("A frequency of the grid is not a number. Data was not saved to disk."),
                    MsgButtons::OK, MsgIcon::Exclamation, QStringLiteral("Invalid Data"));
        return false;
    }

    std::vector<SampleSubheader> records(subheaders_.size());
    for (int k = 1; k <= m.MaxCols(); ++k) {
        SampleSubheader& r = records[static_cast<std::size_t>(k - 1)];
        if (subheaders_[static_cast<std::size_t>(k - 1)])
            r = *subheaders_[static_cast<std::size_t>(k - 1)];
        headerDate(m.Text(k, 0), r);
        r.SampleNo = k;
        subheaders_[static_cast<std::size_t>(k - 1)] = r;
    }

    pendingHeader_.SpeciesName = txtLFQ[0]->text();
    pendingHeader_.OtherID = txtLFQ[1]->text();
    pendingHeader_.Unit = cmbLFQ[0]->currentText();
    pendingHeader_.MeasurementType = cmbLFQ[1]->currentText();
    pendingHeader_.SmallestML = smallest;
    pendingHeader_.ClassInterval = interval;
    pendingHeader_.Remarks = rtxtLFQ->toPlainText();
    pendingRecords_ = std::move(records);
    pendingFrequencies_ = std::move(frequencies);
    return true;
}

bool frmLFQ::writeFile(const QString& path, QString* error)
{
    // 3. All three tables at once, replacing the file only when complete.
    return SaveFileFromTemplate(
        path, QStringLiteral("LFQ"),
        [this](const QString& building, QString* writeError) {
            // Typed frequencies are rounded to 32-bit floats already; the
            // others are the numbers the file held.
            return WriteLFQFile(building, pendingHeader_, pendingRecords_, pendingFrequencies_, writeError,
                                FrequencyPrecision::AsGiven);
        },
        error);
}
