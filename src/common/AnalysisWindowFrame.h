#pragma once
// The parts that the analysis windows on one data file build their frames
// from: the bold heading over the tabs, the numbered command buttons and
// boxes, the header box with the file's name and "..." to open another, the
// row of command buttons at the foot, and the loading of the active file.
// The windows that analyse chosen samples of a grouped length-frequency file
// (catch curve, Jones and van Zalinge, Powell-Wetherall, recruitment pattern,
// length-structured VPA) also share the list of samples and the box of
// transformations with temporal weighting, and read the user's choice back
// from them. Each window keeps the pointers to its controls under its own names.
#include "numerics/CatchSamples.h"

#include <QString>

#include <array>
#include <cstddef>
#include <functional>
#include <initializer_list>
#include <utility>
#include <vector>

class QBoxLayout;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QVBoxLayout;
class QWidget;
struct LFQHeader;

// The indices of the buttons that most of these windows share; -1 for one a
// window lacks.
struct FrameCommandIds {
    int print = -1, close = -1, open = -1, help = -1;
};
// Does what the shared button index does: print calls print(), close closes
// the window, open ("...") asks for another grouped file and hands it to load
// unless the user cancels, help shows the temporal-weighting help. False when
// index is none of them.
bool RunFrameCommand(int index, const FrameCommandIds& ids, QWidget& window, const std::function<void()>& print,
                     const std::function<void(const QString&)>& load);

// Lets the user-interface thread work until busy() turns false, then lets it
// handle what the end of the work posted.
void ProcessEventsWhile(const std::function<bool()>& busy);

// The active file when its name ends with the extension ("LFQ", "CAA"; any
// case), else empty: what a window loads when it opens.
QString ActiveFileWithExtension(const QString& extension);

// A bold heading added to the window's layout.
QLabel* AddHeading(QVBoxLayout& layout, const QString& text, QWidget* window);

// A button per caption, children of the window, named prefix_<index> when a
// prefix is given; a click on button i calls click(i) when click is set.
std::vector<QPushButton*> MakeCommandButtons(const std::vector<QString>& captions, const QString& namePrefix,
                                             QWidget* window, const std::function<void(int)>& click);
template <std::size_t N>
void MakeCommandButtons(std::array<QPushButton*, N>& buttons, const std::vector<QString>& captions,
                        const QString& namePrefix, QWidget* window, const std::function<void(int)>& click = {})
{
    const std::vector<QPushButton*> made = MakeCommandButtons(captions, namePrefix, window, click);
    for (std::size_t i = 0; i < N && i < made.size(); ++i)
        buttons[i] = made[i];
}

// Boxes prefix_<index>, children of the window; box i is read-only when readOnly(i).
std::vector<QLineEdit*> MakeTextBoxes(std::size_t count, const QString& namePrefix, QWidget* window,
                                      const std::function<bool(std::size_t)>& readOnly);
template <std::size_t N>
void MakeTextBoxes(
    std::array<QLineEdit*, N>& boxes, const QString& namePrefix, QWidget* window,
    const std::function<bool(std::size_t)>& readOnly = [](std::size_t) { return false; })
{
    const std::vector<QLineEdit*> made = MakeTextBoxes(N, namePrefix, window, readOnly);
    for (std::size_t i = 0; i < N; ++i)
        boxes[i] = made[i];
}

// The rows "Filename:", "Species name:", "Other identifiers:" of a grouped
// file. The three boxes become read-outs: they show the file's own, which
// typing cannot change (nor what a report prints of the file).
std::vector<std::pair<QString, QLineEdit*>> FileHeaderRows(QLineEdit* fileName, QLineEdit* species, QLineEdit* otherId);

// Captions of boxes first .. first + captions.size() - 1 of an array.
template <std::size_t N>
std::vector<std::pair<QString, QLineEdit*>> CaptionedRows(const std::vector<QString>& captions,
                                                          const std::array<QLineEdit*, N>& boxes, std::size_t first)
{
    std::vector<std::pair<QString, QLineEdit*>> rows;
    for (std::size_t i = 0; i < captions.size() && first + i < N; ++i)
        rows.emplace_back(captions[i], boxes[first + i]);
    return rows;
}

// A titled box with a caption and a box per row on a grid and, when given, a
// button beside the first row (the header box of a file with "..." to open
// another). Its layout is a QGridLayout to which a window may add rows.
QGroupBox* MakeCaptionedBoxes(const QString& title, const std::vector<std::pair<QString, QLineEdit*>>& rows,
                              QPushButton* besideFirst, QWidget* parent);

// The box of samples to choose from: the prompt above (or below) a list in
// which a click selects or deselects a sample. Its layout is a QVBoxLayout.
enum class PromptPlace { Above, Below };
QGroupBox* MakeSampleListBox(const QString& title, const QString& prompt, QListWidget*& list, QWidget* parent,
                             PromptPlace place = PromptPlace::Above);

// "Data Transformation": the three transformation rules, each with its hint,
// raw data checked, and "Apply temporal weighting" with its help button
// beside it, below (or above) the rules. Its layout is a QVBoxLayout.
enum class WeightingPlace { BelowRules, AboveRules };
QGroupBox* MakeTransformationBox(std::array<QRadioButton*, 3>& rules, QCheckBox*& weighting, QPushButton* help,
                                 QWidget* parent, WeightingPlace place = WeightingPlace::BelowRules);

// The dates ("day/month/year") of samples 1 .. count; a date part the arrays
// lack shows as 0.
std::vector<QString> SampleDateTexts(const Array1<std::int16_t>& day, const Array1<std::int16_t>& month,
                                     const Array1<std::int16_t>& year, int count);
// The same from the header's date lists (sample s at index s - 1).
std::vector<QString> SampleDateTexts(const LFQHeader& header);

// Fills the list with one line per sample, every sample chosen; the list
// sends no signals meanwhile.
void FillSampleList(QListWidget& list, const std::vector<QString>& dates);
// Fills the drop-down list with the sample numbers 1 .. count, none chosen;
// the list sends no signals meanwhile.
void FillSampleNumbers(QComboBox& list, int count);

// What the user chose: chosen[s - 1] tells whether sample s takes part.
std::vector<bool> ChosenSamples(const QListWidget& list);
// The checked rule (raw data when none is).
CatchTransform ChosenTransform(const std::array<QRadioButton*, 3>& rules);

// The row of buttons at the foot of a window, optionally pushed to the right.
void AddButtonRow(QBoxLayout& layout, std::initializer_list<QPushButton*> buttons, bool pushRight = false);
