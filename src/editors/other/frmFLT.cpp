/*
 * Shows, saves and reports one fleet's name and remarks through the shared editor frame. A layout
 * description goes to the base constructor, which builds the controls, and the constructor here
 * then rearranges them for a file without a data table. Reading, writing and reporting all work on
 * the same two controls, the name field and the remarks box.
 */
#include "editors/other/frmFLT.h"

#include "common/SpreadGrid.h"
#include "common/SpreadGridModel.h"
#include "core/ReportStamp.h"
#include "storage/Database.h"

#include <QBoxLayout>
#include <QDateTime>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QTextEdit>

#include <algorithm>

namespace {
FrameLayout fleetLayout()
{
    FrameLayout f;
    f.typeCode = QStringLiteral("FLT");
    f.windowName = QStringLiteral("frmFLT");
    HeaderFieldSpec name;
    name.label = QStringLiteral("Name of the Fleet:");
    name.objectName = QStringLiteral("txtFleet0");
    name.requiredRank = 1;
    f.fields = {name};
    f.remarksInHeader = true;
    f.startRows = 0;
    // The window is saved whole into the new name; the old file stays as saved.
    f.saveAs = SaveAsKind::Save;
    f.printJobName = QString::fromLatin1(kProgramName) + QStringLiteral(": Fleet Identification File");
    return f;
}
} // namespace

frmFLT::frmFLT(QWidget* parent) : EditorFrame(fleetLayout(), parent)
{
    lblFleet = HeaderLabels()[0];
    // Slot 0 must stay the name field: fleetName() casts it to a line edit without a check.
    txtFleet = {HeaderFields()[0], rtxt};
    txtFleet[0]->setToolTip(QStringLiteral("Name of the fleet"));
    rtxt->setObjectName(QStringLiteral("txtFleet1"));
    rtxt->setToolTip(QStringLiteral("Remarks"));
    // The file has no table of rows: the name on a row of its own across the
    // window, wide enough for a fleet's name (5370 twips at the least), and
    // the remarks below.
    fra[1]->hide();
    fra[0]->setTitle(QString());
    // The rearrangement applies only to a box layout; with another kind the cast gives null and
    // the header keeps its arrangement. The stretch factors 0 and 1 give spare height to the
    // second item.
    if (auto* header = qobject_cast<QBoxLayout*>(fra[0]->layout())) {
        header->setDirection(QBoxLayout::TopToBottom);
        header->setStretch(0, 0);
        header->setStretch(1, 1);
    }
    // The integer division gives 358 pixels, and the wider of that and forty letters wins: an "x"
    // of 7 pixels gives 280, so 358 holds, while one of 10 pixels gives 400.
    txtFleet[0]->setMinimumWidth(
        std::max(5370 / 15, txtFleet[0]->fontMetrics().horizontalAdvance(QStringLiteral("x")) * 40));
    setRequiredControls({txtFleet[0], rtxt});
    addEnterChain({txtFleet[0], rtxt});
}

QLineEdit* frmFLT::fleetName() const
{
    return static_cast<QLineEdit*>(txtFleet[0]);
}

void frmFLT::writeRecords(Database& db)
{
    // Clearing the table first leaves exactly one row after the insert, however many were there
    // before.
    db.execute(QStringLiteral("DELETE FROM \"Header\""));
    db.execute(QStringLiteral("INSERT INTO \"Header\" (\"Fleet Name\", \"Remarks\") VALUES (?, ?)"),
               {fleetName()->text(), rtxt->toPlainText()});
}

std::function<void()> frmFLT::readFile(Database& db)
{
    // The texts are fetched while the database is at hand; the returned function keeps its own
    // copy of them and is the part that changes the controls.
    const Statement header = requireHeader(db, QStringLiteral("Header"));
    const QStringList texts = requireTexts(header, {"Fleet Name", "Remarks"});
    return [=, this] {
        fleetName()->setText(texts[0]);
        rtxt->setPlainText(texts[1]);
    };
}

bool frmFLT::fillReport(SpreadGridModel& out)
{
    out.BeginUpdate();
    out.SetMaxCols(2);
    out.SetMaxRows(6);
    out.EndUpdate();
    grdOutput()->SetColWidth(1, 30);
    out.SetText(1, 1, ReportTitleLine());
    out.SetText(1, 2, QStringLiteral("Fleet Identification File"));
    out.SetText(1, 3, QStringLiteral("Date generated: ") +
                          ReportDateTime(QDateTime::currentDateTime()));
    out.SetText(1, 4, QStringLiteral("Filename: ") + Caption());
    out.SetText(1, 5, QStringLiteral("Fleet name:"));
    out.SetText(2, 5, fleetName()->text());
    out.SetText(1, 6, QStringLiteral("Remarks:"));
    out.SetText(2, 6, rtxt->toPlainText());
    return true;
}
