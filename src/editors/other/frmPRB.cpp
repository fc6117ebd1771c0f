#include "editors/other/frmPRB.h"

#include "common/SpreadGrid.h"
#include "core/ReportStamp.h"
#include "datafiles/Database.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTextEdit>

namespace {
FrameLayout probabilitiesLayout()
{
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
    std::copy_n(HeaderLabels().begin(), 3, lblPRB.begin());
    txtPRB = {field<QLineEdit>(0), field<QLineEdit>(1)};
    cmbPRB = {field<QComboBox>(2)};
    addEnterChain({txtPRB[0], txtPRB[1], cmbPRB[0], grdData_});
    fitGridWidth();
}

void frmPRB::writeRecords(Database& db)
{
    db.execute(QStringLiteral("INSERT INTO \"PRB\" (\"Speciesname\", \"Other_ID\", \"Unit_Of_Measurement\", "
                              "\"Remarks\") VALUES (?, ?, ?, ?)"),
               {txtPRB[0]->text(), txtPRB[1]->text(), cmbPRB[0]->currentText(), rtxt->toPlainText()});
    writeMeasures(db, QStringLiteral("PRB_Measures"), "Probability");
}

std::function<void()> frmPRB::readFile(Database& db)
{
    const QStringList texts = requireTexts(requireHeader(db, QStringLiteral("PRB")),
                                           {"Speciesname", "Other_ID", "Unit_Of_Measurement", "Remarks"});
    const auto records = readMeasures(db, QStringLiteral("PRB_Measures"), "Probability");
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
        out, {QStringLiteral("Probabilites of Capture Data"),
              {QStringLiteral("Species name:"), QStringLiteral("Other identifier:"),
               QStringLiteral("Unit of lenth measurement:")},
              {txtPRB[0]->text(), txtPRB[1]->text(), cmbPRB[0]->currentText()},
              {20, 5, 9, 10},
              5,
              0.00001,
              999.99999,
              9999999999.99,
              2,
              true});
}
