#include "editors/other/frmSPC.h"

#include "common/BoxOnShow.h"
#include "common/NumericInput.h"
#include "common/SpreadGrid.h"
#include "common/StoredNumberBox.h"
#include "core/MessageService.h"
#include "core/ReportStamp.h"
#include "datafiles/FileFault.h"
#include "datafiles/LengthClasses.h"
#include "datafiles/SPCFile.h"
#include "storage/Database.h"

#include <QEvent>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QScopedValueRollback>
#include <QTextEdit>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace {
constexpr int kFrom = 1, kTo = 2, kF = 3, kValue = 4;
constexpr int kMaxGroups = 32767;

// Box index -> the header field it shows, in the order the boxes are shown;
// labels and accepted ranges come with the fields (SpeciesHeaderFields).
struct Box {
    int index;
    const char* field;
};
const Box kBoxes[] = {
    {0, "Species Name"}, {1, "Lower Limit"}, {2, "Class Size"}, {10, "NoGroups"}, {3, "Ft"}, {4, "M"},
    {5, "Loo"},          {6, "K"},           {7, "Recruit"},    {8, "a"},         {9, "b"},
};

const SpeciesHeaderField& fieldOf(int index)
{
    for (const Box& b : kBoxes)
        if (b.index == index)
            return *FindSpeciesHeaderField(QLatin1String(b.field));
    return SpeciesHeaderFields().front();
}

// The box's label as messages name it.
QString labelOf(int index)
{
    return SpeciesFieldName(fieldOf(index));
}

FrameLayout speciesTableLayout()
{
    FrameLayout f;
    f.typeCode = QStringLiteral("SPC");
    f.windowName = QStringLiteral("frmSPC");
    for (const Box& b : kBoxes) {
        HeaderFieldSpec s;
        s.label = QLatin1String(FindSpeciesHeaderField(QLatin1String(b.field))->label);
        s.objectName = QStringLiteral("txtSPC%1").arg(b.index);
        // Every number is required: an empty box is no 0 (the frame names
        // the empty boxes and saves nothing).
        if (b.index != 0)
            s.requiredRank = static_cast<int>(f.fields.size());
        f.fields.push_back(s);
    }
    f.dataCaption = QStringLiteral("Arrays");
    f.cornerTitle = QStringLiteral("Obs");
    const double top = 99999999.999;
    f.columns = {{QStringLiteral("From"), 7, 2, 0.001, top, true, {}, QStringLiteral("1000.00")},
                 {QStringLiteral("To"), 7, 2, 0.001, top, true, {}, QStringLiteral("1000.00")},
                 {QStringLiteral("F-array"), 10, 4, 0.001, top, true, {}, QStringLiteral("10.0000")},
                 {QStringLiteral("Value"), 10, 2, 0.001, top, true, {}, QStringLiteral("10000.00")}};
    f.startRows = 0;
    f.maxRows = kMaxGroups;
    f.remarksInHeader = true;
    f.saveAs = SaveAsKind::Save;
    f.printJobName = QString::fromLatin1(kProgramName) + QStringLiteral(": F-Array and Value Table");
    return f;
}

// Stored as a 32-bit number, as the other programs read it.
double single(double v) { return static_cast<double>(static_cast<float>(v)); }
} // namespace

frmSPC::frmSPC(QWidget* parent) : EditorFrame(speciesTableLayout(), parent)
{
    for (std::size_t k = 0; k < std::size(kBoxes); ++k)
        txtSPC[static_cast<std::size_t>(kBoxes[k].index)] = field<QLineEdit>(k);
    txtSPC[8]->setText(QStringLiteral("0.0001"));
    txtSPC[9]->setText(QStringLiteral("3.0"));
    markSaved();
    std::vector<QWidget*> chain;
    for (const Box& b : kBoxes)
        chain.push_back(txtSPC[static_cast<std::size_t>(b.index)]);
    addEnterChain(chain);
    for (int i : {1, 2, 10}) {
        txtSPC[static_cast<std::size_t>(i)]->installEventFilter(this);
        connect(txtSPC[static_cast<std::size_t>(i)], &QLineEdit::textEdited, this, [this] { layoutTyped_ = true; });
    }
    fitGridWidth();
}

bool frmSPC::eventFilter(QObject* watched, QEvent* event)
{
    // Only a layout the user has typed rebuilds the groups: the focus merely
    // passing through the boxes would otherwise drop the plus groups stored
    // past "NoGroups" and recompute stored lower limits. And only the cursor
    // leaving the box rebuilds them: a message box, a menu or another window
    // taking the keyboard leaves it where it is (the rebuild's own message
    // box would otherwise start a second rebuild, and a second message).
    for (int i : {1, 2, 10})
        if (watched == txtSPC[static_cast<std::size_t>(i)])
            checkWhenLeft(*txtSPC[static_cast<std::size_t>(i)], *event, [this] {
                if (isLoading() || !layoutTyped_ || rebuilding_)
                    return true;
                if (!RebuildGroups())
                    return false;
                layoutTyped_ = false;
                return true;
            });
    return EditorFrame::eventFilter(watched, event);
}

bool frmSPC::boxNumber(int i, double& value) const
{
    if (const std::optional<double> kept = KeptNumber(txtSPC[static_cast<std::size_t>(i)])) {
        value = *kept;
        return true;
    }
    const QString text = txtSPC[static_cast<std::size_t>(i)]->text().trimmed();
    value = 0;
    if (text.isEmpty())
        return true;
    bool ok = false;
    value = ConvertTextToDouble(text, &ok);
    if (ok && std::isfinite(value))
        return true;
    ShowMessage(QStringLiteral("The entry in %1 is not a number. Please correct the input.").arg(labelOf(i)),
                MsgButtons::OK, MsgIcon::Exclamation, QStringLiteral("Invalid Data"));
    return false;
}

bool frmSPC::RebuildGroups()
{
    const QScopedValueRollback<bool> once(rebuilding_, true);
    double L = 0, CS = 0, N = 0;
    for (const auto& [box, value] : {std::pair{1, &L}, std::pair{2, &CS}, std::pair{10, &N}})
        if (!boxNumber(box, *value)) {
            returnCursorTo(box);
            return false;
        }
    if (!(L > 0 && CS > 0 && N > 0))
        return true;
    const double rows = std::nearbyint(N);
    if (rows > kMaxGroups) {
        ShowMessage(QStringLiteral("The %1 must be at most %2. Please correct the input.")
                        .arg(labelOf(10))
                        .arg(kMaxGroups),
                    MsgButtons::OK, MsgIcon::Exclamation, QStringLiteral("Invalid Data"));
        returnCursorTo(10);
        return false;
    }
    const int n = static_cast<int>(rows);
    commitOpenCell();
    if (n != grdData_->MaxRows()) {
        setDataRows(n);
        markUnsaved();
    }
    for (int i = 1; i <= n; ++i) {
        const double from = L + (i - 1) * CS;
        grdData_->SetText(kFrom, i, NumberToText(from));
        grdData_->SetText(kTo, i, NumberToText(from + CS));
    }
    return true;
}

void frmSPC::returnCursorTo(int box)
{
    // Once the focus has gone where the key or click that left the box sent
    // it (the rebuild runs as the box loses the focus), so that the box
    // keeps it; the box it leaves on the way rebuilds nothing.
    QPointer<QLineEdit> refused = txtSPC[static_cast<std::size_t>(box)];
    QTimer::singleShot(0, this, [this, refused] {
        const QScopedValueRollback<bool> quiet(rebuilding_, true);
        if (refused)
            ShowBoxOnItsTab(*refused);
    });
}

bool frmSPC::gridEnter()
{
    // Enter in "Value" goes on to "F-array" of the next row.
    if (grdData_->ActiveCol() != kValue)
        return false;
    const int row = grdData_->ActiveRow();
    if (row < grdData_->MaxRows())
        grdData_->SetActiveCell(kF, row + 1);
    return true;
}

std::function<void()> frmSPC::readFile(Database& db)
{
    const SpeciesTable t = ReadSpeciesTable(db);
    if (const QString gap = SpeciesTableGap(t); !gap.isEmpty())
        throw FileFault(gap);
    // One grid row per length, the [F-array] and [Value] records of one
    // length side by side; what keeps a length group from one record of each
    // (as the projection takes them) is told below, and the rows are what
    // saving keeps.
    std::size_t outOfOrder = 0;
    const std::vector<SpeciesTableGroup> rows = SpeciesTableGroups(t, &outOfOrder);
    const bool sorted = outOfOrder == 0;
    const QStringList problems = SpeciesArraysByGroup(t).problems;
    // A table of more groups than the grid holds is refused whole rather
    // than shown (and saved) cut short.
    if (rows.size() > static_cast<std::size_t>(Layout().maxRows))
        throw TooLargeForEditor{static_cast<long long>(rows.size()), Layout().maxRows};
    return [this, t, rows, problems, sorted] {
        const SpeciesTableHeader& h = t.header;
        layoutTyped_ = false;
        txtSPC[0]->setText(h.speciesName);
        rtxt->setPlainText(h.remarks);
        // Each box keeps its stored number: one the user does not edit is
        // saved as stored, whatever it shows.
        const auto show = [this](int i, double stored) {
            ShowStoredNumber(txtSPC[static_cast<std::size_t>(i)], stored, SingleText(stored));
        };
        show(1, h.lowerLimit);
        show(2, h.classSize);
        txtSPC[10]->setText(QString::number(h.noGroups));
        show(3, h.ft);
        show(4, h.m);
        show(5, h.loo);
        show(6, h.k);
        ShowStoredNumber(txtSPC[7], h.recruit, FormatNumber(h.recruit, QStringLiteral("0.00")));
        show(8, h.a);
        show(9, h.b);
        const int n = static_cast<int>(rows.size());
        setDataRows(n);
        for (int r = 1; r <= n; ++r) {
            const SpeciesTableGroup& row = rows[static_cast<std::size_t>(r - 1)];
            // The stored numbers are kept beside their texts: a cell left
            // untouched is saved as stored ("To" is only shown).
            SpreadGridModel& m = *grdData_->model();
            m.SetStoredNumber(kFrom, r, row.lengthClass, SingleText(row.lengthClass));
            grdData_->SetText(kTo, r, SingleText(row.lengthClass + h.classSize));
            // A length that one array lacks leaves that cell empty.
            if (row.fRecord > 0)
                m.SetStoredNumber(kF, r, row.f, SingleText(row.f));
            if (row.valueRecord > 0)
                m.SetStoredNumber(kValue, r, row.value, SingleText(row.value));
        }
        QStringList told;
        if (!problems.isEmpty())
            told << QStringLiteral("Each length group takes the [F-array] and [Value] records whose length is its "
                                   "lower limit, as the Thompson and Bell projection takes them, but:\n- ") +
                        SpeciesProblemList(problems, QStringLiteral(";\n- ")) +
                        QStringLiteral(".\nEach row shows the records of one length, the cells of a missing record "
                                       "empty. The table can be saved once each length group has one row, at its "
                                       "lower limit, with both cells filled in.");
        if (!sorted)
            told << QStringLiteral("The records are not stored in ascending order of length: the rows show each pair "
                                   "in ascending order, and saving stores them so.");
        if (!told.isEmpty())
            ShowMessage(told.join(QStringLiteral("\n\n")), MsgButtons::OK, MsgIcon::Information,
                        QStringLiteral("Species Table"));
    };
}

void frmSPC::formatRows(int first, int last)
{
    EditorFrame::formatRows(first, last);
    if (!txtSPC[2])
        return; // the rows of the frame's own building
    last = std::min(last, grdData_->MaxRows());
    bool ok = false, lowerOk = false;
    const double size = ConvertTextToDouble(txtSPC[2]->text(), &ok);
    // The limits run from the lower limit by the class size.
    double lower = ConvertTextToDouble(txtSPC[1]->text(), &lowerOk);
    if (!lowerOk)
        lower = std::nan("");
    const int least = Layout().columns.front().decimals;
    // A species table names no unit of length: its classes alone tell.
    const int decimals = ok ? MidlengthDecimals(size, lower, kUnnamedUnit, least) : least;
    if (first >= 1 && last >= first && decimals != least)
        grdData_->model()->SetDecimals(kFrom, first, kTo, last, decimals);
}

bool frmSPC::prepareSave(const QString&)
{
    // Empty boxes have been refused by the frame; each box holds a number here.
    for (int i = 1; i <= 10; ++i) {
        double v = 0;
        if (!boxNumber(i, v))
            return false;
        // The ranges the projection holds a table to, so that no table saved
        // here is refused there.
        if (!InSpeciesRange(fieldOf(i), v)) {
            ShowMessage(SpeciesRangeMessage(fieldOf(i)), MsgButtons::OK, MsgIcon::Exclamation,
                        QStringLiteral("Invalid Data"));
            txtSPC[static_cast<std::size_t>(i)]->setFocus();
            return false;
        }
        if (i == 10 && (v < 0 || v > kMaxGroups || v != std::floor(v))) {
            ShowMessage(QStringLiteral("The %1 must be a whole number from 0 to %2. Please correct the input.")
                            .arg(labelOf(10))
                            .arg(kMaxGroups),
                        MsgButtons::OK, MsgIcon::Exclamation, QStringLiteral("Invalid Data"));
            return false;
        }
    }
    // Loo against the first group, with the numbers as they will be stored.
    if (const QString loo = SpeciesLooProblem(storedHeader()); !loo.isEmpty()) {
        ShowMessage(loo, MsgButtons::OK, MsgIcon::Exclamation, QStringLiteral("Invalid Data"));
        txtSPC[5]->setFocus();
        return false;
    }
    const int n = lastFilledRow();
    if (n == 0) {
        ShowMessage(QStringLiteral("There are no length groups to save. Please enter at least one row."),
                    MsgButtons::OK, MsgIcon::Exclamation, QStringLiteral("Invalid Data"));
        return false;
    }
    // Group g is the g-th record: a group without its lower limit, F or
    // value can be neither stored as 0 nor left out. "To" is not stored.
    const std::vector<int> stored = {kFrom, kF, kValue};
    if (refuseEmptyCells(n, stored, WhollyEmptyRows::Refused, 1))
        return false;
    for (int r = 1; r <= n; ++r)
        for (int c : stored) {
            bool ok = false;
            ConvertTextToDouble(grdData_->Text(c, r), &ok);
            if (!ok) {
                refuseNotANumber(c, r);
                return false;
            }
        }
    // Row g is group g. The projection takes NoGroups groups: a group past
    // the rows would be projected with F and value 0, without a word. Rows
    // past the groups are the plus groups a length-structured VPA stores
    // after its terminal class; they are kept as they are.
    const int groups = storedHeader().noGroups;
    if (groups < 1 || groups > n) {
        ShowMessage(groups < 1 ? QStringLiteral("The %1 is %2: a species table needs at least one length group. "
                                                "Please correct the input.")
                                     .arg(labelOf(10))
                                     .arg(groups)
                               : QStringLiteral("The %1, %2, is more than the %3 rows of the grid, one per "
                                                "length group. Please correct the input.")
                                     .arg(labelOf(10))
                                     .arg(groups)
                                     .arg(n),
                    MsgButtons::OK, MsgIcon::Exclamation, QStringLiteral("Invalid Data"));
        // The focus stays: leaving the number box would rebuild the grid to
        // that many rows and drop the rows past them, which is the user's call.
        return false;
    }
    // Each row is saved as one record of each array; the projection takes
    // for each length group the records of its lower limit.
    const QStringList problems = SpeciesArraysByGroup(tableToSave()).problems;
    if (!problems.isEmpty()) {
        ShowMessage(QStringLiteral("Each length group takes the [F-array] and [Value] records whose length is its "
                                   "lower limit, and each row is saved as one record of each, but ") +
                        SpeciesProblemList(problems, QStringLiteral("; ")) +
                        QStringLiteral(". Please correct the \"From\" column or the %1, %2 and %3.")
                            .arg(labelOf(1), labelOf(2), labelOf(10)),
                    MsgButtons::OK, MsgIcon::Exclamation, QStringLiteral("Invalid Data"));
        return false;
    }
    return true;
}

SpeciesTableHeader frmSPC::storedHeader() const
{
    // A box the user did not touch gives the number it was given, as
    // stored; a typed number is stored as a 32-bit value.
    const auto number = [this](int i) {
        const QLineEdit* box = txtSPC[static_cast<std::size_t>(i)];
        const std::optional<double> kept = KeptNumber(box);
        return kept ? *kept : single(ConvertTextToDouble(box->text().trimmed()));
    };
    SpeciesTableHeader h;
    h.speciesName = txtSPC[0]->text();
    h.remarks = rtxt->toPlainText();
    for (int i = 1; i <= 9; ++i) // the boxes of the header's numbers
        h.*fieldOf(i).member = number(i);
    h.noGroups = static_cast<int>(number(10));
    return h;
}

SpeciesTable frmSPC::tableToSave() const
{
    SpeciesTable t;
    t.hasHeader = true;
    t.header = storedHeader();
    const int n = lastFilledRow();
    for (int r = 1; r <= n; ++r) {
        const double from = cellNumber(kFrom, r, TypedPrecision::Single);
        t.fArray.push_back({from, cellNumber(kF, r, TypedPrecision::Single)});
        t.values.push_back({from, cellNumber(kValue, r, TypedPrecision::Single)});
    }
    return t;
}

void frmSPC::writeRecords(Database& db)
{
    WriteSpeciesTableContents(db, tableToSave()); // every box and cell checked in prepareSave
}

bool frmSPC::fillReport(SpreadGridModel& out)
{
    const int n = grdData_->MaxRows();
    std::vector<std::vector<QString>> values;
    if (!reportCells(n, 4, values))
        return false;
    out.BeginUpdate();
    out.SetMaxCols(6);
    out.SetMaxRows(n + 14);
    out.EndUpdate();
    const double widths[6] = {20, 5, 9, 9, 9, 9};
    for (int c = 1; c <= 6; ++c)
        grdOutput()->SetColWidth(c, widths[c - 1]);
    out.ChangeFormat(2, 10, 6, n + 14, [](CellFormat& f) { f.align = CellAlign::Right; });
    // Obs. whole, limits with three decimals, F with four and Value with two, as the editor shows them.
    const int decimals[5] = {0, 3, 3, 4, 2};
    for (int c = 2; c <= 6; ++c)
        out.ChangeFormat(c, 11, c, n + 14, [&decimals, c](CellFormat& f) {
            f.type = CellType::Float;
            f.decimals = static_cast<std::int8_t>(decimals[c - 2]);
            f.minimum = c == 2 ? 0 : -9999999999.99;
            f.maximum = 9999999999.99;
            f.align = CellAlign::Right;
        });
    writeReportHeader(out, QStringLiteral("Species Table"),
                      {QStringLiteral("Species name:"), QStringLiteral("No. of groups:"), QStringLiteral("Ft:"),
                       QStringLiteral("M:"), QStringLiteral("Loo:"), QStringLiteral("K:"),
                       QStringLiteral("Recruitment size:")},
                      {txtSPC[0]->text(), txtSPC[10]->text(), txtSPC[3]->text(), txtSPC[4]->text(),
                       txtSPC[5]->text(), txtSPC[6]->text(), txtSPC[7]->text()});
    const char* const titles[5] = {"Obs.", "From", "To", "F", "Value"};
    for (int c = 2; c <= 6; ++c)
        out.SetText(c, 13, QLatin1String(titles[c - 2]));
    for (int r = 1; r <= n; ++r) {
        out.SetNumber(2, r + 14, r);
        for (int c = 1; c <= 4; ++c)
            out.SetText(2 + c, r + 14, values[static_cast<std::size_t>(r - 1)][static_cast<std::size_t>(c - 1)]);
    }
    // The remarks share the last row with the last group's numbers.
    out.SetText(1, n + 14, QStringLiteral("Remarks: ") + rtxt->toPlainText());
    return true;
}
