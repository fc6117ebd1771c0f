#include "editors/other/AgeTableEditor.h"

#include "common/GridHelpers.h"
#include "common/NumericInput.h"
#include "common/SpreadGrid.h"
#include "core/MessageService.h"
#include "datafiles/Database.h"
#include "datafiles/FileHelpers.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QTextEdit>

#include <optional>

namespace {
constexpr int kAgeCol = 1;
constexpr int kMeasureCol = 2;
constexpr int kWeightCol = 3;

// A new file's sampling date.
const QDate kDefaultDate(2000, 7, 10);
} // namespace

namespace {
FrameLayout frameLayoutOf(const AgeTableFormat& format)
{
    FrameLayout f;
    f.typeCode = format.typeCode;
    using Kind = HeaderFieldSpec::Kind;
    f.fields.push_back({Kind::Text, QStringLiteral("Species name"), QStringLiteral("txt%1%2").arg(format.typeCode).arg(0)});
    f.fields.back().requiredRank = 1;
    f.fields.push_back({Kind::Text, QStringLiteral("Other identifier"), QStringLiteral("txt%1%2").arg(format.typeCode).arg(1)});
    HeaderFieldSpec date{Kind::Date, QStringLiteral("Sampling date"), QStringLiteral("dt") + format.typeCode};
    date.date = kDefaultDate;
    // Kept with the file, never shown (catch at age): it cannot be changed here.
    date.hidden = !format.dateShown;
    f.fields.push_back(date);
    for (std::size_t i = 0; i < format.lists.size(); ++i) {
        const AgeTableFormat::List& spec = format.lists[i];
        HeaderFieldSpec list{Kind::List, spec.label, QStringLiteral("cmb%1%2").arg(format.typeCode).arg(i), spec.items};
        list.besidePrevious = spec.besidePrevious;
        f.fields.push_back(list);
    }
    f.columns = {
        {QStringLiteral("Age"), 7, 3, 0.001, 99999999.999, true, QColor(), QStringLiteral("100.000")},
        {format.measureField, format.measureWidth, 3, 0.001, 99999999.999, true, QColor(), QStringLiteral("1000.000")},
        {QStringLiteral("W.F."), 7, 2, 0.0, 999.0, true, QColor(), QStringLiteral("100.00")},
    };
    f.yellowBoxes = true;
    f.enterAfterTyping = true;
    f.enterColumn = kWeightCol;
    f.saveAs = SaveAsKind::Copy;
    f.printJobName = format.printJobName;
    return f;
}
} // namespace

AgeTableEditor::AgeTableEditor(AgeTableFormat format, QWidget* parent)
    : EditorFrame(frameLayoutOf(format), parent), format_(std::move(format))
{
    setObjectName(QStringLiteral("frm") + format_.typeCode);
    lbl = HeaderLabels();
    txt = {field<QLineEdit>(0), field<QLineEdit>(1)};
    dt = field<QDateEdit>(2);
    for (std::size_t i = 0; i < format_.lists.size(); ++i)
        cmb.push_back(field<QComboBox>(3 + i));
    if (format_.enterMovesOn) {
        std::vector<QWidget*> chain = {txt[0], txt[1]};
        for (QComboBox* list : cmb)
            chain.push_back(list);
        chain.push_back(grdData_);
        addEnterChain(chain);
        // The hidden date moves on to the first list, as the second text box does.
        addEnterChain({dt, chain[2]});
    }
}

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
        fill(kAgeCol, FormatNumber(0.001, QStringLiteral("0.000")));
    } else if (col == kMeasureCol) {
        fill(kMeasureCol, QStringLiteral("1"));
        fill(kWeightCol, QStringLiteral("1"));
    }
}

// ------------------------------------------------------------------ file

std::function<void()> AgeTableEditor::readFile(Database& db)
{
    Statement header = db.prepare(QStringLiteral("SELECT * FROM %1").arg(QuoteIdentifier(format_.headerTable)));
    if (!header.step())
        throw OpenFailure{}; // a header removed from a file with records
    const QString species = requireText(header, "Speciesname");
    const QString other = requireText(header, "Other_ID");
    const QDate date = SerialToDate(requireNumber(header, "Sampling_Date"));
    if (!date.isValid())
        throw OpenFailure{};
    QStringList listTexts;
    for (std::size_t i = 0; i < cmb.size(); ++i)
        listTexts << requireText(header, format_.lists[i].field.toLatin1().constData());
    const QString remarks = requireText(header, "Remarks");

    Statement measures =
        db.prepare(QStringLiteral("SELECT * FROM %1 ORDER BY rowid").arg(QuoteIdentifier(format_.measureTable)));
    const int fields[3] = {requireColumn(measures, "Age"),
                           requireColumn(measures, format_.measureField.toLatin1().constData()),
                           requireColumn(measures, "WF")};
    std::vector<std::array<QString, 3>> records;
    while (measures.step()) {
        if (static_cast<int>(records.size()) >= kMaxDataRows)
            throw OpenFailure{};
        std::array<QString, 3> texts;
        for (int c = 0; c < 3; ++c) {
            double value = 0;
            if (measures.isNull(fields[c]))
                continue; // shown as an empty cell
            if (!measures.number(fields[c], value))
                throw OpenFailure{};
            texts[static_cast<std::size_t>(c)] = SingleText(value);
        }
        records.push_back(texts);
    }
    return [=, this] {
        txt[0]->setText(species);
        txt[1]->setText(other);
        dt->setDate(date);
        for (std::size_t i = 0; i < cmb.size(); ++i)
            ShowListValue(cmb[i], listTexts[static_cast<int>(i)]);
        rtxt->setPlainText(remarks);
        if (records.empty())
            return; // the grid keeps its rows
        SpreadGridModel& m = *grdData()->model();
        m.BeginUpdate();
        setDataRows(static_cast<int>(records.size()));
        for (int r = 1; r <= static_cast<int>(records.size()); ++r)
            for (int c = 1; c <= 3; ++c)
                m.SetText(c, r, records[static_cast<std::size_t>(r - 1)][static_cast<std::size_t>(c - 1)]);
        m.EndUpdate();
    };
}

bool AgeTableEditor::prepareSave(const QString&)
{
    const SpreadGrid& g = *grdData();
    for (int r = 1; r <= g.MaxRows(); ++r) {
        if (g.Text(kWeightCol, r).isEmpty())
            continue;
        for (int c = 1; c <= 3; ++c) {
            bool ok = true;
            ConvertTextToSingle(g.Text(c, r), &ok);
            if (!ok) {
                ShowMessage(QStringLiteral("The cell in row %1, column %2 is not a number. Please correct the input.")
                                .arg(r)
                                .arg(c),
                            MsgButtons::OK, MsgIcon::Exclamation, QStringLiteral("Invalid Data"));
                return false;
            }
        }
    }
    return true;
}

void AgeTableEditor::writeRecords(Database& db)
{
    QStringList fields = {QStringLiteral("Speciesname"), QStringLiteral("Other_ID"), QStringLiteral("Sampling_Date")};
    QVariantList values = {txt[0]->text(), txt[1]->text(), DateToSerial(dt->date())};
    for (std::size_t i = 0; i < cmb.size(); ++i) {
        fields << format_.lists[i].field;
        values << cmb[i]->currentText();
    }
    fields << QStringLiteral("Remarks");
    values << rtxt->toPlainText();
    QStringList quoted, marks;
    for (const QString& f : fields) {
        quoted << QuoteIdentifier(f);
        marks << QStringLiteral("?");
    }
    db.execute(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                   .arg(QuoteIdentifier(format_.headerTable), quoted.join(QLatin1Char(',')), marks.join(QLatin1Char(','))),
               values);

    // Records in grid order; a row without a weighting factor is not saved.
    Statement insert = db.prepare(QStringLiteral("INSERT INTO %1 (%2, %3, %4) VALUES (?, ?, ?)")
                                      .arg(QuoteIdentifier(format_.measureTable), QuoteIdentifier(QStringLiteral("Age")),
                                           QuoteIdentifier(format_.measureField), QuoteIdentifier(QStringLiteral("WF"))));
    const SpreadGrid& g = *grdData();
    for (int r = 1; r <= g.MaxRows(); ++r) {
        if (g.Text(kWeightCol, r).isEmpty())
            continue;
        for (int c = 1; c <= 3; ++c)
            insert.bind(c, static_cast<double>(ConvertTextToSingle(g.Text(c, r))));
        insert.run();
        insert.reset();
    }
}

// ------------------------------------------------------------------ report

bool AgeTableEditor::fillReport(SpreadGridModel& out)
{
    const SpreadGrid& g = *grdData();
    // Empty rows after the data are no part of the report; an empty cell
    // inside it is reported blank.
    const int n = lastFilledRow();
    std::vector<std::array<std::optional<float>, 3>> values(static_cast<std::size_t>(n));
    for (int r = 1; r <= n; ++r)
        for (int c = 1; c <= 3; ++c) {
            if (g.Text(c, r).isEmpty())
                continue;
            bool ok = true;
            const float value = ConvertTextToSingle(g.Text(c, r), &ok);
            if (!ok) {
                reportBadCell(r, c);
                return false;
            }
            values[static_cast<std::size_t>(r - 1)][static_cast<std::size_t>(c - 1)] = value;
        }

    out.BeginUpdate();
    out.SetMaxCols(5);
    out.SetMaxRows(n + 14);
    out.EndUpdate();
    SpreadGrid& report = *grdOutput();
    const double widths[5] = {20, 5, 7, 7, 6};
    for (int c = 1; c <= 5; ++c)
        report.SetColWidth(c, widths[c - 1]);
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
    number(4, 3, 0.001, 9999999999.99);
    number(5, 2, 0.01, 999.99);

    std::vector<QString> header = {txt[0]->text(), txt[1]->text(), dt->date().toString(QStringLiteral("dd/MM/yyyy"))};
    for (QComboBox* list : cmb)
        header.push_back(list->currentText());
    writeReportHeader(out, format_.reportTitle, format_.reportLabels, header);
    out.SetText(2, 12, QStringLiteral("Obs."));
    out.SetText(3, 12, QStringLiteral("Age"));
    out.SetText(4, 12, format_.measureField);
    out.SetText(5, 12, QStringLiteral("W.F."));
    for (int r = 1; r <= n; ++r) {
        out.SetNumber(2, 12 + r, r);
        for (int c = 1; c <= 3; ++c)
            if (const auto& v = values[static_cast<std::size_t>(r - 1)][static_cast<std::size_t>(c - 1)])
                out.SetNumber(2 + c, 12 + r, *v);
    }
    return true;
}
