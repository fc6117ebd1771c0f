#pragma once
// Correct L/F for Probabilities: every frequency divided by the probability
// of capture of its class, from a probabilities-of-capture file or from a
// two-limb selection ogive (L50, L75, R75, R50).
#include "tools/manipulation/ToolFrame.h"

#include <array>

class QRadioButton;

class frmCorrect : public ToolWindow {
    Q_OBJECT
public:
    enum Command { kOpenSource = 0, kOpenProbabilities = 1, kSave = 2, kProceed = 3, kCancel = 4 };
    explicit frmCorrect(QWidget* parent = nullptr);
    void cmdCorrect_Click(int index);
    void optCorrect_Click(int index);

    std::array<QLineEdit*, 7> txtCorrect{};
    std::array<QPushButton*, 5> cmdCorrect{};
    std::array<QRadioButton*, 2> optCorrect{};

private:
    void correct();
};
