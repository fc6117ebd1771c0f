/*
 * Lets the user gather samples of one file into pools and write the result to a new file.
 * Initialize() reads the source into source_ and lists its samples; lstPool_Click() follows the
 * selection and proposes a date; pool() records the chosen sample numbers and the date in pools_
 * and marks the rows with "* ". Nothing is added up until save(), which hands source_ and pools_
 * to PoolSamples(). Because pools_ refers to samples by number, it is valid only for the source it
 * was made from, and loading a source empties it.
 */
#include "tools/manipulation/frmPool.h"

#include "common/AnalysisWindowRegistry.h"
#include "common/ListRangeSelection.h"
#include "core/MessageService.h"
#include "datafiles/FileHelpers.h"
#include "datafiles/LengthClasses.h"

#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <algorithm>

TANVO_REGISTER_ANALYSIS_WINDOW("frmPool", frmPool)

namespace {
// Holds the 1-based sample number of a row. The number is kept apart from the text because pool()
// changes the text.
constexpr int kSampleRole = Qt::UserRole;
}

frmPool::frmPool(QWidget* parent) : ToolWindow(QStringLiteral("frmPool"), QStringLiteral("Pool Samples..."), parent)
{
    makeBoxes(txtPool, QStringLiteral("txtPool"), {1, 2});
    setDestinationBox(txtPool[3], txtPool[0]);
    const char* const captions[5] = {"...", "&Pool Selected Samples", "&Cancel", "...", "&Save File and Exit"};
    makeButtons(cmdPool, QStringLiteral("cmdPool"), captions, [this](int i) { cmdPool_Click(i); });
    lstPool = new QListWidget(this);
    lstPool->setObjectName(QStringLiteral("lstPool"));
    lstPool->setSelectionMode(QAbstractItemView::MultiSelection);
    AllowShiftClickRanges(lstPool);
    dtpPool = new QDateEdit(this);
    dtpPool->setObjectName(QStringLiteral("dtpPool"));
    dtpPool->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    auto* layout = new QVBoxLayout(this);
    auto* sourceBox = new QGroupBox(QStringLiteral("Source"), this);
    auto* grid = new QGridLayout(sourceBox);
    addRow(grid, 0, QStringLiteral("Filename:"), txtPool[0], cmdPool[kOpen]);
    addRow(grid, 1, QStringLiteral("Species:"), txtPool[1]);
    addRow(grid, 2, QStringLiteral("Other identifier:"), txtPool[2]);
    layout->addWidget(sourceBox);
    layout->addWidget(new QLabel(QStringLiteral("Select Samples to Pool")));
    layout->addWidget(lstPool);
    auto* dateRow = new QHBoxLayout;
    dateRow->addWidget(new QLabel(QStringLiteral("Enter New Sampling Date:")));
    dateRow->addWidget(dtpPool);
    dateRow->addWidget(cmdPool[kPool]);
    layout->addLayout(dateRow);
    auto* result = new QGroupBox(QStringLiteral("Result"), this);
    auto* resultGrid = new QGridLayout(result);
    addRow(resultGrid, 0, QStringLiteral("Destination file:"), txtPool[3], cmdPool[kSave]);
    layout->addWidget(result);
    addButtonRow(layout, {cmdPool[kSaveAndExit], cmdPool[kCancel]});
    connect(lstPool, &QListWidget::itemSelectionChanged, this, &frmPool::lstPool_Click);
    // Both start disabled: pooling waits for a selection of two samples, saving for a first pool.
    cmdPool[kPool]->setEnabled(false);
    cmdPool[kSaveAndExit]->setEnabled(false);
    loadTypedSource(txtPool[0], [this](const QString& path) { Initialize(path); });
    const QString active = ActiveLFQPath();
    if (!active.isEmpty())
        Initialize(active);
}

QDate frmPool::firstSampleDate() const
{
    // An invalid QDate stands for "no date", both here and when the header's numbers form no real
    // date. Callers test isValid() before they use it.
    if (!source_ || source_->samples.empty())
        return {};
    const SampleSubheader& s = source_->samples.front();
    return QDate(s.Sampling_Year, s.Sampling_Month, s.Sampling_Day);
}

void frmPool::Initialize(const QString& path)
{
    // A new source discards the pools of the last one.
    pools_.clear();
    {
        // Without the blocker, clearing a list with selected rows could run lstPool_Click() while
        // source_ still holds the previous file.
        const QSignalBlocker blocker(lstPool);
        lstPool->clear();
    }
    // Done by hand because the blocked list reports no change. If the load below fails, the
    // buttons simply stay disabled.
    cmdPool[kPool]->setEnabled(false);
    cmdPool[kSaveAndExit]->setEnabled(false);
    source_ = loadSource(path, txtPool[0], txtPool[1], txtPool[2]);
    if (!source_)
        return;
    const QSignalBlocker blocker(lstPool);
    // Sample k of the vector is shown and stored as k + 1: samples[0] becomes "Sample 1" with the
    // number 1 in its role. Readers of the role subtract 1 to get back to the vector.
    for (std::size_t k = 0; k < source_->samples.size(); ++k) {
        const SampleSubheader& s = source_->samples[k];
        auto* item = new QListWidgetItem(QStringLiteral("Sample %1 (%2)")
                                             .arg(k + 1)
                                             .arg(FormatDate(s.Sampling_Year, s.Sampling_Month, s.Sampling_Day)));
        item->setData(kSampleRole, static_cast<int>(k) + 1);
        lstPool->addItem(item);
    }
    // NoUpdate makes the first row current without selecting it, so a fresh list starts with no
    // sample chosen.
    if (lstPool->count() > 0)
        lstPool->setCurrentRow(0, QItemSelectionModel::NoUpdate);
    if (firstSampleDate().isValid())
        dtpPool->setDate(firstSampleDate());
}

// Walks the whole list on each change, turning away rows already pooled and collecting the dates
// of the others. The button and the proposed date are then worked out afresh from that result, so
// no count is carried from one call to the next.
void frmPool::lstPool_Click()
{
    std::vector<QDate> dates;
    int selected = 0;
    bool refused = false;
    for (int i = 0; i < lstPool->count(); ++i) {
        QListWidgetItem* item = lstPool->item(i);
        if (!item->isSelected())
            continue;
        // The leading asterisk is the only mark that a sample is already in a pool. pool() writes
        // it, and sampleWithDate() reads it too, so the row text must not begin with one for
        // another reason.
        if (item->text().startsWith(QLatin1Char('*'))) {
            // Deselecting would otherwise emit itemSelectionChanged and enter this slot again in
            // the middle of the loop.
            const QSignalBlocker blocker(lstPool);
            item->setSelected(false);
            refused = true;
            continue;
        }
        ++selected;
        // The role counts from 1 and the vector from 0: row "Sample 3" reads samples[2]. Using
        // source_ unchecked relies on rows being added only after a successful load.
        const SampleSubheader& s = source_->samples[static_cast<std::size_t>(item->data(kSampleRole).toInt() - 1)];
        dates.push_back(QDate(s.Sampling_Year, s.Sampling_Month, s.Sampling_Day));
    }
    // Said once, also when a Shift+click range ran over several pooled samples.
    if (refused)
        ShowMessage(QStringLiteral("Cannot select samples previously pooled."), MsgButtons::OK, MsgIcon::Information,
                    QStringLiteral("Invalid Action..."));
    // A pool needs at least two samples. Refused rows were not counted, so one fresh sample plus
    // one pooled earlier leaves the button disabled.
    cmdPool[kPool]->setEnabled(selected >= 2);
    // With nothing selected the box returns to the date of the first sample. A date typed by the
    // user is replaced at the next change of selection, so it has to be entered after the samples
    // are chosen.
    const QDate mean = dates.empty() ? firstSampleDate() : MeanSampleDate(dates);
    if (mean.isValid())
        dtpPool->setDate(mean);
}

void frmPool::cmdPool_Click(int index)
{
    switch (index) {
    case kOpen:
        // Initialize() discards the pools made so far, so it runs only when a file was really
        // chosen.
        if (chooseSource(txtPool[0]))
            Initialize(txtPool[0]->text());
        break;
    case kPool:
        pool();
        break;
    case kCancel:
        closeTool();
        break;
    case kSave:
        chooseDestination();
        break;
    case kSaveAndExit:
        save();
        break;
    default:
        break;
    }
}

void frmPool::pool()
{
    if (!source_)
        return;
    SamplePool p;
    p.date = dtpPool->date();
    std::vector<QListWidgetItem*> chosen;
    for (int i = 0; i < lstPool->count(); ++i) {
        QListWidgetItem* item = lstPool->item(i);
        if (item->isSelected() && !item->text().startsWith(QLatin1Char('*')))
            chosen.push_back(item);
    }
    // The button is already disabled below two samples, but cmdPool_Click() is public and can
    // arrive here without it.
    if (chosen.size() < 2)
        return;
    // Asked before any row is marked or deselected: on No, the selection and the earlier pools are
    // as they were, and the cursor goes to the date box.
    if (!keepSharedDate(p.date, chosen)) {
        dtpPool->setFocus();
        return;
    }
    // Each setSelected(false) below would run lstPool_Click(), which would recompute the date from
    // the rows still selected. With signals blocked, the date box keeps the date just used.
    const QSignalBlocker blocker(lstPool);
    for (QListWidgetItem* item : chosen) {
        // Choosing samples 2 and 4 gives p.samples = {2, 4}, and both rows then begin with "* ".
        // Rows are marked, not removed, so the others keep their place and number.
        p.samples.push_back(item->data(kSampleRole).toInt());
        item->setText(QStringLiteral("* ") + item->text());
        item->setSelected(false);
    }
    pools_.push_back(p);
    // The list is blocked, so lstPool_Click() does not do this although the selection is now
    // empty.
    cmdPool[kPool]->setEnabled(false);
    cmdPool[kSaveAndExit]->setEnabled(true);
}

QString frmPool::sampleWithDate(const QDate& date, const std::vector<QListWidgetItem*>& chosen) const
{
    // Earlier pools are searched first, since each will be a sample of the new file with its own
    // date.
    for (std::size_t k = 0; k < pools_.size(); ++k)
        if (pools_[k].date == date)
            return QStringLiteral("A sample pooled before");
    for (int i = 0; i < lstPool->count(); ++i) {
        QListWidgetItem* item = lstPool->item(i);
        // Two kinds of row are passed over: marked ones, which the new file holds only through
        // their pool, and the chosen ones, which are about to go into this pool. A pool of samples
        // 1 and 2 may therefore take the date of sample 1 without a question.
        if (item->text().startsWith(QLatin1Char('*')) || std::find(chosen.begin(), chosen.end(), item) != chosen.end())
            continue;
        const SampleSubheader& s = source_->samples[static_cast<std::size_t>(item->data(kSampleRole).toInt() - 1)];
        if (QDate(s.Sampling_Year, s.Sampling_Month, s.Sampling_Day) == date)
            return QStringLiteral("Sample %1").arg(item->data(kSampleRole).toInt());
    }
    return {};
}

bool frmPool::keepSharedDate(const QDate& date, const std::vector<QListWidgetItem*>& chosen) const
{
    const QString other = sampleWithDate(date, chosen);
    if (other.isEmpty())
        return true;
    return ShowMessage(other + QStringLiteral(" has the sampling date ") + date.toString(QStringLiteral("dd/MM/yyyy")) +
                           QStringLiteral(" as well: two samples of the new file would share that date. Do you want "
                                          "to keep this date for the pooled sample? Answer No to change the date "
                                          "first."),
                       MsgButtons::YesNo, MsgIcon::Question, QStringLiteral("Same Sampling Date")) == MsgResult::Yes;
}

void frmPool::save()
{
    const QString destination = destinationPath();
    if (txtPool[0]->text().isEmpty() || destination.isEmpty()) {
        ShowMessage(QStringLiteral("Please complete inputs before proceeding."), MsgButtons::OK, MsgIcon::Information,
                    QStringLiteral("Invalid Data"));
        return;
    }
    // The order matters: source_ is tested last, so a bad destination or a missing source file is
    // dealt with before an empty window is silently left alone.
    if (refuseDestination() || !checkSourceExists(txtPool[0]->text()) || !source_)
        return;
    // The pools are made of the file as it is now.
    if (!sourceStillListed(loadedPath_, source_, [this](const QString& path) { Initialize(path); }))
        return;
    // Filled by PoolSamples() and passed on to finishWithFile() together with the pooled data.
    QString notCarried;
    const LFQData pooled = PoolSamples(*source_, pools_, &notCarried);
    finishWithFile(pooled, sourcesRead({loadedPath_}),
                   QStringLiteral("The file has been saved to ") + destination + QStringLiteral("."),
                   QStringLiteral("Data Saved"), FrequencyPrecision::Single, notCarried);
}
