#include "common/frmImport.h"

#include "common/AnalysisWindowRegistry.h"
#include "common/DestinationFile.h"
#include "common/FrequencyGrid.h"
#include "common/LFQGrid.h"
#include "common/SpreadGrid.h"
#include "common/WaitCursor.h"
#include "core/FileDialogService.h"
#include "core/MessageService.h"
#include "core/ProgramFolder.h"
#include "datafiles/FileTemplates.h"
#include "datafiles/LengthClasses.h"
#include "datafiles/OldLFText.h"
#include "storage/TemplateFileSave.h"
#include "storage/WriteHooks.h"

#include <QApplication>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>


namespace {
const char* const kReadFailed = "The source file is either missing or has invalid format. Import of data failed.";
const char* const kWriteFailed = "The destination file could not be written. Import of data failed.";

} // namespace

frmImport::frmImport(QWidget* parent) : QWidget(parent, Qt::Window | Qt::WindowStaysOnTopHint)
{
    // The window's name finds its help page (F1).
    setObjectName(QStringLiteral("frmImport"));
    setWindowTitle(QStringLiteral("Import..."));
    setAttribute(Qt::WA_DeleteOnClose, false);
    // Kept in front of the other child windows, as the other tool windows are.
    SetTopMost(this, true);

    for (auto& l : lblImport)
        l = new QLabel(this);
    lblImport[0]->setWordWrap(true);
    lblImport[0]->setText(QStringLiteral(
        "Please enter the complete path of the source file of the old Tanvo file, and enter the destination file."));
    lblImport[1]->setText(QStringLiteral("Source file:"));
    lblImport[2]->setText(QStringLiteral("Destination:"));
    for (auto& t : txtImport)
        t = new QLineEdit(this);
    for (int i = 0; i < 2; ++i) {
        cmdBrowse[static_cast<std::size_t>(i)] = new QPushButton(QStringLiteral("..."), this);
        connect(cmdBrowse[static_cast<std::size_t>(i)], &QPushButton::clicked, this, [this, i] { cmdBrowse_Click(i); });
    }
    // A destination typed without an extension is a grouped length-frequency
    // file: the name takes ".lfq", so that the imported file opens.
    connect(txtImport[1], &QLineEdit::editingFinished, this, [this] {
        const QString typed = txtImport[1]->text().trimmed();
        if (!typed.isEmpty() && QFileInfo(typed).suffix().isEmpty() && !typed.endsWith(QLatin1Char('/')))
            txtImport[1]->setText(typed + QStringLiteral(".lfq"));
    });
    cmdImport[0] = new QPushButton(QStringLiteral("&Start"), this);
    cmdImport[1] = new QPushButton(QStringLiteral("&Cancel"), this);
    for (int i = 0; i < 2; ++i)
        connect(cmdImport[static_cast<std::size_t>(i)], &QPushButton::clicked, this, [this, i] { cmdImport_Click(i); });
    grdData = new SpreadGrid(this);
    grdData->setObjectName(QStringLiteral("grdData"));

    auto* fields = new QGridLayout;
    for (int i = 0; i < 2; ++i) {
        fields->addWidget(lblImport[static_cast<std::size_t>(i + 1)], i, 0);
        fields->addWidget(txtImport[static_cast<std::size_t>(i)], i, 1);
        fields->addWidget(cmdBrowse[static_cast<std::size_t>(i)], i, 2);
    }
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdImport[0]);
    buttons->addWidget(cmdImport[1]);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblImport[0]);
    layout->addLayout(fields);
    layout->addWidget(grdData, 1);
    layout->addLayout(buttons);
    resize(520, 360);

    DialogOK = true;
}

void frmImport::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        emit activated();
    QWidget::changeEvent(event);
}

void frmImport::cmdBrowse_Click(int index)
{
    if (index == 0) {
        // The source is a text file of the earlier version, not one of the
        // grouped files (databases) this version writes.
        const QString name = GetOpenFileName(QStringLiteral("Open..."),
                                             QStringLiteral("Old Tanvo L/F files (*.txt);;All Files (*.*)"),
                                             ProgramFolder());
        if (!name.isEmpty())
            txtImport[0]->setText(name);
    } else if (index == 1) {
        // The destination is only named here; it is written when the import succeeds.
        const QString name =
            GetSaveFileName(QStringLiteral("Save As"),
                            QStringLiteral("Grouped length frequencies (*.lfq);;All Files (*.*)"), ProgramFolder());
        if (!name.isEmpty())
            txtImport[1]->setText(name);
    }
}

void frmImport::cmdImport_Click(int index)
{
    if (index == 1) {
        close();
        return;
    }
    const QString source = txtImport[0]->text();
    // A name typed without a folder is written beside the source file.
    const QString destination = DestinationPath(txtImport[1]->text(), source);
    if (source.isEmpty() || destination.isEmpty()) {
        ShowMessage(QStringLiteral("Please complete the inputs before proceeding."), MsgButtons::OK,
                    MsgIcon::Exclamation, QStringLiteral("Invalid Action"));
        return;
    }
    DialogOK = true;
    bool saved = false;
    bool reading = true;
    try {
        ReadData(source, grdData);
        reading = false;
        // A typed destination that names an existing file is replaced only on Yes.
        if (DialogOK && !MayReplaceFile(destination))
            return;
        saved = DialogOK && SaveData(grdData, destination);
    } catch (...) {
        // Nothing a source file holds may end the program: whatever escapes
        // reading or writing is a failed import, and the window stays open.
        if (reading) {
            DialogOK = false;
            SpreadGridModel& m = *grdData;
            m.SetMaxCols(0);
            m.SetMaxRows(0);
        }
    }
    if (saved) {
        ShowMessage(QStringLiteral("Import completed successfully."), MsgButtons::OK, MsgIcon::Information,
                    QStringLiteral("Importing Done"));
        cmdImport[1]->setText(QStringLiteral("&Close"));
        close();
        return;
    }
    if (DialogOK && IsDeclinedWrite(lastError_))
        return; // the user kept an editor's unsaved changes of the destination: nothing was written
    if (!DialogOK && sourceIsDatabase_) {
        ShowMessage(source + QStringLiteral(" is a data file of this version (a database), not an old Tanvo L/F text "
                                            "file. Open it with File > Open; only old text files are imported."),
                    MsgButtons::OK, MsgIcon::Exclamation, QStringLiteral("Invalid Data"));
        DialogOK = false;
        cmdImport[1]->setText(QStringLiteral("&Cancel"));
        return;
    }
    // A sound file that is only too large is told so, not called invalid.
    if (!DialogOK && sourceTooLarge_) {
        ShowMessage(source + QStringLiteral(" is too large to be imported: ") + lastError_ +
                        QStringLiteral(". The import takes at most %1 frequencies (samples times classes).")
                            .arg(MessageCount(kMaxOldLFCells)),
                    MsgButtons::OK, MsgIcon::Exclamation, QStringLiteral("File Too Large"));
        DialogOK = false;
        cmdImport[1]->setText(QStringLiteral("&Cancel"));
        return;
    }
    // Both failures say why: where reading stopped (sample and line), or why
    // the destination could not be written (a full disk, a write-protected
    // folder), so that the user can act on it.
    QString text = QString::fromLatin1(DialogOK ? kWriteFailed : kReadFailed);
    if (!lastError_.isEmpty())
        text += QStringLiteral("\n\n") + WithFinalPeriod(lastError_);
    ShowMessage(text, MsgButtons::OK, MsgIcon::Exclamation, QStringLiteral("Invalid Data"));
    DialogOK = false;
    cmdImport[1]->setText(QStringLiteral("&Cancel"));
}

void frmImport::ReadData(const QString& sourcePath, SpreadGrid* grid)
{
    header_ = LFQHeader{};
    SpreadGridModel& m = *grid;
    m.BeginUpdate();
    m.SetMaxCols(0);
    m.SetMaxRows(0);
    m.EndUpdate();

    lastError_.clear();
    sourceTooLarge_ = false;
    sourceIsDatabase_ = IsDatabaseFile(sourcePath);
    if (sourceIsDatabase_) {
        DialogOK = false;
        return;
    }
    const std::optional<OldLFData> data = ReadOldLFFile(sourcePath, &lastError_, &sourceTooLarge_);
    if (!data) {
        DialogOK = false;
        return;
    }
    header_ = data->header;
    const int samples = header_.NumSamples;
    const int classes = header_.NumClasses;
    SetupFrequencyGrid(*grid, samples, classes);
    m.BeginUpdate();
    for (int s = 1; s <= samples; ++s) {
        const SampleDate& d = data->dates[static_cast<std::size_t>(s - 1)];
        m.SetText(s, 0, FormatDate(d.Year, d.Month, d.Day));
        for (int c = 1; c <= classes; ++c)
            if (data->frequencies(s, c) != 0)
                m.SetNumber(s, c, data->frequencies(s, c));
    }
    m.EndUpdate();
    LabelClassRows(m, static_cast<float>(header_.SmallestML), static_cast<float>(header_.ClassInterval),
                   UnitNamed(header_.Unit));
}

bool frmImport::SaveData(SpreadGrid* grid, const QString& destinationPath)
{
    WaitCursor wait;
    header_.MeasurementType = QStringLiteral("Total length (TL)");
    header_.Remarks = QStringLiteral("Imported from Tanvo (DOS ver.)");

    // Built beside the destination under a name of its own and renamed over
    // it only when complete; a failed import leaves the destination as it was.
    return SaveFileFromTemplate(
        destinationPath, QStringLiteral("LFQ"),
        [this, grid](const QString& building, QString* error) {
            return WriteLFQFromImport(*grid, building, header_, error);
        },
        &lastError_);
}

TANVO_REGISTER_ANALYSIS_WINDOW("frmImport", frmImport)
