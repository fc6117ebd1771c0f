#pragma once
// Raise Samples: chosen samples multiplied by a raising factor from their
// headers, a constant or their total; works on the copy of the file read by
// Initialize.
#include "tools/manipulation/ToolFrame.h"

#include <array>

class QCheckBox;
class QListWidget;
class QRadioButton;

class frmRaise : public ToolWindow {
    Q_OBJECT
public:
    enum Command { kOpen = 0, kProceed = 1, kCancel = 2, kSave = 3 };
    explicit frmRaise(QWidget* parent = nullptr);
    // Loads a source; a file that cannot be read leaves the window empty with
    // Proceed unavailable.
    void Initialize(const QString& path);
    void cmdRaise_Click(int index);
    // 1 .. 5 for the chosen option, 0 when none.
    int GetRaiseMethod() const;

    std::array<QLineEdit*, 5> txtRaise{};
    std::array<QPushButton*, 4> cmdRaise{};
    std::array<QRadioButton*, 5> optRaise{};
    QListWidget* lstRaise = nullptr;
    QCheckBox* chkRaise = nullptr;

private:
    void raise();
    void selectionChanged();
    // The constant box takes typing, on white, only while "Using a Constant" is chosen.
    void useConstantBox(bool use);

    std::optional<LFQData> source_;
};
