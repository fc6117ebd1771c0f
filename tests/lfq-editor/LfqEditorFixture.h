#pragma once
// Shared pieces of the grouped length-frequency editor tests: editors on a
// fresh copy of the template, typing into their controls, scripted answers
// to the sample header dialog and the tip window, and reading the file back.
#include "EditorTestSupport.h"
#include "TestEnvironment.h"

#include "editors/lf/ModalDialogs.h"
#include "editors/lf/frmLFQ.h"

#include <QByteArray>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <deque>
#include <functional>
#include <memory>
#include <vector>

class QDialog;
class QLineEdit;
class frmLFQSub;

// One answer of the sample header dialog: a date and, optionally, more
// fields to fill; cancel presses Cancel instead of OK.
struct SubheaderAnswer {
    QString day, month, year;
    std::function<void(frmLFQSub&)> fill = {};
    bool cancel = false;
};

class LfqEditorTest : public TempDirTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // A window on a new file, as File New leaves it.
    frmLFQ& newEditor(const QString& baseName = QStringLiteral("test"));
    // A window on an existing file, as File Open leaves it; expectLoaded
    // tells whether the file is to load.
    frmLFQ& openEditor(const QString& file, bool expectLoaded = true);
    // Species, smallest midlength and class interval typed, each box left.
    void typeLayout(frmLFQ& w, const QString& species, const QString& smallest, const QString& interval);
    // Adds a sample dated day/month/year (the header dialog answered with OK)
    // and types the frequencies into its column from row 1 ("" leaves a cell empty).
    void addSample(frmLFQ& w, const QString& date, const QStringList& frequencies,
                   std::function<void(frmLFQSub&)> fill = {});
    // A whole file of samples (dates d/m/yyyy) saved through the editor.
    QString saveFile(const QStringList& dates, const std::vector<QStringList>& frequencies,
                     const QString& baseName = QStringLiteral("saved"));

    static void typeInto(QLineEdit* box, const QString& text) { TypeInto(box, text); }
    static void leave(QWidget* box);
    static bool typeCell(frmLFQ& w, int col, int row, const QString& text)
    {
        return TypeCell(*w.grdData(), col, row, text);
    }
    // The down arrow in the last row of a sample column: a class row is added.
    static void pressDownInLastRow(frmLFQ& w, int col);

    // Answers for the next header dialogs, in order; each dialog met is recorded.
    std::deque<SubheaderAnswer> answers;
    QStringList dialogsShown;

    static QByteArray bytes(const QString& file) { return FileBytes(file); }
    static std::vector<QVariantList> rows(const QString& file, const QString& sql) { return FileRows(file, sql); }

    std::vector<QPointer<frmLFQ>> editors_;

private:
    std::unique_ptr<ScopedModalDialogHandler> handler_;
};
