/*
 * Multiplies chosen samples of a file by a raising factor and writes the outcome to a new file.
 * Initialize() reads the source into source_ and lists one row per sample in file order; the
 * selection governs the Proceed button, and the option buttons give the method. raise() checks
 * names, method and constant, confirms that list, box and file still agree, and only then calls
 * RaiseSamples(). Rows carry no sample number, so the list must stay in step with
 * source_->samples.
 */
#include "tools/manipulation/frmRaise.h"

#include "common/ActionRefusal.h"
#include "common/AnalysisWindowRegistry.h"
#include "common/NumericInput.h"
#include "common/ReadOut.h"
#include "core/MessageService.h"
#include "storage/FilePaths.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

TANVO_REGISTER_ANALYSIS_WINDOW("frmRaise", frmRaise)

frmRaise::frmRaise(QWidget* parent) : ToolWindow(QStringLiteral("frmRaise"), QStringLiteral("Raise Samples..."), parent)
{
    makeBoxes(txtRaise, QStringLiteral("txtRaise"), {1, 2});
    setDestinationBox(txtRaise[3], txtRaise[0]);
    const char* const captions[4] = {"...", "&Proceed", "&Cancel", "..."};
    makeButtons(cmdRaise, QStringLiteral("cmdRaise"), captions, [this](int i) { cmdRaise_Click(i); });
    auto* layout = new QVBoxLayout(this);
    addSourceRows(layout, SourceRow::InBox, txtRaise[0], cmdRaise[kOpen], txtRaise[1], txtRaise[2]);
    auto* middle = new QHBoxLayout;
    auto* selection = new QGroupBox(QStringLiteral("Selection"), this);
    auto* selectionLayout = new QVBoxLayout(selection);
    lstRaise = new QListWidget(selection);
    lstRaise->setObjectName(QStringLiteral("lstRaise"));
    lstRaise->setSelectionMode(QAbstractItemView::MultiSelection);
    chkRaise = new QCheckBox(QStringLiteral("Select all samples"), selection);
    chkRaise->setObjectName(QStringLiteral("chkRaise"));
    selectionLayout->addWidget(lstRaise);
    selectionLayout->addWidget(chkRaise);
    middle->addWidget(selection);
    auto* options = new QGroupBox(QStringLiteral("Options"), this);
    auto* optionsLayout = new QVBoxLayout(options);
    const char* methods[5] = {"Using C/f", "Using Catch/Sample Weight", "Using a Constant", "% of Sample Total",
                              "Square root of Sample Total"};
    // The buttons share the parent options, which makes Qt treat them as one exclusive group.
    // Their order is fixed, because GetRaiseMethod() turns the position into the method number.
    for (int i = 0; i < 5; ++i) {
        optRaise[static_cast<std::size_t>(i)] = new QRadioButton(QString::fromLatin1(methods[i]), options);
        optRaise[static_cast<std::size_t>(i)]->setObjectName(QStringLiteral("optRaise_%1").arg(i));
        optionsLayout->addWidget(optRaise[static_cast<std::size_t>(i)]);
        // Index 2 is "Using a Constant"; a click on any of the other four closes the constant box
        // again.
        connect(optRaise[static_cast<std::size_t>(i)], &QRadioButton::clicked, this,
                [this, i] { useConstantBox(i == 2); });
        // Puts the constant box directly under the option it belongs to.
        if (i == 2)
            optionsLayout->addWidget(txtRaise[4]);
    }
    middle->addWidget(options);
    layout->addLayout(middle);
    auto* result = new QGroupBox(QStringLiteral("Result"), this);
    auto* resultGrid = new QGridLayout(result);
    addRow(resultGrid, 0, QStringLiteral("Destination file:"), txtRaise[3], cmdRaise[kSave]);
    layout->addWidget(result);
    addButtonRow(layout, {cmdRaise[kProceed], cmdRaise[kCancel]});
    // setChecked() does not emit clicked, so the lambda above does not run here, and the constant
    // box has to be set by hand on the next line.
    optRaise[0]->setChecked(true);
    useConstantBox(false);
    connect(lstRaise, &QListWidget::itemSelectionChanged, this, &frmRaise::selectionChanged);
    // Tied to clicked, not toggled: only the user's own click changes the selection, while
    // setChecked(false) in Initialize() leaves the list alone.
    connect(chkRaise, &QCheckBox::clicked, this, [this](bool checked) {
        if (checked)
            lstRaise->selectAll();
        else
            lstRaise->clearSelection();
    });
    // No list has been loaded yet. selectionChanged() enables the button once a sample is
    // selected.
    cmdRaise[kProceed]->setEnabled(false);
    loadTypedSource(txtRaise[0], [this](const QString& path) { Initialize(path); });
    const QString active = ActiveLFQPath();
    if (!active.isEmpty())
        Initialize(active);
}

void frmRaise::Initialize(const QString& path)
{
    {
        // Keeps selectionChanged() from running while the list is emptied and source_ is still the
        // previous file.
        const QSignalBlocker blocker(lstRaise);
        lstRaise->clear();
    }
    chkRaise->setChecked(false);
    // With the list's signals blocked, nothing else would disable Proceed. It stays disabled if
    // the load below fails.
    cmdRaise[kProceed]->setEnabled(false);
    source_ = loadSource(path, txtRaise[0], txtRaise[1], txtRaise[2]);
    if (!source_)
        return;
    const QSignalBlocker blocker(lstRaise);
    // Row k shows samples[k], with k + 1 as its number. The rows store no number of their own, so
    // sorting, skipping or inserting rows would make raise() multiply the wrong samples.
    for (std::size_t k = 0; k < source_->samples.size(); ++k) {
        const SampleSubheader& s = source_->samples[k];
        lstRaise->addItem(QStringLiteral("Sample %1 (%2/%3/%4)")
                              .arg(k + 1)
                              .arg(s.Sampling_Day)
                              .arg(s.Sampling_Month)
                              .arg(s.Sampling_Year));
    }
    // Gives the list a current row for the keyboard without selecting it, so no sample is raised
    // unless the user picks it.
    if (lstRaise->count() > 0)
        lstRaise->setCurrentRow(0, QItemSelectionModel::NoUpdate);
}

void frmRaise::useConstantBox(bool use)
{
    SetReadOut(txtRaise[4], !use);
    if (use)
        txtRaise[4]->setStyleSheet(QStringLiteral("background-color: white;"));
}

void frmRaise::selectionChanged()
{
    // Both parts are needed: a loaded file with nothing selected gives nothing to raise, and an
    // empty source_ gives nothing to read.
    cmdRaise[kProceed]->setEnabled(source_ && !lstRaise->selectedItems().isEmpty());
}

int frmRaise::GetRaiseMethod() const
{
    // The button at position i stands for method i + 1, so the third button, "Using a Constant",
    // gives 3. That leaves 0 free to mean that no option is checked.
    for (int i = 0; i < 5; ++i)
        if (optRaise[static_cast<std::size_t>(i)]->isChecked())
            return i + 1;
    return 0;
}

void frmRaise::cmdRaise_Click(int index)
{
    switch (index) {
    case kOpen:
        // A choice that is called off leaves the loaded file and its selection untouched.
        if (chooseSource(txtRaise[0]))
            Initialize(txtRaise[0]->text());
        break;
    case kProceed:
        raise();
        break;
    case kCancel:
        closeTool();
        break;
    case kSave:
        chooseDestination();
        break;
    default:
        break;
    }
}

void frmRaise::raise()
{
    const QString source = txtRaise[0]->text(), destination = destinationPath();
    if (source.isEmpty() || destination.isEmpty()) {
        ShowMessage(QStringLiteral("Please complete the inputs for source and destination file before proceeding."),
                    MsgButtons::OK, MsgIcon::Exclamation, QStringLiteral("Invalid Action"));
        return;
    }
    if (refuseDestination() || !checkSourceExists(source))
        return;
    const int method = GetRaiseMethod();
    // Without a method there is nothing to compute, so the run ends here without a message.
    if (method == 0)
        return;
    // Stays 0 for the four methods that do not use it; RaiseSamples() receives it along with the
    // method.
    double constant = 0;
    // 3 is optRaise[2], "Using a Constant". For the other methods the text of the box is not
    // looked at, so a leftover entry there cannot stop the run.
    if (method == 3) {
        // A text that is no number ("1-2" included) gets the constant's message.
        const ScopedRefusalTitle named(WindowNameOf(this));
        if (!ValidateNumberText(txtRaise[4]->text(), 0.0f, 1e10f,
                                QStringLiteral("The constant supplied is invalid. Please correct!")))
            return;
        // Converted only after the text has passed the check above, which was given the bounds 0
        // and 1e10.
        constant = ConvertTextToSingle(txtRaise[4]->text());
    }
    // Catches a name typed over the loaded one without loading it: the box then says one file
    // while source_ and the list hold another. The count is compared because the selection is
    // passed on by position, so there must be exactly one row per sample.
    if (!source_ || source != loadedPath_ || lstRaise->count() != source_->numSamples()) {
        ShowMessage(QStringLiteral("The listed samples are not those of the source file. Please load the source "
                                   "file again with the \"...\" button."),
                    MsgButtons::OK, MsgIcon::Exclamation, QStringLiteral("Invalid Action"));
        return;
    }
    // The samples are raised as the file holds them now.
    if (!sourceStillListed(loadedPath_, source_, [this](const QString& path) { Initialize(path); }))
        return;
    // Collected after sourceStillListed(), which is handed Initialize() and could have the list
    // rebuilt. The flags follow the rows: with three samples and only the second selected, the
    // vector is {false, true, false}.
    std::vector<bool> selected;
    for (int i = 0; i < lstRaise->count(); ++i)
        selected.push_back(lstRaise->item(i)->isSelected());
    // The cast relies on RaiseMethod having the values 1 to 5 in the order of the option buttons,
    // so the two must be changed together.
    const ToolOutcome outcome = RaiseSamples(*source_, selected, static_cast<RaiseMethod>(method), constant);
    // An outcome without data is a refusal, with its reason in message. The window stays open with
    // its selection, so another method or other samples can be tried.
    if (!outcome.data) {
        ShowMessage(outcome.message, MsgButtons::OK, MsgIcon::Information, QStringLiteral("Invalid Data..."));
        return;
    }
    // The question of a new file; the file itself is built beside the
    // destination and replaces it only when complete.
    if (!FolderExists(GetFolderOfPath(destination))) {
        // Nothing has been written at this point, so the user can correct the path and press
        // Proceed again.
        ShowMessage(QStringLiteral("The path supplied does not exist. Please correct and try again."), MsgButtons::OK,
                    MsgIcon::None, WindowNameOf(this));
        return;
    }
    // A file that exists already is asked about once, as one to be replaced,
    // by the write itself.
    if (!QFileInfo::exists(destination) &&
        ShowMessage(QStringLiteral("The file ") + destination + QStringLiteral(" will be created. Proceed?"),
                    MsgButtons::YesNo, MsgIcon::Information, QStringLiteral("Create File")) != MsgResult::Yes)
        return;
    // The samples not raised keep the numbers read; the raised ones are rounded.
    finishWithFile(*outcome.data, sourcesRead({loadedPath_}),
                   QStringLiteral("The file has been saved to ") + destination + QStringLiteral("."),
                   QStringLiteral("Data Saved"), FrequencyPrecision::AsGiven);
}
