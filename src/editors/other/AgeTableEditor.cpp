/*
 * Turns an AgeTableFormat into a working editor for rows of age, measure and weighting factor. The
 * format decides the table names, the unit lists, the measure's title and the optional range
 * checks, and the same description drives the layout, reading, saving and the report. A save runs
 * in two steps that share toSave_: prepareSave checks the grid and collects the numbers, then
 * writeRecords stores exactly those. Opening is split as well, into reading the file and a
 * returned function that fills the controls.
 */
#include "editors/other/AgeTableEditor.h"

#include "common/GridHelpers.h"
#include "common/NumericInput.h"
#include "common/SpreadGrid.h"
#include "core/MessageService.h"
#include "core/ReportStamp.h"
#include "datafiles/FileFault.h"
#include "datafiles/FileHelpers.h"
#include "datafiles/RequiredFields.h"
#include "storage/Database.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QTextEdit>

#include <optional>

namespace {
// These columns also fix the order within a SavedRow and within savedRanges, where column c is
// found at index c - 1.
constexpr int kAgeCol = 1;
constexpr int kMeasureCol = 2;
constexpr int kWeightCol = 3;

// A new file's sampling date.
const QDate kDefaultDate(2000, 7, 10);
} // namespace

namespace {
// Runs before the editor exists, so it works from the format alone. The order in which fields are
// added here decides the indexes the constructor uses to fetch the controls.
FrameLayout frameLayoutOf(const AgeTableFormat& format)
{
    FrameLayout f = EditorLayout(format.typeCode, {});
    using Kind = HeaderFieldSpec::Kind;
    HeaderFieldSpec date{Kind::Date, QStringLiteral("Sampling date"), QStringLiteral("dt") + format.typeCode};
    date.date = kDefaultDate;
    // Kept with the file, never shown (catch at age): it cannot be changed here.
    date.hidden = !format.dateShown;
    f.fields.push_back(date);
    for (std::size_t i = 0; i < format.lists.size(); ++i) {
        const AgeTableFormat::List& spec = format.lists[i];
        HeaderFieldSpec list = ListField(spec.label, QStringLiteral("cmb%1%2").arg(format.typeCode).arg(i), spec.items);
        list.besidePrevious = spec.besidePrevious;
        f.fields.push_back(list);
    }
    f.columns = {
        {QStringLiteral("Age"), 7, 3, 0.001, 99999999.999, true, QColor(), QStringLiteral("100.000")},
        {format.measureField, format.measureWidth, 3, 0.001, 99999999.999, true, QColor(), QStringLiteral("1000.000")},
        {QStringLiteral("W.F."), 7, 2, 0.0, 999.0, true, QColor(), QStringLiteral("100.00")},
    };
    // A negative index means the measure has no unit list. Otherwise the list's position is
    // shifted past the three fixed fields: list 0 is field 3, list 1 is field 4.
    if (format.measureUnitList >= 0) {
        f.lengthColumns = {kMeasureCol};
        // The species name, the other identifier and the date come first.
        f.lengthUnitField = 3 + format.measureUnitList;
    }
    f.yellowBoxes = true;
    f.enterAfterTyping = true;
    f.enterColumn = kWeightCol;
    f.enterMovesDown = true;
    f.saveAs = SaveAsKind::Copy;
    f.printJobName = QString::fromLatin1(kProgramName) + QStringLiteral(": ") + format.title;
    return f;
}
} // namespace

// The base class is initialised before format_, so frameLayoutOf still sees the whole format
// before it is moved away. From then on only format_ may be used, in the body too.
AgeTableEditor::AgeTableEditor(AgeTableFormat format, QWidget* parent)
    : EditorFrame(frameLayoutOf(format), parent), format_(std::move(format))
{
    // Indexes follow the layout: 0 and 1 are the text boxes, 2 is the date and the lists start at
    // 3. A field inserted in frameLayoutOf must be matched here.
    lbl = HeaderLabels();
    txt = {field<QLineEdit>(0), field<QLineEdit>(1)};
    dt = field<QDateEdit>(2);
    for (std::size_t i = 0; i < format_.lists.size(); ++i)
        cmb.push_back(field<QComboBox>(3 + i));
    if (format_.enterMovesOn) {
        std::vector<QWidget*> chain = {txt[0], txt[1]};
        for (QComboBox* list : cmb)
            chain.push_back(list);
        // The grid closes the chain, so chain[2] below exists even for a format without lists; it
        // is then the grid itself.
        chain.push_back(grdData_);
        addEnterChain(chain);
        // The hidden date moves on to the first list, as the second text box does.
        addEnterChain({dt, chain[2]});
    }
}

// Fills only empty cells, so a typed value is never replaced. Leaving Age fills Age alone, leaving
// the measure fills both the measure and W.F., and leaving W.F. fills nothing.
void AgeTableEditor::CheckCellValues(int col, int row)
{
    SpreadGrid& g = *grdData();
    if (row < 1 || row > g.MaxRows())
        return;
    auto fill = [this, &g, row](int c, const QString& text) {
        if (g.Text(c, row).isEmpty()) {
            g.SetText(c, row, text);
            // A filled W.F. makes the row one that is saved.
            markUnsaved();
        }
    };
    if (col == kAgeCol) {
        // 0.001 is also the lowest age the grid column accepts.
        fill(kAgeCol, FormatNumber(0.001, QStringLiteral("0.000")));
    } else if (col == kMeasureCol) {
        fill(kMeasureCol, QStringLiteral("1"));
        fill(kWeightCol, QStringLiteral("1"));
    }
}

// ------------------------------------------------------------------ file

std::function<void()> AgeTableEditor::readFile(Database& db)
{
    // Everything is read into locals first and no control is touched here, so a read that fails
    // leaves the window's contents as they were.
    const Statement header = requireHeader(db, format_.typeCode);
    const QStringList texts = requireTexts(header, {"Speciesname", "Other_ID", "Remarks"});
    const QDate date = RequireDate(header, QStringLiteral("Sampling_Date"), HeaderPlace(), QDate(1, 1, 1),
                                   QDate(9999, 12, 31));
    // Gathered in the order of format_.lists, which is also the order of cmb, so one index serves
    // both when the values are shown.
    QStringList listTexts;
    for (std::size_t i = 0; i < cmb.size(); ++i)
        listTexts << requireText(header, format_.lists[i].field.toLatin1().constData());

    // SQL promises no row order by itself; sorting by rowid brings the records back in the order
    // writeRecords inserted them.
    Statement measures =
        db.prepare(QStringLiteral("SELECT * FROM %1 ORDER BY rowid").arg(QuoteIdentifier(format_.typeCode + QStringLiteral("_Measures"))));
    const QByteArray measureField = format_.measureField.toLatin1();
    const auto records = readCellTexts(measures, {"Age", measureField.constData(), "WF"});
    // The locals are captured by copy because the function runs after readFile has returned.
    return [=, this] {
        txt[0]->setText(texts[0]);
        txt[1]->setText(texts[1]);
        dt->setDate(date);
        for (std::size_t i = 0; i < cmb.size(); ++i)
            ShowListValue(cmb[i], listTexts[static_cast<int>(i)]);
        rtxt->setPlainText(texts[2]);
        showCellTexts(records);
    };
}

bool AgeTableEditor::prepareSave(const QString&)
{
    // An empty age, measure or weighting factor is no 0, and a row without
    // its weighting factor would be lost: every row that holds a value must
    // be complete. Empty rows are left out.
    if (refuseEmptyCells(lastFilledRow(), 3, WhollyEmptyRows::LeftOut, 1))
        return false;
    // Each cell is read once, as it will be stored (the number a file gave
    // it, or its text in 32-bit numbers): the checks and the write take
    // these values.
    const SpreadGrid& g = *grdData();
    // A refusal further down can leave rows behind from the previous attempt; they must not be
    // added to this one.
    toSave_.clear();
    for (int r = 1; r <= g.MaxRows(); ++r) {
        // After the check above, a row without W.F. is wholly empty, so skipping it loses no data.
        if (g.Text(kWeightCol, r).isEmpty())
            continue;
        // A row showing 2, 12.5 and 1 is collected as {2, 12.5, 1}.
        SavedRow& row = toSave_.emplace_back();
        for (int c = 1; c <= 3; ++c) {
            bool ok = true;
            row[static_cast<std::size_t>(c - 1)] = cellNumber(c, r, TypedPrecision::Single, &ok);
            if (!ok) {
                refuseNotANumber(c, r);
                return false;
            }
        }
        // Without ranges in the format this check is skipped. The first value outside its range
        // stops the save.
        if (format_.savedRanges)
            for (int c = 1; c <= 3; ++c) {
                const auto k = static_cast<std::size_t>(c - 1);
                if (refuseBeyondReaders(c, r, row[k], (*format_.savedRanges)[k]))
                    return false;
            }
    }
    return true;
}

// Relies on prepareSave having succeeded just before, since the measures come from toSave_ and not
// from the grid.
void AgeTableEditor::writeRecords(Database& db)
{
    // Names and values are built side by side and must stay in step, because the values are bound
    // by position. A hidden date is written like a shown one.
    QStringList fields = {QStringLiteral("Speciesname"), QStringLiteral("Other_ID"), QStringLiteral("Sampling_Date")};
    QVariantList values = {txt[0]->text(), txt[1]->text(), DateToSerial(dt->date())};
    for (std::size_t i = 0; i < cmb.size(); ++i) {
        fields << format_.lists[i].field;
        values << cmb[i]->currentText();
    }
    fields << QStringLiteral("Remarks");
    values << rtxt->toPlainText();
    // Table and field names cannot be bound as parameters, so they are quoted into the text, while
    // each value gets its own "?". A format with one list gives five fields and five marks.
    QStringList quoted, marks;
    for (const QString& f : fields) {
        quoted << QuoteIdentifier(f);
        marks << QStringLiteral("?");
    }
    db.execute(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                   .arg(QuoteIdentifier(format_.typeCode), quoted.join(QLatin1Char(',')), marks.join(QLatin1Char(','))),
               values);

    // Records in grid order, as prepareSave read them; empty rows are not saved.
    Statement insert = db.prepare(QStringLiteral("INSERT INTO %1 (%2, %3, %4) VALUES (?, ?, ?)")
                                      .arg(QuoteIdentifier(format_.typeCode + QStringLiteral("_Measures")), QuoteIdentifier(QStringLiteral("Age")),
                                           QuoteIdentifier(format_.measureField), QuoteIdentifier(QStringLiteral("WF"))));
    // Taking the rows also empties toSave_, so they cannot be written a second time by a later
    // save.
    for (const SavedRow& row : takeRowsToSave()) {
        for (int c = 1; c <= 3; ++c)
            insert.bind(c, row[static_cast<std::size_t>(c - 1)]);
        insert.run();
        // A statement that has run must be reset before the next row can be bound to it.
        insert.reset();
    }
}

// ------------------------------------------------------------------ report

bool AgeTableEditor::fillReport(SpreadGridModel& out)
{
    // Empty rows after the data are no part of the report; an empty cell
    // inside it is reported blank.
    const int n = lastFilledRow();
    std::vector<std::vector<QString>> values;
    // False ends the report before anything has been put into the output.
    if (!reportCells(n, 3, values))
        return false;

    out.BeginUpdate();
    out.SetMaxCols(5);
    // Headings stand on row 12 and data on rows 13 to n + 12, which leaves two rows below. With n
    // = 3 the data fills rows 13 to 15 of 17.
    out.SetMaxRows(n + 14);
    out.EndUpdate();
    SpreadGrid& report = *grdOutput();
    const double widths[5] = {20, 5, 7, 7, 6};
    for (int c = 1; c <= 5; ++c)
        report.SetColWidth(c, widths[c - 1]);
    // Covers the headings and the data at first; the number formats set afterwards replace it from
    // row 13 on, so this must come before them and only row 12 stays static.
    out.ChangeFormat(2, 12, 5, n + 14, [](CellFormat& f) {
        f.type = CellType::Static;
        f.align = CellAlign::Right;
    });
    auto number = [&out, n](int col, int decimals, double minimum, double maximum) {
        out.ChangeFormat(col, 13, col, n + 14, [=](CellFormat& f) {
            f.type = CellType::Float;
            f.decimals = static_cast<std::int8_t>(decimals);
            f.minimum = minimum;
            f.maximum = maximum;
            f.align = CellAlign::Right;
        });
    };
    number(2, 0, 0, 99999);
    number(3, 3, 0.001, 9999999999.99);
    // A length with the digits the grid shows it with.
    number(4, format_.measureUnitList >= 0 ? lengthColumnDecimals() : 3, 0.001, 9999999999.99);
    number(5, 2, 0.01, 999.99);

    // Values and labels are matched by position: species, other identifier, date, then the lists
    // in the format's order. A new entry has to go into both at the same place.
    std::vector<QString> header = {txt[0]->text(), txt[1]->text(), dt->date().toString(QStringLiteral("dd/MM/yyyy"))};
    for (QComboBox* list : cmb)
        header.push_back(list->currentText());
    std::vector<QString> labels = {QStringLiteral("Species name:"), QStringLiteral("Other identifier:"),
                                   QStringLiteral("Sampling date:")};
    // A list labelled "Unit" without a report label of its own is printed as "Unit:".
    for (const AgeTableFormat::List& list : format_.lists)
        labels.push_back(list.reportLabel.isEmpty() ? list.label + QLatin1Char(':') : list.reportLabel);
    writeReportHeader(out, format_.title + QStringLiteral(" Data"), labels, header);
    out.SetText(2, 12, QStringLiteral("Obs."));
    out.SetText(3, 12, QStringLiteral("Age"));
    out.SetText(4, 12, format_.measureField);
    out.SetText(5, 12, QStringLiteral("W.F."));
    for (int r = 1; r <= n; ++r) {
        out.SetNumber(2, 12 + r, r);
        // The values count from 0 and the report from 1: the age of row 1 is values[0][0] and goes
        // to column 3, row 13.
        for (int c = 1; c <= 3; ++c)
            out.SetText(2 + c, 12 + r, values[static_cast<std::size_t>(r - 1)][static_cast<std::size_t>(c - 1)]);
    }
    return true;
}
