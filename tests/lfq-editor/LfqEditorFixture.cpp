/*
 * Drives the grouped editor as a user would: windows are made on files in the test's folder, text
 * goes into their boxes, and the dialogs they raise are answered from a queue. SetUp installs a
 * handler that takes one entry of answers for a sample header dialog, so the answer has to be
 * queued before the click that raises it, as addSample does. Windows made here are kept in
 * editors_ until TearDown, and saveFile chains the other helpers into a complete file.
 */
#include "LfqEditorFixture.h"

#include "common/SpreadGrid.h"
#include "core/SettingsStore.h"
#include "editors/lf/ModalDialogs.h"
#include "editors/lf/frmLFQSub.h"
#include "editors/lf/frmTip1.h"

#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>

void LfqEditorTest::SetUp()
{
    ResetSharedData();
    DeleteSetting(kRunTimeApp, kRunTimeSection, QStringLiteral("Tip1"));
    handler_ = std::make_unique<ScopedModalDialogHandler>([this](QDialog& dialog) {
        dialogsShown << dialog.objectName();
        if (auto* tip = qobject_cast<frmTip1*>(&dialog)) {
            tip->cmdOK->click();
            return static_cast<int>(QDialog::Accepted);
        }
        auto* sub = qobject_cast<frmLFQSub*>(&dialog);
        // Any other dialog, or a header dialog with no answer queued, fails the test and is
        // rejected, which also keeps front() off an empty deque.
        if (!sub || answers.empty()) {
            ADD_FAILURE() << "unexpected dialog " << dialog.objectName().toStdString();
            return static_cast<int>(QDialog::Rejected);
        }
        SubheaderAnswer a = std::move(answers.front());
        answers.pop_front();
        // An empty part of the date leaves what the dialog proposes.
        if (!a.day.isEmpty())
            sub->cmbLFQDate[0]->setCurrentIndex(sub->cmbLFQDate[0]->findText(a.day));
        if (!a.month.isEmpty())
            sub->cmbLFQDate[1]->setCurrentIndex(sub->cmbLFQDate[1]->findText(a.month));
        if (!a.year.isEmpty())
            sub->txtDateYear->setText(a.year);
        // Runs after the date is set and before the button, so it can check or override what the
        // dialog holds.
        if (a.fill)
            a.fill(*sub);
        sub->cmdLFQ[a.cancel ? 1 : 0]->click();
        return sub->result();
    });
}

void LfqEditorTest::TearDown()
{
    // A test may have deleted a window itself; its QPointer is then null and the delete does
    // nothing.
    for (QPointer<frmLFQ>& e : editors_)
        delete e.data();
    editors_.clear();
    handler_.reset();
}

frmLFQ& LfqEditorTest::newEditor(const QString& baseName)
{
    const QString file = CopyTemplateTo(QStringLiteral("LFQ"), dir_.path(), baseName);
    auto* w = new frmLFQ;
    w->SetCaption(file);
    editors_.emplace_back(w);
    return *w;
}

frmLFQ& LfqEditorTest::openEditor(const QString& file, bool expectLoaded)
{
    auto* w = new frmLFQ;
    // OpenFile takes no path, so the caption has to name the file first.
    w->SetCaption(file);
    editors_.emplace_back(w);
    EXPECT_EQ(w->OpenFile(), expectLoaded);
    return *w;
}

void LfqEditorTest::leave(QWidget* box)
{
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(box, &out);
}

void LfqEditorTest::pressDownInLastRow(frmLFQ& w, int col)
{
    w.grdData()->SetActiveCell(col, w.grdData()->MaxRows());
    QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
    QApplication::sendEvent(w.grdData(), &down);
}

void LfqEditorTest::typeLayout(frmLFQ& w, const QString& species, const QString& smallest, const QString& interval)
{
    typeInto(w.txtLFQ[0], species);
    typeInto(w.txtLFQ[2], smallest);
    leave(w.txtLFQ[2]);
    typeInto(w.txtLFQ[3], interval);
    leave(w.txtLFQ[3]);
}

void LfqEditorTest::addSample(frmLFQ& w, const QString& date, const QStringList& frequencies,
                              std::function<void(frmLFQSub&)> fill)
{
    const QStringList dmy = date.split(QLatin1Char('/'));
    answers.push_back({dmy.value(0), dmy.value(1), dmy.value(2), std::move(fill)});
    w.cmdLFQ[1]->click();
    const int col = w.grdData()->MaxCols();
    for (int r = 0; r < frequencies.size(); ++r) {
        // Rows left by earlier samples are reused; r grows by one, so one added row is enough each
        // time.
        if (r + 1 > w.grdData()->MaxRows())
            pressDownInLastRow(w, col);
        if (!frequencies[r].isEmpty()) {
            EXPECT_TRUE(typeCell(w, col, r + 1, frequencies[r])) << frequencies[r].toStdString();
        }
    }
}

QString LfqEditorTest::saveFile(const QStringList& dates, const std::vector<QStringList>& frequencies,
                                const QString& baseName)
{
    frmLFQ& w = newEditor(baseName);
    typeLayout(w, QStringLiteral("Sardinella"), QStringLiteral("10.5"), QStringLiteral("1"));
    // frequencies needs an entry for each date, as the index is not checked.
    for (int k = 0; k < dates.size(); ++k)
        addSample(w, dates[k], frequencies[static_cast<std::size_t>(k)]);
    EXPECT_TRUE(w.SaveFile());
    return w.Caption();
}
