// Opening and saving of the means-and-s.d. editor.
#include "editors/lf/frmMSD.h"

#include "common/DbGridHelpers.h"
#include "common/NumericInput.h"
#include "common/SpreadGrid.h"
#include "common/WaitCursor.h"
#include "core/MessageService.h"
#include "datafiles/DataReaders.h"
#include "datafiles/FileFault.h"
#include "datafiles/LengthClasses.h"
#include "datafiles/MSDWriter.h"
#include "storage/Database.h"
#include "storage/TemplateFileSave.h"

#include <QApplication>
#include <QComboBox>
#include <QFileInfo>
#include <QLineEdit>
#include <QTextEdit>

#include <array>
#include <charconv>

namespace {

// The cell text of a stored number of the record (counted from 1); empty
// for Null. Lengths and standard deviations are single precision: they show
// as the shortest text of the single (12.3, not 12.300000190734863).
QString cellText(const Statement& row, int column, long long record, bool single)
{
    if (row.isNull(column))
        return QString();
    double value = 0;
    if (!row.number(column, value))
        throw FileFault(NoNumberFault(RecordPlace(record), row.columnName(column)));
    if (single) {
        // Both conversions ignore the C locale's decimal point.
        char buffer[32];
        const auto written = std::to_chars(buffer, buffer + sizeof buffer, static_cast<float>(value));
        std::from_chars(buffer, written.ptr, value);
    }
    return NumberToText(value);
}

const QString kInvalidData = QStringLiteral("Invalid Data");
} // namespace

// --------------------------------------------------------------------- open

std::function<void()> frmMSD::readFile(Database& db)
{
    const Statement header = requireHeader(db, QStringLiteral("MSD"));
    const QStringList texts = requireTexts(header, {"Speciesname", "Other_ID", "Unit_Of_Measurement", "Remarks"});
    // Set by component separation only; kept for the next save.
    const int typeField = header.columnIndex(QStringLiteral("Type_Of_Measurement"));
    const QVariant measurementType = typeField < 0 ? QVariant() : header.value(typeField);

    // The records in the order the table holds them.
    Statement measures = db.prepare(QStringLiteral("SELECT * FROM \"MSD_Measures\" ORDER BY rowid"));
    const int fields[5] = {requireColumn(measures, "DateDay"), requireColumn(measures, "DateMonth"),
                           requireColumn(measures, "DateYear"), requireColumn(measures, "Length"),
                           requireColumn(measures, "SD")};
    const int populationField = measures.columnIndex(QStringLiteral("Population"));
    // Means and s.d.s keep their stored numbers beside their texts.
    std::vector<std::array<QString, 5>> records;
    std::vector<std::array<std::optional<double>, 2>> storedNumbers;
    std::vector<std::optional<double>> populations;
    while (measures.step()) {
        // More records than the window holds: refused as the other editors refuse them.
        if (static_cast<int>(records.size()) >= Layout().maxRows)
            refuseTooLarge(measures, records.size());
        std::array<QString, 5> r;
        std::array<std::optional<double>, 2> numbers;
        for (int c = 0; c < 5; ++c) {
            r[static_cast<std::size_t>(c)] =
                cellText(measures, fields[c], static_cast<long long>(records.size()) + 1, c >= 3);
            if (measures.isNull(fields[c]))
                noteEmptyCell(static_cast<int>(records.size()) + 1, c + 1);
            else if (double value = 0; c >= 3 && measures.number(fields[c], value))
                numbers[static_cast<std::size_t>(c - 3)] = value;
        }
        records.push_back(r);
        storedNumbers.push_back(numbers);
        double population = 0;
        if (populationField >= 0 && measures.number(populationField, population))
            populations.emplace_back(population);
        else
            populations.emplace_back(std::nullopt);
    }
    // Records dated 31 February or month 13 are opened for repair, and named.
    QStringList undated;
    for (std::size_t r = 0; r < records.size(); ++r)
        if (IsDateTheCalendarLacks(records[r][0], records[r][1], records[r][2]))
            undated << QString::number(r + 1);
    return [=, this] {
        txtMSD[0]->setText(texts[0]);
        txtMSD[1]->setText(texts[1]);
        ShowListValue(cmbMSD[0], texts[2]);
        rtxtMSD->setPlainText(texts[3]);
        measurementType_ = measurementType;
        if (records.empty())
            return;
        SpreadGridModel& m = *grdData_->model();
        m.BeginUpdate();
        setDataRows(0);
        setDataRows(static_cast<int>(records.size()));
        for (int r = 1; r <= static_cast<int>(records.size()); ++r)
            for (int c = 1; c <= 5; ++c) {
                const QString& text = records[static_cast<std::size_t>(r - 1)][static_cast<std::size_t>(c - 1)];
                const std::optional<double> stored =
                    c >= 4 ? storedNumbers[static_cast<std::size_t>(r - 1)][static_cast<std::size_t>(c - 4)]
                           : std::nullopt;
                if (stored)
                    m.SetStoredNumber(c, r, *stored, text);
                else
                    m.SetText(c, r, text);
            }
        m.EndUpdate();
        showMeanDecimals();
        population_ = populations;
        if (!undated.isEmpty())
            ShowMessage(DatesTheCalendarLacksNote(undated), MsgButtons::OK, MsgIcon::Information, kInvalidData);
    };
}

// --------------------------------------------------------------------- save

int frmMSD::lastRowWithMean() const
{
    for (int r = grdData_->MaxRows(); r >= 1; --r)
        if (!grdData_->IsCellEmpty(4, r))
            return r;
    return 0;
}

bool frmMSD::prepareSave(const QString&)
{
    MSDFileContents contents;
    std::vector<int> emptyRows;
    const SpreadGridModel& m = *grdData_->model();
    // Rows after the last mean hold no component; a wholly empty row in
    // between is left out. A row with values but no mean would be lost, so
    // it stops the save, as does a date that does not exist.
    const int last = lastRowWithMean();
    for (int r = 1; r <= last; ++r) {
        bool anything = false;
        for (int c = 1; c <= 5; ++c)
            anything = anything || !m.IsCellEmpty(c, r);
        if (!anything) {
            emptyRows.push_back(r);
            continue;
        }
        if (m.IsCellEmpty(4, r)) {
            ShowMessage(QStringLiteral("The mean for observation number ") + QString::number(r) +
                            QStringLiteral(" is missing. Data will not be saved. Please correct data before saving."),
                        MsgButtons::OK, MsgIcon::Exclamation, kInvalidData);
            grdData_->SetActiveCell(4, r);
            return false;
        }
        const std::int16_t day = ConvertTextToInteger(m.Text(1, r));
        const std::int16_t month = ConvertTextToInteger(m.Text(2, r));
        const std::int16_t year = ConvertTextToInteger(m.Text(3, r));
        if (!IsValidDate(QString::number(day), QString::number(month), QString::number(year))) {
            ShowMessage(QStringLiteral("The date entry ") + QString::number(day) + QLatin1Char('/') +
                            QString::number(month) + QLatin1Char('/') + QString::number(year) +
                            QStringLiteral(" for observation number ") + QString::number(r) +
                            QStringLiteral(" is invalid. Data will not be saved. Please correct data before saving."),
                        MsgButtons::OK, MsgIcon::Exclamation, kInvalidData);
            return false;
        }
        MSDMeasureRow row;
        row.day = ConvertTextToLong(m.Text(1, r));
        row.month = ConvertTextToLong(m.Text(2, r));
        row.year = ConvertTextToLong(m.Text(3, r));
        bool okMean = false, okSD = false;
        row.length = cellNumber(4, r, TypedPrecision::Single, &okMean);
        row.sd = cellNumber(5, r, TypedPrecision::Single, &okSD);
        row.population = populationAt(r);
        if (!okMean || !okSD) {
            ShowMessage(QStringLiteral("The mean or standard deviation of observation number ") + QString::number(r) +
                            QStringLiteral(" is not a number. Data will not be saved. Please correct data before "
                                           "saving."),
                        MsgButtons::OK, MsgIcon::Exclamation, kInvalidData);
            return false;
        }
        contents.rows.push_back(row);
    }
    // An empty s.d. is no 0 (the column starts at 0.00001): the component
    // needs its s.d. typed before it is saved.
    if (refuseEmptyCells(last, 5, WhollyEmptyRows::LeftOut, 1))
        return false;
    contents.species = txtMSD[0]->text();
    contents.otherId = txtMSD[1]->text();
    contents.unit = cmbMSD[0]->currentText();
    contents.measurementType = measurementType_;
    contents.remarks = rtxtMSD->toPlainText();
    pending_ = std::move(contents);

    // The grid keeps the rows written, in the order written.
    grdData_->SetMaxRows(last);
    population_.resize(static_cast<std::size_t>(last));
    for (auto r = emptyRows.rbegin(); r != emptyRows.rend(); ++r) {
        grdData_->DeleteRows(*r, 1);
        grdData_->SetMaxRows(grdData_->MaxRows() - 1);
        population_.erase(population_.begin() + (*r - 1));
    }
    return true;
}

void frmMSD::writeRecords(Database& db)
{
    WriteMSDContents(db, pending_);
}
