/*
 * Builds the editor for one species' values by midlength and moves its contents between the
 * window, a database and a report. The layout fixes the order of the header fields, and the
 * constructor fetches the widgets by those positions. Saving and reading name the same header
 * columns in the same order, while the grid rows go through the measure routines with "Value" as
 * their column.
 */
#include "editors/other/frmVAL.h"

#include "common/SpreadGrid.h"
#include "core/ReportStamp.h"
#include "datafiles/LengthClasses.h"
#include "storage/Database.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTextEdit>

namespace {
// The two fields listed here become 2 (unit) and 3 (currency), because EditorLayout puts species
// name and other identifier ahead of them as 0 and 1. The indexes below and in the constructor
// rely on that order.
FrameLayout valueLayout()
{
    FrameLayout f = EditorLayout(
        QStringLiteral("VAL"),
        {ListField(QStringLiteral("Unit of length measurement"), QStringLiteral("cmbVAL0"), LengthUnits()),
         HeaderFieldSpec{HeaderFieldSpec::Kind::Text, QStringLiteral("Currency"), QStringLiteral("txtVAL2")}},
        {{QStringLiteral("Midlength"), 9, 2, 0, 99999999.99, true, QColor(), QStringLiteral("1000.00")},
         {QStringLiteral("Value"), 12, 2, 0, 99999999.99, true, QColor(), QStringLiteral("99999999.99")}});
    // The message names Currency before Species name; the other identifier is optional.
    f.fields[0].requiredRank = 2;
    f.fields[1].requiredRank = 0;
    f.fields[3].requiredRank = 1;
    f.fields[3].besidePrevious = true;
    f.dataCaption = QStringLiteral("Values");
    f.cornerTitle = QStringLiteral("Obs");
    f.printJobName = QString::fromLatin1(kProgramName) + QStringLiteral(": Value Array File");
    return f;
}
} // namespace

frmVAL::frmVAL(QWidget* parent) : MidlengthSeriesEditor(valueLayout(), false, parent)
{
    std::copy_n(HeaderLabels().begin(), 4, lblVAL.begin());
    // Field 2 is skipped because it is the combo box, so the currency is field 3 but txtVAL[2].
    txtVAL = {field<QLineEdit>(0), field<QLineEdit>(1), field<QLineEdit>(3)};
    cmbVAL = {field<QComboBox>(2)};
    addEnterChain({txtVAL[0], txtVAL[1], cmbVAL[0], txtVAL[2], grdData_});
    connect(cmbVAL[0], &QComboBox::currentTextChanged, this, [this] { showMidDecimals(); });
    fitGridWidth();
}

UnitOfLength frmVAL::lengthUnit() const
{
    // None before the list is made.
    return cmbVAL[0] ? UnitNamed(cmbVAL[0]->currentText()) : kUnnamedUnit;
}

void frmVAL::writeRecords(Database& db)
{
    // Values are bound by position, so their order must follow the column list.
    db.execute(QStringLiteral("INSERT INTO \"VAL\" (\"Speciesname\", \"Other_ID\", \"Unit_Of_Measurement\", "
                              "\"Currency\", \"Remarks\") VALUES (?, ?, ?, ?, ?)"),
               {txtVAL[0]->text(), txtVAL[1]->text(), cmbVAL[0]->currentText(), txtVAL[2]->text(),
                rtxt->toPlainText()});
    writeMeasures(db, QStringLiteral("VAL_Measures"), "Value");
}

// Everything is read before a widget changes. The returned function holds copies of the texts and
// records, so it does not need db when it runs.
std::function<void()> frmVAL::readFile(Database& db)
{
    const QStringList texts = requireTexts(requireHeader(db, QStringLiteral("VAL")),
                                           {"Speciesname", "Other_ID", "Unit_Of_Measurement", "Currency", "Remarks"});
    const auto records = readMeasures(db, QStringLiteral("VAL_Measures"), "Value");
    return [=, this] {
        txtVAL[0]->setText(texts[0]);
        txtVAL[1]->setText(texts[1]);
        // The unit goes in before the rows, so that lengthUnit() can already answer from it when
        // showMeasures runs.
        ShowListValue(cmbVAL[0], texts[2]);
        txtVAL[2]->setText(texts[3]);
        rtxt->setPlainText(texts[4]);
        showMeasures(records);
    };
}

bool frmVAL::fillReport(SpreadGridModel& out)
{
    // Captions and texts pair up by position.
    return fillSeriesReport(out, {QStringLiteral("Value Array"),
                                  {QStringLiteral("Species name:"), QStringLiteral("Other identifier:"),
                                   QStringLiteral("Unit of measurement:"), QStringLiteral("Currency:")},
                                  {txtVAL[0]->text(), txtVAL[1]->text(), cmbVAL[0]->currentText(), txtVAL[2]->text()},
                                  {20, 5, 7, 7},
                                  3,
                                  0.001,
                                  9999999999.99,
                                  9999999999.99,
                                  3,
                                  false});
}
