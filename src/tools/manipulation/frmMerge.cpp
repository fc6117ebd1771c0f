/*
 * Builds a window that joins two length-frequency files into one new file. The user names two
 * sources and a destination, and Proceed runs merge(), which goes from cheap checks on the names
 * to reading, comparing and joining the contents. A failed check ends the run before anything is
 * handed to finishWithFile(), so the order of the checks decides which message the user sees
 * first. The base class ToolWindow supplies the file choosing, the reading, the destination rules
 * and the final write.
 */
#include "tools/manipulation/frmMerge.h"

#include "common/AnalysisWindowRegistry.h"
#include "core/MessageService.h"
#include "core/SettingsStore.h"
#include "storage/FilePaths.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TANVO_REGISTER_ANALYSIS_WINDOW("frmMerge", frmMerge)

frmMerge::frmMerge(QWidget* parent) : ToolWindow(QStringLiteral("frmMerge"), QStringLiteral("Merge Files..."), parent)
{
    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    const char* labels[3] = {"Merge this file:", "with this file:", "Save to:"};
    // One index ties a row together: row 1, "with this file:", gets txtMerge[1] and cmdMerge[1],
    // and its button sends kOpenSecond, which is also 1. Changing the order of the labels means
    // changing Command as well.
    for (int i = 0; i < 3; ++i) {
        txtMerge[static_cast<std::size_t>(i)] = makeBox(QStringLiteral("txtMerge_%1").arg(i));
        cmdMerge[static_cast<std::size_t>(i)] = makeButton(QStringLiteral("cmdMerge_%1").arg(i), QStringLiteral("..."));
        addRow(grid, i, QString::fromLatin1(labels[i]), txtMerge[static_cast<std::size_t>(i)],
               cmdMerge[static_cast<std::size_t>(i)]);
    }
    layout->addLayout(grid);
    cmdMerge[kProceed] = makeButton(QStringLiteral("cmdMerge_3"), QStringLiteral("&Proceed"));
    cmdMerge[kCancel] = makeButton(QStringLiteral("cmdMerge_4"), QStringLiteral("&Cancel"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdMerge[kProceed]);
    buttons->addWidget(cmdMerge[kCancel]);
    layout->addLayout(buttons);
    // Runs only after Proceed and Cancel are made above, because connect() needs all five buttons
    // to exist. Each lambda copies i, so a button keeps its own command number after the loop has
    // ended.
    for (int i = 0; i < 5; ++i)
        connect(cmdMerge[static_cast<std::size_t>(i)], &QPushButton::clicked, this, [this, i] { cmdMerge_Click(i); });
    ShowActiveFilePath(txtMerge[0]);
    setDestinationBox(txtMerge[2], txtMerge[0]);
}

void frmMerge::cmdMerge_Click(int index)
{
    switch (index) {
    case kOpenFirst:
    case kOpenSecond:
        // The command number doubles as the box index: kOpenFirst (0) fills txtMerge[0] and
        // kOpenSecond (1) fills txtMerge[1].
        chooseSource(txtMerge[static_cast<std::size_t>(index)]);
        break;
    case kSave:
        chooseDestination();
        break;
    case kProceed:
        merge();
        break;
    case kCancel:
        closeTool();
        break;
    default:
        break;
    }
}

void frmMerge::merge()
{
    // Taken once, so that the checks, the reads and the closing message all speak of the same
    // three paths.
    const QString first = txtMerge[0]->text(), second = txtMerge[1]->text(), destination = destinationPath();
    if (first.isEmpty() || second.isEmpty() || destination.isEmpty()) {
        ShowMessage(QStringLiteral("Please complete the inputs before proceeding."), MsgButtons::OK,
                    MsgIcon::Exclamation, QStringLiteral("Invalid Action"));
        return;
    }
    if (refuseDestination())
        return;
    if (!FileExistsOrOutOfReach(first) || !FileExistsOrOutOfReach(second)) {
        ShowMessage(QStringLiteral("Source file(s) cannot be located. Please check the inputs."), MsgButtons::OK,
                    MsgIcon::Exclamation, QStringLiteral("File Not Found"));
        return;
    }
    // Tested before anything is read. Only the destination box is emptied; the window stays open
    // with both sources in place, so the user needs to give just a new destination.
    if (IsSameFile(destination, first) || IsSameFile(destination, second)) {
        ShowMessage(QStringLiteral("ERROR: The destination file cannot be the same as any of the source files. "
                                   "Please correct the inputs."),
                    MsgButtons::OK, MsgIcon::Exclamation, QStringLiteral("Invalid Inputs"));
        txtMerge[2]->clear();
        return;
    }
    // Declared outside the block so that the data outlives the Busy object, which is gone before
    // any message below is shown. If the first file cannot be read, b stays empty and the second
    // is not tried.
    std::optional<LFQData> a, b;
    {
        Busy busy(this);
        a = readSource(first);
        if (a)
            b = readSource(second);
    }
    if (!a || !b)
        return;
    if (!CheckMergeCompatible(a->header, b->header)) {
        ShowMessage(QStringLiteral("The class sizes or the base points are not the same. Please adjust the class "
                                   "sizes first before merging."),
                    MsgButtons::OK, MsgIcon::Exclamation, QStringLiteral("Invalid Action"));
        // Unlike the refusals above, this one closes the window: the two files cannot be merged as
        // they are, whatever destination is typed.
        closeTool();
        return;
    }
    // The merge would make a file the readers refuse (and a matrix that may
    // not fit in memory): say so before building it.
    if (refuseTooManyRecords(MergedRecordCount(*a, *b)))
        return;
    // The file of the smaller smallest midlength comes first in the merged
    // file, whichever box names it: the boxes keep what the user typed.
    const LFQData merged = MergeLFQFiles(*a, *b);
    // A name typed without a folder stays beside the file first named.
    txtMerge[2]->setText(destination);
    // Every frequency is one read from a source: kept as read.
    finishWithFile(merged, sourcesRead({first, second}),
                   QStringLiteral("Merging process completed successfully. A new file (") + destination +
                       QStringLiteral(") was created."),
                   QStringLiteral("Done!"), FrequencyPrecision::AsGiven);
}
