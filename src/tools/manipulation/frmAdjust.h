#pragma once
// Adjust Class Interval: every sample regrouped into classes of a new width,
// each old class shared among the new classes it overlaps.
#include "tools/manipulation/ToolFrame.h"

#include <array>

class frmAdjust : public ToolWindow {
    Q_OBJECT
public:
    enum Command { kOpen = 0, kSave = 1, kProceed = 2, kClose = 3 };
    explicit frmAdjust(QWidget* parent = nullptr);
    void Initialize(const QString& path);
    void cmdAdjust_Click(int index);

    std::array<QLineEdit*, 6> txtAdjust{};
    std::array<QPushButton*, 4> cmdAdjust{};

private:
    void adjust();
};
