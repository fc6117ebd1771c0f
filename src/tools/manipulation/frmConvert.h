#pragma once
// Convert data: the length scale of a file converted with L(new) = d + e L^f
// or L(new) = d W^e; the classes keep their interval.
#include "tools/manipulation/ToolFrame.h"

#include <array>

class QRadioButton;

class frmConvert : public ToolWindow {
    Q_OBJECT
public:
    enum Command { kOpen = 0, kProceed = 1, kCancel = 2, kSave = 3 };
    explicit frmConvert(QWidget* parent = nullptr);
    void Initialize(const QString& path);
    void cmdConvert_Click(int index);
    void optConvert_Click(int index);

    std::array<QLineEdit*, 7> txtConvert{};
    std::array<QPushButton*, 4> cmdConvert{};
    std::array<QRadioButton*, 2> optConvert{};

private:
    void convert();
};
