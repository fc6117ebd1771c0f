#include "editors/other/AgeTableEditor.h"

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

namespace {
constexpr int kAgeCol = 1;
constexpr int kMeasureCol = 2;
constexpr int kWeightCol = 3;

// A new file's sampling date.
const QDate kDefaultDate(2000, 7, 10);
} // namespace

AgeTableEditor::AgeTableEditor(AgeTableFormat format, QWidget* parent)
    : OtherDataEditor(format.typeCode, parent), format_(std::move(format))
{
    setObjectName(QStringLiteral("frm") + format_.typeCode);
    QGridLayout* grid = headerLayout();
    lbl.assign(3 + format_.lists.size(), nullptr);
    auto addLabel = [this](int index, const QString& caption) {
        lbl[static_cast<std::size_t>(index)] = new QLabel(caption, fra[0]);
        return lbl[static_cast<std::size_t>(index)];
    };

    const char* const texts[2] = {"Species name", "Other identifier"};
    for (int i = 0; i < 2; ++i) {
        const QString caption = QLatin1String(texts[i]);
        QLineEdit*& box = txt[static_cast<std::size_t>(i)];
        box = new QLineEdit(fra[0]);
        box->setObjectName(QStringLiteral("txt%1%2").arg(format_.typeCode).arg(i));
        box->setToolTip(caption);
        grid->addWidget(addLabel(i, caption), i, 0);
        grid->addWidget(box, i, 1, 1, 4);
        watchHeaderBox(box);
    }

    int row = 2;
    dt = new QDateEdit(kDefaultDate, fra[0]);
    dt->setObjectName(QStringLiteral("dt") + format_.typeCode);
    dt->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    dt->setCalendarPopup(true);
    dt->setToolTip(QStringLiteral("Sampling date"));
    watchHeaderBox(dt);
    connect(dt, &QDateEdit::dateChanged, this, [this] {
        if (!isLoading())
            markUnsaved();
    });
    if (format_.dateShown) {
        grid->addWidget(addLabel(2, QStringLiteral("Sampling date")), row, 0);
        grid->addWidget(dt, row, 1, Qt::AlignLeft);
        ++row;
    } else {
        // Kept with the file, never shown: it cannot be changed here.
        dt->hide();
        dt->setFocusPolicy(Qt::NoFocus);
    }

    for (std::size_t i = 0; i < format_.lists.size(); ++i) {
        const AgeTableFormat::List& spec = format_.lists[i];
        auto* list = new QComboBox(fra[0]);
        list->setObjectName(QStringLiteral("cmb%1%2").arg(format_.typeCode).arg(i));
        list->addItems(spec.items);
        list->setCurrentIndex(0);
        list->setToolTip(spec.label);
        watchHeaderBox(list);
        cmb.push_back(list);
        QLabel* label = addLabel(3 + static_cast<int>(i), spec.label);
        if (spec.besidePrevious && i > 0) {
            grid->addWidget(label, row - 1, 2);
            grid->addWidget(list, row - 1, 3, Qt::AlignLeft);
        } else {
            grid->addWidget(label, row, 0);
            grid->addWidget(list, row, 1, Qt::AlignLeft);
            ++row;
        }
    }

    if (format_.enterMovesOn) {
        // The hidden date moves on to the first list, as the second text box does.
        std::vector<QWidget*> chain = {txt[0], txt[1]};
        for (QComboBox* list : cmb)
            chain.push_back(list);
        setHeaderEnterChain(chain, dt, txt[1]);
    }

    const std::vector<DataColumnSpec> columns = {
        {QStringLiteral("Age"), 7, 3, 0.001, 99999999.999, true, QColor()},
        {format_.measureField, format_.measureWidth, 3, 0.001, 99999999.999, true, QColor()},
        {QStringLiteral("W.F."), 7, 2, 0.0, 999.0, true, QColor()},
    };
    finishFrame(QStringLiteral("Frequencies"), QStringLiteral("Obs"), columns, {txt[0]});
    setEnterColumn(kWeightCol);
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

void AgeTableEditor::readFile(Database& db)
{
    Statement header = db.prepare(QStringLiteral("SELECT * FROM %1").arg(QuoteIdentifier(format_.headerTable)));
    if (!header.step())
        throw OpenFailure{}; // a file created but never saved
    txt[0]->setText(requireText(header, "Speciesname"));
    txt[1]->setText(requireText(header, "Other_ID"));
    const QDate date = SerialToDate(requireNumber(header, "Sampling_Date"));
    if (!date.isValid())
        throw OpenFailure{};
    dt->setDate(date);
    for (std::size_t i = 0; i < cmb.size(); ++i)
        selectListItem(cmb[i], requireText(header, format_.lists[i].field.toLatin1().constData()));
    rtxt->setPlainText(requireText(header, "Remarks"));

    Statement measures =
        db.prepare(QStringLiteral("SELECT * FROM %1 ORDER BY rowid").arg(QuoteIdentifier(format_.measureTable)));
    const int fields[3] = {measures.columnIndex(QStringLiteral("Age")), measures.columnIndex(format_.measureField),
                           measures.columnIndex(QStringLiteral("WF"))};
    for (int f : fields)
        if (f < 0)
            throw OpenFailure{};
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
            texts[static_cast<std::size_t>(c)] = singleText(value);
        }
        records.push_back(texts);
    }
    if (records.empty())
        return; // the grid keeps its rows
    SpreadGridModel& m = *grdData()->model();
    m.BeginUpdate();
    setDataRows(static_cast<int>(records.size()));
    for (int r = 1; r <= static_cast<int>(records.size()); ++r)
        for (int c = 1; c <= 3; ++c)
            m.SetText(c, r, records[static_cast<std::size_t>(r - 1)][static_cast<std::size_t>(c - 1)]);
    m.EndUpdate();
}

bool AgeTableEditor::validateForSave()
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

void AgeTableEditor::writeFile(Database& db)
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
    const int n = g.MaxRows();
    // Every row is reported; each cell must hold a number.
    std::vector<std::array<float, 3>> values(static_cast<std::size_t>(n));
    for (int r = 1; r <= n; ++r)
        for (int c = 1; c <= 3; ++c) {
            bool ok = !g.Text(c, r).isEmpty();
            if (ok)
                values[static_cast<std::size_t>(r - 1)][static_cast<std::size_t>(c - 1)] =
                    ConvertTextToSingle(g.Text(c, r), &ok);
            if (!ok) {
                reportBadCell(r, c);
                return false;
            }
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
            out.SetNumber(2 + c, 12 + r, values[static_cast<std::size_t>(r - 1)][static_cast<std::size_t>(c - 1)]);
    }
    return true;
}
