/*
 * Builds the shared page of file details and drives the sample list of the separation windows. The
 * list works through its index signal: selecting an entry is what makes the window load that
 * sample, so these functions decide when the signal may go out. Nothing is kept here between
 * calls; boxes, list and file belong to the caller.
 */
#include "analyses/mpa/SeparationWindowParts.h"
#include "common/ReadOut.h"

#include "core/MessageService.h"
#include "graphics/LFPlots.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

QWidget* BuildGeneralPage(std::array<QLineEdit*, 6>& boxes, QPushButton* open)
{
    auto* general = new QWidget;
    auto* generalLayout = new QVBoxLayout(general);
    auto* data = new QGroupBox(QStringLiteral("Data"), general);
    auto* dataLayout = new QGridLayout(data);
    const char* labels[6] = {"Filename:",   "Species name:",      "Other identifiers:",
                             "Class size:", "Largest midlength:", "Unit of measurement:"};
    for (int i = 0; i < 6; ++i) {
        boxes[static_cast<std::size_t>(i)] = new QLineEdit(data);
        MakeReadOut(boxes[static_cast<std::size_t>(i)]);
        dataLayout->addWidget(new QLabel(QString::fromLatin1(labels[i]), data), i, 0);
        dataLayout->addWidget(boxes[static_cast<std::size_t>(i)], i, 1);
    }
    // The button comes from the caller, which connects it; adding it to the layout makes it a
    // child of the Data box.
    dataLayout->addWidget(open, 0, 2);
    generalLayout->addWidget(data);
    generalLayout->addStretch();
    return general;
}

ClassLayout FileClassLayout(const std::optional<LFQFileCopy>& file)
{
    ClassLayout l;
    if (file) {
        l.SmallestML = file->header.SmallestML;
        l.ClassInterval = file->header.ClassInterval;
        l.NumClasses = file->header.NumClasses;
    }
    return l;
}

void ListSamplesFromFirst(QComboBox& samples, const LFQHeader& header)
{
    {
        // The signals are held back while the list is filled, and the index is put at -1. Qt
        // signals only a change of index, so without the -1 a list already standing at 0 would not
        // announce its first sample.
        const QSignalBlocker block(&samples);
        FillSampleCombo(samples, header);
        samples.setCurrentIndex(-1);
    }
    if (samples.count() > 0)
        samples.setCurrentIndex(0);
}

void AnnounceSavedSample(QComboBox& samples, const QString& sample, bool last)
{
    // The index counts from 0: in a list of five, index 4 gives 4 + 1 >= 5 and ends the run.
    // Otherwise moving the index makes the window load the next sample, so the caller must be done
    // with the current one.
    const QString saved = QStringLiteral("Parameters for sample ") + sample + QStringLiteral(" were saved to the file.");
    // The list's end is the last sample too, whatever the caller counts.
    if (last || samples.currentIndex() + 1 >= samples.count()) {
        ShowMessage(saved + QStringLiteral(" All samples have been processed."), MsgButtons::OK, MsgIcon::Information,
                    QStringLiteral("Notice!"));
        return;
    }
    if (ShowMessage(saved + QStringLiteral(" Do you want to proceed to next sample?"), MsgButtons::YesNo,
                    MsgIcon::Information, QStringLiteral("Notice!")) == MsgResult::Yes)
        samples.setCurrentIndex(samples.currentIndex() + 1);
}
