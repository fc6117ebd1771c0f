/*
 * Builds the pieces that analysis windows share, such as buttons, text boxes, captioned groups and
 * sample lists, and reads the user's choices back from them. The functions keep no state of their
 * own: new widgets come back as return values or through reference parameters. Some work in pairs:
 * FillSampleList fills a list such as MakeSampleListBox creates and ChosenSamples reads its
 * selection, while ChosenTransform reads the radio buttons that MakeTransformationBox sets up.
 * Samples are numbered from 1, but list rows and vectors count from 0.
 */
#include "common/AnalysisWindowFrame.h"

#include "common/GroupedFileButtons.h"
#include "common/ReadOut.h"
#include "core/SettingsStore.h"
#include "datafiles/SharedData.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

bool RunFrameCommand(int index, const FrameCommandIds& ids, QWidget& window, const std::function<void()>& print,
                     const std::function<void(const QString&)>& load)
{
    // A negative index matches no command, even if one of the ids is itself negative.
    if (index < 0)
        return false;
    if (index == ids.print) {
        print();
    } else if (index == ids.close) {
        window.close();
    } else if (index == ids.open) {
        // An empty name loads nothing, yet the command still counts as handled and the function
        // returns true. False is left for an index that matches none of the four ids, so the
        // caller can treat it as its own.
        const QString name = AskGroupedFileName();
        if (!name.isEmpty())
            load(name);
    } else if (index == ids.help) {
        ShowTemporalWeightingHelp();
    } else {
        return false;
    }
    return true;
}

// Handlers of any window can run inside this loop, so the caller's state may have changed by the
// time it returns. The last pass delivers events still queued when busy turned false.
void ProcessEventsWhile(const std::function<bool()>& busy)
{
    while (busy())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
    QCoreApplication::processEvents();
}

QString ActiveFileWithExtension(const QString& extension)
{
    // The comparison ignores case, so "A.LFQ" passes for ".lfq". A path shorter than the extension
    // is compared whole and fails; an empty extension accepts every path.
    const QString path = ActiveFilePath();
    return path.right(extension.size()).toUpper() == extension.toUpper() ? path : QString();
}

QLabel* AddHeading(QVBoxLayout& layout, const QString& text, QWidget* window)
{
    auto* heading = new QLabel(text, window);
    QFont bold = heading->font();
    bold.setBold(true);
    heading->setFont(bold);
    layout.addWidget(heading);
    return heading;
}

std::vector<QPushButton*> MakeCommandButtons(const std::vector<QString>& captions, const QString& namePrefix,
                                             QWidget* window, const std::function<void(int)>& click)
{
    std::vector<QPushButton*> buttons;
    for (std::size_t i = 0; i < captions.size(); ++i) {
        auto* button = new QPushButton(captions[i], window);
        if (!namePrefix.isEmpty())
            button->setObjectName(QStringLiteral("%1_%2").arg(namePrefix).arg(i));
        // The index is captured by value because the loop variable is gone when a click arrives.
        // With window as the context object, the connection ends when the window is destroyed.
        if (click)
            QObject::connect(button, &QPushButton::clicked, window,
                             [click, index = static_cast<int>(i)] { click(index); });
        buttons.push_back(button);
    }
    return buttons;
}

std::vector<QLineEdit*> MakeTextBoxes(std::size_t count, const QString& namePrefix, QWidget* window,
                                      const std::function<bool(std::size_t)>& readOnly)
{
    std::vector<QLineEdit*> boxes;
    for (std::size_t i = 0; i < count; ++i) {
        auto* box = new QLineEdit(window);
        box->setObjectName(QStringLiteral("%1_%2").arg(namePrefix).arg(i));
        // Unlike click in MakeCommandButtons, readOnly is called without a check, so it must hold
        // a function whenever count is above zero.
        if (readOnly(i))
            MakeReadOut(box);
        boxes.push_back(box);
    }
    return boxes;
}

// Turns the three boxes into read-outs as a side effect, then pairs them with captions in the form
// MakeCaptionedBoxes takes.
std::vector<std::pair<QString, QLineEdit*>> FileHeaderRows(QLineEdit* fileName, QLineEdit* species, QLineEdit* otherId)
{
    for (QLineEdit* box : {fileName, species, otherId})
        MakeReadOut(box);
    return {{QStringLiteral("Filename:"), fileName},
            {QStringLiteral("Species name:"), species},
            {QStringLiteral("Other identifiers:"), otherId}};
}

QGroupBox* MakeCaptionedBoxes(const QString& title, const std::vector<std::pair<QString, QLineEdit*>>& rows,
                              QPushButton* besideFirst, QWidget* parent)
{
    auto* box = new QGroupBox(title, parent);
    auto* grid = new QGridLayout(box);
    int row = 0;
    for (const auto& [caption, edit] : rows) {
        grid->addWidget(new QLabel(caption, box), row, 0);
        // The layout reparents each edit to the group box, which from then on owns it, whatever
        // parent it was created with.
        grid->addWidget(edit, row, 1);
        ++row;
    }
    if (besideFirst)
        grid->addWidget(besideFirst, 0, 2);
    return box;
}

QGroupBox* MakeSampleListBox(const QString& title, const QString& prompt, QListWidget*& list, QWidget* parent,
                             PromptPlace place)
{
    auto* box = new QGroupBox(title, parent);
    auto* layout = new QVBoxLayout(box);
    if (place == PromptPlace::Above)
        layout->addWidget(new QLabel(prompt, box));
    list = new QListWidget(box);
    // In this mode a click toggles one row and leaves the others as they are, which suits a list
    // that starts with everything selected.
    list->setSelectionMode(QAbstractItemView::MultiSelection);
    layout->addWidget(list);
    if (place == PromptPlace::Below)
        layout->addWidget(new QLabel(prompt, box));
    return box;
}

QGroupBox* MakeTransformationBox(std::array<QRadioButton*, 3>& rules, QCheckBox*& weighting, QPushButton* help,
                                 QWidget* parent, WeightingPlace place)
{
    auto* box = new QGroupBox(QStringLiteral("Data Transformation"), parent);
    auto* layout = new QVBoxLayout(box);
    const auto addWeighting = [&] {
        auto* row = new QHBoxLayout;
        weighting = new QCheckBox(QStringLiteral("Apply temporal weighting"), box);
        row->addWidget(weighting);
        row->addWidget(help);
        layout->addLayout(row);
    };
    if (place == WeightingPlace::AboveRules)
        addWeighting();
    // The order of the captions must follow CatchTransform, because ChosenTransform turns a
    // button's position into the enum value. Hints are matched to captions by position too.
    const char* captions[3] = {"Raw data (no transformation)", "Percent of sample total",
                               "Square-root of sample total"};
    const char* hints[3] = {"(Use this when samples represent catch per effort)",
                            "(Use this when samples have very dissimilar sizes)",
                            "(Use this when samples have roughly similar sizes)"};
    for (std::size_t i = 0; i < rules.size(); ++i) {
        rules[i] = new QRadioButton(QString::fromLatin1(captions[i]), box);
        layout->addWidget(rules[i]);
        layout->addWidget(new QLabel(QString::fromLatin1(hints[i]), box));
    }
    // Radio buttons with the same parent exclude each other, so checking the first gives the group
    // a choice from the start.
    rules[0]->setChecked(true);
    if (place == WeightingPlace::BelowRules)
        addWeighting();
    return box;
}

std::vector<QString> SampleDateTexts(const Array1<std::int16_t>& day, const Array1<std::int16_t>& month,
                                     const Array1<std::int16_t>& year, int count)
{
    // A part missing from its array reads as 0, so a sample with no date at all becomes "0/0/0"
    // and the list keeps one row per sample.
    const auto part = [](const Array1<std::int16_t>& a, int s) { return a.contains(s) ? a(s) : 0; };
    std::vector<QString> texts;
    for (int s = 1; s <= count; ++s)
        texts.push_back(QStringLiteral("%1/%2/%3").arg(part(day, s)).arg(part(month, s)).arg(part(year, s)));
    return texts;
}

std::vector<QString> SampleDateTexts(const LFQHeader& header)
{
    const auto part = [](const std::vector<std::int32_t>& v, int s) {
        // Sample s is stored at s - 1, so sample 1 reads v[0]; a vector shorter than NumSamples
        // gives 0 for the rest.
        return s >= 1 && static_cast<std::size_t>(s) <= v.size() ? v[static_cast<std::size_t>(s - 1)] : 0;
    };
    std::vector<QString> texts;
    for (int s = 1; s <= header.NumSamples; ++s)
        texts.push_back(
            QStringLiteral("%1/%2/%3").arg(part(header.Day, s)).arg(part(header.Month, s)).arg(part(header.Year, s)));
    return texts;
}

void FillSampleList(QListWidget& list, const std::vector<QString>& dates)
{
    // Neither the clearing nor the selecting below emits a signal from the list, so a caller that
    // depends on the selection must refresh itself afterwards.
    const QSignalBlocker block(&list);
    list.clear();
    // All rows in one insertion: the view lays itself out once, not per row.
    list.addItems(QStringList(dates.begin(), dates.end()));
    list.selectAll();
}

void FillSampleNumbers(QComboBox& list, int count)
{
    const QSignalBlocker block(&list);
    list.clear();
    QStringList numbers;
    // A negative count would be an invalid size to reserve; the loop then adds nothing and the
    // list stays empty.
    numbers.reserve(std::max(count, 0));
    for (int s = 1; s <= count; ++s)
        numbers.append(QString::number(s));
    // All rows in one insertion: the list lays itself out once, not per row.
    list.addItems(numbers);
    // A combo box that was empty selects its first row when items arrive; this undoes it, so no
    // sample is chosen until the user picks one.
    list.setCurrentIndex(-1);
}

// Element 0 stands for the first row, which is sample 1 in a list filled from SampleDateTexts.
std::vector<bool> ChosenSamples(const QListWidget& list)
{
    std::vector<bool> chosen;
    for (int i = 0; i < list.count(); ++i)
        chosen.push_back(list.item(i)->isSelected());
    return chosen;
}

CatchTransform ChosenTransform(const std::array<QRadioButton*, 3>& rules)
{
    // The enum values start one above the button positions: the third button, i = 2, gives the
    // value 3. With none checked the result is Raw.
    for (std::size_t i = 0; i < rules.size(); ++i)
        if (rules[i]->isChecked())
            return static_cast<CatchTransform>(i + 1);
    return CatchTransform::Raw;
}

void AddButtonRow(QBoxLayout& layout, std::initializer_list<QPushButton*> buttons, bool pushRight)
{
    auto* row = new QHBoxLayout;
    // The stretch comes before the buttons and takes up the spare width, which moves them to the
    // far end of the row.
    if (pushRight)
        row->addStretch();
    for (QPushButton* button : buttons)
        row->addWidget(button);
    layout.addLayout(row);
}
