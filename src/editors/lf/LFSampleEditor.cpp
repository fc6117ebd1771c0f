/*
 * Moves one length-frequency sample between its file, the editor window and the report. The
 * constructor gives EditorFrame a layout made from the SampleFileLayout, then fetches the controls
 * by field number, so the field order in frameLayoutOf and the numbers in the constructor must
 * agree. readFile gathers the whole file before it returns a function that fills the window;
 * writeFile takes the window's contents back to a file in one transaction. The virtual functions
 * writeHeader, writeMeasures, fillReportData and afterOpen supply what differs between the file
 * types.
 */
#include "editors/lf/LFSampleEditor.h"

#include "common/NumericInput.h"
#include "common/SpreadGrid.h"
#include "datafiles/FileFault.h"
#include "datafiles/RequiredFields.h"
#include "storage/Database.h"
#include "storage/TemplateFileSave.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QTextEdit>

#include <charconv>
#include <climits>
#include <cstdlib>

namespace {
const QString kDateFormat = QStringLiteral("dd/MM/yyyy");

FrameLayout frameLayoutOf(const SampleFileLayout& sample, const QString& suffix)
{
    FrameLayout f = EditorLayout(
        sample.typeCode,
        {{HeaderFieldSpec::Kind::Date, QStringLiteral("Sampling date"), QStringLiteral("dt") + suffix},
         ListField(QStringLiteral("Unit of measurement"), QStringLiteral("cmb%1%2").arg(suffix).arg(0), LengthUnits()),
         ListField(QStringLiteral("Type of measurement"), QStringLiteral("cmb%1%2").arg(suffix).arg(1),
                   MeasurementTypes(QStringLiteral("Others")))},
        sample.columns);
    // Index 2 is the first field listed above: 0 and 1 are the species and the other identifier,
    // which the constructor fetches as line edits.
    f.fields[2].date = kDefaultSamplingDate;
    f.fields[2].minimumDate = kFirstSamplingDate;
    f.fields[2].maximumDate = kLastSamplingDate;
    f.startRows = sample.startRows;
    f.enterColumn = sample.enterColumn;
    // One measurement or class per row, as many as the file holds.
    f.maxRows = INT_MAX;
    f.keepOneRow = true;
    f.saveAs = SaveAsKind::Save;
    f.plainSaveFailure = true;
    f.printJobName = sample.printJobName;
    return f;
}
} // namespace

// The base class is initialised before sample_, so frameLayoutOf reads layout before it is moved
// from.
LFSampleEditor::LFSampleEditor(SampleFileLayout layout, const QString& suffix, QWidget* parent)
    : EditorFrame(frameLayoutOf(layout, suffix), parent), sample_(std::move(layout))
{
    for (std::size_t i = 0; i < 5; ++i)
        lbl[i] = HeaderLabels()[i];
    txt = {field<QLineEdit>(0), field<QLineEdit>(1)};
    dt = field<QDateEdit>(2);
    cmb = {field<QComboBox>(3), field<QComboBox>(4)};
    rtxt->setObjectName(QStringLiteral("rtxt") + suffix);
}

QString LFSampleEditor::SingleText(float value)
{
    // The shortest text that reads back as the same single, then in the user's format.
    char buffer[48];
    // One byte is held back because to_chars writes no terminating zero. Going through text avoids
    // the digits a direct widening would show: 0.1f gives "0.1" here, but about 0.10000000149 as a
    // double.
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

// ------------------------------------------------------------------- open

std::function<void()> LFSampleEditor::readFile(Database& db)
{
    // Everything that can throw on a faulty file runs in this part, before the window is touched.
    const ULFHeader header = ReadULFHeaderTable(db, sample_.headerTable);
    Statement st =
        db.prepare(QStringLiteral("SELECT * FROM %1 ORDER BY rowid").arg(QuoteIdentifier(sample_.measuresTable)));
    // The fields are looked up once, in grid column order, so record[i] belongs to grid column i +
    // 1.
    std::vector<int> columns;
    for (const QString& field : sample_.measureFields)
        columns.push_back(RequireColumn(st, field));
    std::vector<std::vector<double>> records;
    while (st.step()) {
        std::vector<double>& record = records.emplace_back(columns.size());
        // The record is already in the vector at this point, so records.size() is its number
        // counted from 1, as the fault message needs it.
        for (std::size_t i = 0; i < columns.size(); ++i)
            if (!st.number(columns[i], record[i]))
                throw FileFault(NoNumberFault(RecordPlace(static_cast<long long>(records.size())),
                                              st.columnName(columns[i])));
    }
    // Header and records are held by value because the function runs after readFile has returned
    // and its locals are gone.
    return [this, header, records = std::move(records)] {
        txt[0]->setText(header.SpeciesName);
        txt[1]->setText(header.OtherID);
        dt->setDate(header.SamplingDate);
        ShowListValue(cmb[0], header.Unit);
        ShowListValue(cmb[1], header.MeasurementType);
        rtxt->setPlainText(header.Remarks);
        if (!records.empty()) {
            SpreadGridModel& m = *grdData_->model();
            m.BeginUpdate();
            // Going through 0 rows drops the old rows with their texts before the new ones are
            // made.
            m.SetMaxRows(0);
            m.SetMaxRows(static_cast<int>(records.size()));
            // Grid columns and rows count from 1, the vectors from 0: records[0][1] goes to column
            // 2, row 1.
            for (std::size_t r = 0; r < records.size(); ++r)
                for (std::size_t c = 0; c < records[r].size(); ++c)
                    m.SetText(static_cast<int>(c) + 1, static_cast<int>(r) + 1, NumberToText(records[r][c]));
            m.EndUpdate();
            formatRows(1, m.MaxRows());
        }
        afterOpen();
    };
}

// ------------------------------------------------------------------- save

bool LFSampleEditor::writeFile(const QString& path, QString* error)
{
    const ULFHeader header = HeaderFromWindow();
    return SaveFileFromTemplate(
        path, sample_.typeCode,
        [this, &header](const QString& building, QString* writeError) {
            // Header and measures in one transaction.
            try {
                // The Database lives only inside the try block, so it is destroyed before
                // SaveFileFromTemplate renames or removes the building copy.
                Database db(building);
                Transaction transaction(db);
                writeHeader(db, header);
                // Leaving without a commit needs no repair here: on false, SaveFileFromTemplate
                // removes the building copy and the old file stays.
                if (!writeMeasures(db, writeError))
                    return false;
                transaction.commit();
            } catch (const DatabaseError& e) {
                *writeError = e.message();
                return false;
            }
            return true;
        },
        error);
}

// ----------------------------------------------------------------- report

bool LFSampleEditor::fillReport(SpreadGridModel& out)
{
    const int n = grdData_->MaxRows();
    // The data take rows 12 to 11 + n, which leaves two more rows below them: with n = 20, data
    // end at row 31 and the report at row 33.
    const int rows = n + 13;
    out.BeginUpdate();
    out.SetMaxCols(5);
    out.SetMaxRows(rows);
    out.EndUpdate();
    for (int c = 1; c <= 5; ++c)
        grdOutput_->SetColWidth(c, sample_.reportColWidths[static_cast<std::size_t>(c - 1)]);
    // The three format calls overlap and their order matters. The first covers the title row 11
    // and all below it as static text, the second turns row 12 onwards into whole numbers, and the
    // third gives columns 3 to 5 two decimals, so only column 2 keeps whole numbers.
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
    writeReportHeader(out, sample_.reportTitle,
                      {QStringLiteral("Species name:"), QStringLiteral("Other identifier:"),
                       QStringLiteral("Sampling date:"), QStringLiteral("Unit of measurement:"),
                       QStringLiteral("Type of measurement:")},
                      {txt[0]->text(), txt[1]->text(), dt->date().toString(kDateFormat), cmb[0]->currentText(),
                       cmb[1]->currentText()});
    out.SetText(2, 11, QStringLiteral("Obs."));
    fillReportData(out, n);
    return true;
}
