/*
 * Describes a two-column grid of midlengths and probabilities to the midlength-series base, and
 * adds the check that the classes rise evenly before they are stored. A save runs in two steps
 * that share toSave_: prepareSave reads the grid into it and checks it, then writeRecords stores
 * that same list and empties it. Loading also has two steps: readFile takes everything from the
 * database and returns a function that fills the controls later.
 */
#include "editors/other/frmPRB.h"

#include "common/NumericInput.h"
#include "common/SpreadGrid.h"
#include "core/MessageService.h"
#include "core/ReportStamp.h"
#include "datafiles/LengthClasses.h"
#include "storage/Database.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTextEdit>

#include <utility>
#include <vector>

namespace {
FrameLayout probabilitiesLayout()
{
    // The list given here comes after the species name and the other identifier, which
    // EditorLayout supplies itself; the constructor relies on this when it takes fields 0 and 1 as
    // text boxes and field 2 as the list.
    FrameLayout f = EditorLayout(
        QStringLiteral("PRB"),
        {ListField(QStringLiteral("Unit of length measurement"), QStringLiteral("cmbPRB0"), LengthUnits())},
        {{QStringLiteral("Midlength"), 9, 2, 0.01, 99999999.99, true, QColor(), QStringLiteral("1000.00")},
         {QStringLiteral("Probability"), 10, 5, 0, 1, true, QColor(), QStringLiteral("1.00000")}});
    // Every header field is required, in the order shown.
    for (std::size_t i = 0; i < f.fields.size(); ++i)
        f.fields[i].requiredRank = static_cast<int>(i) + 1;
    f.cornerTitle = QStringLiteral("Obs");
    f.enterColumn = 2;
    f.printJobName = QString::fromLatin1(kProgramName) + QStringLiteral(": Probabilities of Capture");
    return f;
}
} // namespace

frmPRB::frmPRB(QWidget* parent) : MidlengthSeriesEditor(probabilitiesLayout(), true, parent)
{
    // copy_n checks no length, so the layout must give at least three header labels: two text
    // boxes and one list.
    std::copy_n(HeaderLabels().begin(), 3, lblPRB.begin());
    txtPRB = {field<QLineEdit>(0), field<QLineEdit>(1)};
    cmbPRB = {field<QComboBox>(2)};
    addEnterChain({txtPRB[0], txtPRB[1], cmbPRB[0], grdData_});
    connect(cmbPRB[0], &QComboBox::currentTextChanged, this, [this] { showMidDecimals(); });
    fitGridWidth();
}

bool frmPRB::prepareSave(const QString& path)
{
    // The base goes first: the checks below count on each row with a probability having its
    // midlength too.
    if (!MidlengthSeriesEditor::prepareSave(path))
        return false;
    // The classes as they will be stored: the rows holding a probability
    // (the base has refused such a row without its midlength), read as the
    // reader of the analyses reads them.
    const SpreadGrid& g = *grdData_;
    // Kept in the member so that writeRecords stores exactly the records checked here, without a
    // second reading of the grid.
    toSave_ = measuresToSave();
    // A value the readers refuse (a probability of 1e30 in a file written
    // elsewhere) is not saved; one the program's analyses wrote (a summed
    // probability of two gillnets, a catch curve's ratio above 1) is saved as
    // it came.
    for (const Measure& m : toSave_)
        if (refuseBeyondReaders(1, m.row, m.length, kRecordLengthRange) ||
            refuseBeyondReaders(2, m.row, m.value, kProbabilityRange))
            return false;
    // Narrowed to 32 bits before the spacing is judged, since two midlengths that differ in the
    // grid can become one number: 16777216 and 16777217 both turn into 16777216.
    std::vector<float> lengths;
    lengths.reserve(toSave_.size());
    for (const Measure& m : toSave_)
        lengths.push_back(static_cast<float>(m.length));
    // The position counts the records to save from 1, and 0 means that the spacing is even.
    const UnevenLength uneven = FindUnevenLength(lengths);
    if (uneven.position == 0)
        return true;
    // Turns a position among the records into a grid row. The two differ once a row without a
    // probability is left out: with records from rows 1, 2 and 4, position 3 is row 4.
    const auto rowAt = [this](int position) { return toSave_[static_cast<std::size_t>(position - 1)].row; };
    const auto text = [&g](int row) { return g.Text(1, row).trimmed(); };
    const int row = rowAt(uneven.position), before = rowAt(uneven.position - 1);
    QString message;
    // Midlengths 10, 12, 11 take this branch, as 11 is not above 12; 10, 12, 15 take the other, as
    // 12 plus the interval 2 is not 15.
    if (uneven.notRising) {
        message = QStringLiteral("The midlength of row %1, %2, is not above the midlength of row %3, %4: the "
                                 "classes must rise from row to row. Please correct the input.")
                      .arg(row)
                      .arg(text(row))
                      .arg(before)
                      .arg(text(before));
    } else {
        // The interval is the difference of the first two records, as the grid shows them. Ten
        // significant digits hide the rounding of the subtraction: 0.3 less 0.1 is shown as 0.2,
        // not 0.19999999999999998.
        const double step = ConvertTextToDouble(text(rowAt(2))) - ConvertTextToDouble(text(rowAt(1)));
        message = QStringLiteral("The midlength of row %1, %2, is not the midlength of row %3, %4, plus the class "
                                 "interval %5 of rows %6 and %7: the classes must be evenly spaced. Please correct "
                                 "the input.")
                      .arg(row)
                      .arg(text(row))
                      .arg(before)
                      .arg(text(before))
                      .arg(QString::number(step, 'g', 10))
                      .arg(rowAt(1))
                      .arg(rowAt(2));
    }
    // The cursor to the row; after row 2 on its probability, since the
    // series, not typing, sets those midlengths.
    grdData_->SetActiveCell(row <= 2 ? 1 : 2, row);
    ShowMessage(message, MsgButtons::OK, MsgIcon::Exclamation, QStringLiteral("Invalid Data"));
    return false;
}

UnitOfLength frmPRB::lengthUnit() const
{
    // None before the list is made.
    return cmbPRB[0] ? UnitNamed(cmbPRB[0]->currentText()) : kUnnamedUnit;
}

void frmPRB::writeRecords(Database& db)
{
    db.execute(QStringLiteral("INSERT INTO \"PRB\" (\"Speciesname\", \"Other_ID\", \"Unit_Of_Measurement\", "
                              "\"Remarks\") VALUES (?, ?, ?, ?)"),
               {txtPRB[0]->text(), txtPRB[1]->text(), cmbPRB[0]->currentText(), rtxt->toPlainText()});
    // The exchange leaves toSave_ empty, so records of this save cannot slip into a later one. It
    // also means that a call without a new prepareSave would pass no records.
    writeMeasures(db, QStringLiteral("PRB_Measures"), "Probability", std::exchange(toSave_, {}));
}

std::function<void()> frmPRB::readFile(Database& db)
{
    const QStringList texts = requireTexts(requireHeader(db, QStringLiteral("PRB")),
                                           {"Speciesname", "Other_ID", "Unit_Of_Measurement", "Remarks"});
    const auto records = readMeasures(db, QStringLiteral("PRB_Measures"), "Probability");
    // The texts and records are captured by copy, so the function needs no database when it runs.
    // As all reading is done before it is returned, a read that throws leaves the controls as they
    // were.
    return [=, this] {
        txtPRB[0]->setText(texts[0]);
        txtPRB[1]->setText(texts[1]);
        ShowListValue(cmbPRB[0], texts[2]);
        rtxt->setPlainText(texts[3]);
        showMeasures(records);
    };
}

bool frmPRB::fillReport(SpreadGridModel& out)
{
    return fillSeriesReport(
        out, {QStringLiteral("Probabilities of Capture Data"),
              {QStringLiteral("Species name:"), QStringLiteral("Other identifier:"),
               QStringLiteral("Unit of length measurement:")},
              {txtPRB[0]->text(), txtPRB[1]->text(), cmbPRB[0]->currentText()},
              {20, 5, 9, 10},
              5,
              0.00001,
              999.99999,
              9999999999.99,
              2,
              true});
}
