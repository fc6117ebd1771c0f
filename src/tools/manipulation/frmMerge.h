#pragma once
// Merge Files: every sample of two grouped length-frequency files that share
// their class interval, on one run of classes, in date order, into a new file.
#include "tools/manipulation/ToolFrame.h"

#include <array>

class frmMerge : public ToolWindow {
    Q_OBJECT
public:
    enum Command { kOpenFirst = 0, kOpenSecond = 1, kSave = 2, kProceed = 3, kCancel = 4 };
    explicit frmMerge(QWidget* parent = nullptr);
    void cmdMerge_Click(int index);

    std::array<QLineEdit*, 3> txtMerge{};
    std::array<QPushButton*, 5> cmdMerge{};

private:
    void merge();
};
