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
#include "common/WaitCursor.h"
#include "core/MessageService.h"
#include "datafiles/DataReaders.h"
#include "datafiles/Database.h"
#include "datafiles/FileHelpers.h"
#include "datafiles/LFQRecords.h"
#include "datafiles/LengthClasses.h"
#include "datafiles/SampleSubheaders.h"
#include "editors/lf/LFQFileSave.h"

#include <QApplication>
#include <QComboBox>
#include <QFileInfo>
#include <QLineEdit>
#include <QTextEdit>

#include <algorithm>

namespace {

struct OpenFailure {};

QString requireText(const Statement& row, const char* field)
{
    const QVariant v = row.value(QLatin1String(field));
    if (!v.isValid() || v.isNull())
        throw OpenFailure{};
    return v.toString();
}

double requireNumber(const Statement& row, const char* field)
{
    const int column = row.columnIndex(QLatin1String(field));
    double value = 0;
    if (column < 0 || !row.number(column, value))
        throw OpenFailure{};
    return value;
}

void selectListItem(QComboBox* list, const QString& text)
{
    const int index = list->findText(text, Qt::MatchExactly);
    if (index < 0)
        throw OpenFailure{}; // a value the list does not offer
    list->setCurrentIndex(index);
}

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

bool frmLFQ::OpenFile()
{
    loading_ = true;
    bool failed = false;
    try {
        WaitCursor wait;
        Database db(Caption(), Database::Mode::ReadOnly);

        Statement header = db.prepare(QStringLiteral("SELECT * FROM \"Grouped_LF\""));
        if (!header.step())
            throw OpenFailure{};
        txtLFQ[0]->setText(requireText(header, "Speciesname"));
        txtLFQ[1]->setText(requireText(header, "Other_ID"));
        selectListItem(cmbLFQ[0], requireText(header, "Unit_Of_Measurement"));
        selectListItem(cmbLFQ[1], requireText(header, "Type_Of_Measurement"));
        const double smallest = requireNumber(header, "Smallest_ML");
        const double interval = requireNumber(header, "Class_Interval");
        if (!(interval > 0))
            throw OpenFailure{};
        txtLFQ[2]->setText(NumberToText(smallest));
        txtLFQ[3]->setText(NumberToText(interval));
        rtxtLFQ->setPlainText(requireText(header, "Remarks"));
        smallestML_ = static_cast<float>(smallest);
        classInterval_ = static_cast<float>(interval);

        // The matrix and the sample headers, checked together: samples by
        // rank of their number, classes of the header's layout.
        const std::optional<LFQRecords> records = ReadLFQRecords(db, smallest, interval);
        if (!records)
            throw OpenFailure{};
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
        db.close();

        SpreadGridModel& m = *grdData_->model();
        m.BeginUpdate();
        m.SetMaxCols(0);
        m.SetMaxRows(maxRows);
        m.SetMaxCols(maxCols);
        for (const Cell& c : cells)
            m.SetNumber(c.col, c.row, c.frequency);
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
        m.EndUpdate();
        formatSampleColumns(1, maxCols);
        for (int c = 1; c <= maxCols; ++c)
            grdData_->SetColWidth(c, kSampleColWidth);
        UpdateClassMidlength();
        updateSampleButtons();
    } catch (const OpenFailure&) {
        failed = true;
    } catch (const DatabaseError&) {
        failed = true;
    }
    loading_ = false;
    if (failed) {
        // The window keeps what was loaded so far and its saved flag.
        ShowMessage(QString::fromLatin1(kCorruptedFileMessage), MsgButtons::OK, MsgIcon::Exclamation,
                    QStringLiteral("Invalid Data"));
        return false;
    }
    isSaved_ = true;
    return true;
}

// --------------------------------------------------------------------- save

bool frmLFQ::checkLayoutBox(int index, double& value)
{
    QLineEdit* box = txtLFQ[static_cast<std::size_t>(index)];
    if (!ValidateTextBoxNumber(box, 0.25f, 999.0f, kClassLayoutMessage)) {
        box->setFocus();
        return false;
    }
    value = ConvertTextToDouble(box->text().trimmed());
    return true;
}

bool frmLFQ::SaveFile()
{
    return saveTo(Caption());
}

bool frmLFQ::SaveFileAs(const QString& path)
{
    // The file gets the type's extension whatever was typed.
    QString target = path.trimmed();
    if (target.isEmpty())
        return false;
    if (QFileInfo(target).suffix().compare(QLatin1String("lfq"), Qt::CaseInsensitive) != 0)
        target += QStringLiteral(".lfq");
    if (!saveTo(target))
        return false;
    SetCaption(target);
    return true;
}

bool frmLFQ::saveTo(const QString& path)
{
    // 1. Every check comes first; nothing is written until all pass.
    if (!CheckRequiredFields(requiredControls_))
        return false;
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
                            QStringLiteral(" does not have a sampling date. Data was not be saved to disk. Please "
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
    const Array2<double> frequencies = GridFrequencies(m, &ok);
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

    LFQHeader header;
    header.SpeciesName = txtLFQ[0]->text();
    header.OtherID = txtLFQ[1]->text();
    header.Unit = cmbLFQ[0]->currentText();
    header.MeasurementType = cmbLFQ[1]->currentText();
    header.SmallestML = smallest;
    header.ClassInterval = interval;
    header.Remarks = rtxtLFQ->toPlainText();

    // 3. All three tables at once, replacing the file only when complete.
    QString error;
    bool written = false;
    {
        WaitCursor wait;
        written = SaveLFQFileAtomically(path, header, records, frequencies, &error);
    }
    if (!written) {
        ShowMessage(QStringLiteral("File Save Error. File not saved!\n") + error, MsgButtons::OK, MsgIcon::Exclamation,
                    QStringLiteral("Save Failed"));
        return false;
    }
    isSaved_ = true;
    return true;
}
