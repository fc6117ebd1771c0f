#pragma once
// Smooth length frequencies: running mean over 3 or 5 classes of every sample.
#include "tools/manipulation/ToolFrame.h"

#include <array>

class QRadioButton;

class frmSmooth : public ToolWindow {
    Q_OBJECT
public:
    enum Command { kOpen = 0, kSave = 1, kProceed = 2, kClose = 3 };
    explicit frmSmooth(QWidget* parent = nullptr);
    // Puts the path into box index (0 source, 3 destination) and shows the
    // species and other identifier of the source.
    void Initialize(const QString& path, int index);
    void cmdSmooth_Click(int index);

    std::array<QLineEdit*, 4> txtSmooth{};
    std::array<QPushButton*, 4> cmdSmooth{};
    std::array<QRadioButton*, 2> optSmooth{};

private:
    void smooth();
};
