#include "tools/manipulation/ToolFrame.h"

#include "common/DestinationFile.h"
#include "common/FrequencyGrid.h"
#include "common/NumericInput.h"
#include "common/OpenEditorWrites.h"
#include "common/ReadOut.h"
#include "common/ResultSources.h"

#include "core/FileDialogService.h"
#include "core/MessageService.h"
#include "core/ProgramFolder.h"
#include "core/SettingsStore.h"
#include "datafiles/FileTemplates.h"
#include "datafiles/LFQRecords.h"
#include "datafiles/LFQWriter.h"
#include "datafiles/LengthClasses.h"
#include "storage/FilePaths.h"
#include "storage/ReadBasis.h"
#include "storage/ReadStamp.h"
#include "storage/StorageMessages.h"
#include "storage/WriteHooks.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>

#include <utility>

namespace {
const QString kLFQFilter = QStringLiteral("Grouped frequencies (*.lfq);;All Files (*.*)");
}

ToolWindow::ToolWindow(const QString& objectName, const QString& caption, QWidget* parent) : QWidget(parent)
{
    setObjectName(objectName);
    setWindowTitle(caption);
}

void ToolWindow::closeTool()
{
    // Closing only the widget would leave an empty frame that the menu would
    // bring forward instead of a fresh window.
    if (auto* frame = qobject_cast<QMdiSubWindow*>(parentWidget()))
        frame->close();
    else
        close();
}

QString ToolWindow::ActiveLFQPath()
{
    const QString path = ActiveFilePath();
    return FileTypeOfPath(path) == QLatin1String("LFQ") ? path : QString();
}

void ToolWindow::ShowActiveFilePath(QLineEdit* box)
{
    const QString path = ActiveFilePath();
    box->setPlaceholderText(kNoActiveFile);
    box->setText(path == kNoActiveFile ? QString() : path);
}

QLineEdit* ToolWindow::makeBox(const QString& name, bool readOnly)
{
    auto* box = new QLineEdit(this);
    box->setObjectName(name);
    if (readOnly)
        MakeReadOut(box);
    return box;
}

QPushButton* ToolWindow::makeButton(const QString& name, const QString& caption)
{
    auto* button = new QPushButton(caption, this);
    button->setObjectName(name);
    button->setAutoDefault(false);
    return button;
}

QPushButton* ToolWindow::makeButtonCalling(const QString& name, const QString& caption,
                                           const std::function<void(int)>& handler, int index)
{
    QPushButton* button = makeButton(name, caption);
    connect(button, &QPushButton::clicked, this, [handler, index] { handler(index); });
    return button;
}

void ToolWindow::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (std::exchange(opened_, true) || !openingBox_)
        return;
    // A focus given by the program selects nothing by itself (only Tab does).
    openingBox_->setFocus();
    openingBox_->selectAll();
}

void ToolWindow::addButtonRow(QBoxLayout* layout, std::initializer_list<QPushButton*> buttons)
{
    auto* row = new QHBoxLayout;
    row->addStretch();
    for (QPushButton* button : buttons)
        row->addWidget(button);
    layout->addLayout(row);
}

std::optional<LFQData> ToolWindow::loadSource(const QString& path, QLineEdit* pathBox, QLineEdit* species,
                                              QLineEdit* other)
{
    loadedPath_.clear();
    triedPath_ = path;
    pathBox->setText(path);
    species->clear();
    other->clear();
    std::optional<LFQData> data = readSource(path);
    if (!data)
        return std::nullopt;
    loadedPath_ = path;
    species->setText(data->header.SpeciesName);
    other->setText(data->header.OtherID);
    return data;
}

void ToolWindow::loadTypedSource(QLineEdit* box, const std::function<void(const QString&)>& load)
{
    openingBox_ = box;
    connect(box, &QLineEdit::editingFinished, this, [this, box, load] {
        const QString path = box->text();
        if (path.isEmpty() || path == triedPath_)
            return;
        load(path);
    });
}

void ToolWindow::addRow(QGridLayout* layout, int row, const QString& label, QLineEdit* box, QPushButton* button)
{
    layout->addWidget(new QLabel(label), row, 0);
    layout->addWidget(box, row, 1);
    if (button) {
        layout->addWidget(button, row, 2);
        // A file row: wide enough for a folder and the file name, the whole
        // path in the tooltip, and the end of a long path (the file name) in view.
        box->setMinimumWidth(box->fontMetrics().averageCharWidth() * 48);
        QObject::connect(box, &QLineEdit::textChanged, box, [box](const QString& path) {
            box->setToolTip(path);
            if (!box->hasFocus())
                box->end(false);
        });
    }
}

void ToolWindow::addSourceRows(QBoxLayout* layout, SourceRow where, QLineEdit* path, QPushButton* open,
                               QLineEdit* species, QLineEdit* other)
{
    int row = 0;
    auto* parameters = new QGroupBox(QStringLiteral("File Parameters"), this);
    auto* grid = new QGridLayout(parameters);
    if (where == SourceRow::InBox) {
        addRow(grid, row++, QStringLiteral("Source file:"), path, open);
    } else {
        auto* source = new QGridLayout;
        addRow(source, 0, QStringLiteral("Source file:"), path, open);
        layout->addLayout(source);
    }
    addRow(grid, row++, QStringLiteral("Species name:"), species);
    addRow(grid, row, QStringLiteral("Other file identifier:"), other);
    layout->addWidget(parameters);
}

bool ToolWindow::chooseSource(QLineEdit* box, const QString& title, const QString& filter)
{
    const QString name = GetOpenFileName(title, filter.isEmpty() ? kLFQFilter : filter, ProgramFolder());
    if (name.isEmpty())
        return false;
    box->setText(name);
    return true;
}

void ToolWindow::setDestinationBox(QLineEdit* destination, QLineEdit* source, const QString& typeExtension)
{
    destinationBox_ = destination;
    sourceBox_ = source;
    openingBox_ = source;
    typeExtension_ = typeExtension;
}

QString ToolWindow::destinationPath() const
{
    if (!destinationBox_)
        return QString();
    return DestinationPath(destinationBox_->text(), sourceBox_ ? sourceBox_->text() : QString(), typeExtension_);
}

namespace {
// What a refused write of a tool left at its destination: a name that is a
// link leading round a circle or to nowhere names no file, and what was left
// there is its links; else the file there, if any (LeftAtNameOf).
QString LeftAtDestination(const QString& destination)
{
    const QFileInfo named(destination);
    return named.isSymLink() && !named.exists()
               ? QStringLiteral("the links that name leads through were left as they were")
               : LeftAtNameOf(destination);
}
} // namespace

bool ToolWindow::refuseDestination() const
{
    const QString destination = destinationPath();
    if (destination.isEmpty())
        return false;
    const WriteTarget named = TargetOfWrite(destination);
    if (named.refusal.isEmpty())
        return false;
    tellWriteFailure(destination, QStringLiteral("The file ") + QDir::toNativeSeparators(destination), named.refusal,
                     LeftAtDestination(destination));
    return true;
}

bool ToolWindow::chooseDestination()
{
    const QString name = GetSaveFileName(QStringLiteral("Save..."), kLFQFilter, ProgramFolder());
    if (name.isEmpty() || !destinationBox_)
        return false;
    destinationBox_->setText(name);
    return true;
}

bool ToolWindow::checkSourceExists(const QString& path)
{
    if (FileExistsOrOutOfReach(path))
        return true;
    ShowMessage(QStringLiteral("Source file cannot be located. Please check the input."), MsgButtons::OK,
                MsgIcon::Exclamation, QStringLiteral("File Not Found"));
    return false;
}

std::optional<LFQData> ToolWindow::readSourceBusy(const QString& path)
{
    Busy busy(this);
    return readSource(path);
}

std::optional<LFQData> ToolWindow::readSource(const QString& path)
{
    // Once what lies beside the file is settled, before the read: a killed
    // write of another program that the read's own settle rolled back would
    // otherwise count as a change since the read.
    FileStamp stamp = StampForRead(path);
    std::optional<LFQData> data = ReadToolSource(path);
    if (!data)
        return std::nullopt;
    std::erase_if(sourcesRead_, [&path](const FileStamp& read) { return IsSameFile(read.path(), path); });
    sourcesRead_.push_back(std::move(stamp));
    return data;
}

FileStamp ToolWindow::sourceRead(const QString& path) const
{
    for (const FileStamp& read : sourcesRead_)
        if (IsSameFile(read.path(), path))
            return read;
    return {};
}

ComputedFrom ToolWindow::sourcesRead(std::initializer_list<QString> paths) const
{
    std::vector<FileStamp> stamps;
    for (const QString& path : paths)
        stamps.push_back(sourceRead(path));
    return ComputedFrom(std::move(stamps));
}

bool ToolWindow::sourceStillListed(QString path, std::optional<LFQData>& held,
                                   const std::function<void(const QString&)>& relist)
{
    if (held && sourceRead(path).isCurrent())
        return true;
    std::optional<LFQData> now = readSourceBusy(path);
    if (!now)
        return false;
    if (held && SameSamples(*held, *now)) {
        held = std::move(now);
        return true;
    }
    relist(path);
    ShowMessage(QStringLiteral("The samples of the file %1 have changed since they were listed. They are listed again "
                               "as the file holds them now: please choose again.")
                    .arg(QDir::toNativeSeparators(path)),
                MsgButtons::OK, MsgIcon::Exclamation, QStringLiteral("Samples Changed"));
    return false;
}

bool ToolWindow::finishWithFile(const LFQData& data, const ComputedFrom& sources, const QString& doneText,
                                const QString& doneTitle, FrequencyPrecision precision, const QString& notCarried)
{
    const QString destination = destinationPath();
    // A file without any frequency is one the readers refuse: never write it.
    if (data.numSamples() == 0 || data.numClasses() == 0) {
        ShowMessage(QStringLiteral("The new file would hold no frequency greater than 0. Nothing was written."),
                    MsgButtons::OK, MsgIcon::Exclamation, QStringLiteral("Invalid Data"));
        return false;
    }
    // A frequency beyond what the reader takes (a steep ogive dividing by a
    // probability near 0, a large raising factor) would make a file that no
    // window opens: refuse it, naming where it arose, and write nothing.
    if (const auto bad = FirstUnstorableFrequency(data.freq)) {
        ShowMessage(QStringLiteral("The frequency of sample %1 in the class of midlength %2 would be %3, outside what "
                                   "a length-frequency file holds (0 to %4). Nothing was written.")
                        .arg(bad->first)
                        .arg(ClassLengthText(data.midlength(bad->second), data.header.ClassInterval,
                                             data.header.SmallestML, UnitNamed(data.header.Unit)),
                             NumberToText(data.freq(bad->first, bad->second)), NumberToText(kMaxFrequency)),
                    MsgButtons::OK, MsgIcon::Exclamation, QStringLiteral("Invalid Data"));
        return false;
    }
    if (refuseTooManyRecords(static_cast<double>(data.numSamples()) * data.numClasses()))
        return false;
    // What the source's samples lose matters where the source is replaced.
    const QString source = sourceBox_ ? sourceBox_->text() : QString();
    const QString loss = !source.isEmpty() && IsSameFile(destination, source) ? notCarried : QString();
    if (!MayReplaceFileLosing(destination, loss))
        return false;
    // The write asks an editor open on the destination with unsaved changes
    // first, and has every editor open on it read it again once written.
    QString error;
    bool written = false;
    {
        const ScopedReplaceLoss told(loss);
        Busy busy(this);
        written = WriteToolDestination(destination, data, sources, &error, precision);
    }
    if (!written) {
        tellWriteFailure(destination, QStringLiteral("The file ") + QDir::toNativeSeparators(destination), error,
                         LeftAtDestination(destination));
        return false;
    }
    ShowMessage(doneText, MsgButtons::OK, MsgIcon::Information, doneTitle);
    closeTool();
    return true;
}

void ToolWindow::tellWriteFailure(const QString& file, const QString& what, const QString& error, const QString& left,
                                  const std::function<void()>& outOfDate)
{
    if (TellRefusedResultsWrite(error, outOfDate))
        return;
    // The storage layer's refusals name the file they refuse and why it
    // cannot be written: what was left joins the sentence that names it.
    const QString text = RefusalWithWhatWasLeft(file, what + QStringLiteral(" could not be written."), error, left);
    ShowMessage(text, MsgButtons::OK, MsgIcon::Exclamation, QStringLiteral("File Not Saved"));
}

bool ToolWindow::refuseTooManyRecords(double records) const
{
    return RefuseTooManyLFQRecords(destinationPath(), records);
}

ToolWindow::Busy::Busy(QWidget* window)
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    for (QPushButton* button : window->findChildren<QPushButton*>()) {
        if (button->isEnabled()) {
            button->setEnabled(false);
            disabled_.push_back(button);
        }
    }
}

ToolWindow::Busy::~Busy()
{
    for (QWidget* w : disabled_)
        w->setEnabled(true);
    QApplication::restoreOverrideCursor();
}
