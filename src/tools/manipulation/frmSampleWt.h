#pragma once
// Sample Weight Estimation: the mean weight of each length class from
// W = a L^b, the weight and mean weight per fish of every sample, and on
// request the sample weights and coefficients written into the file's
// sample headers. Works on the copy of the file read by Initialize; once the
// file changes on disk (other than by this window's own update) the window
// says so, Print and Update refuse, and Compute reads the file again before
// it computes.
#include "tools/manipulation/ToolFrame.h"

#include <array>

class QPrinter;
class ResultSources;
class QTableWidget;
class QTabWidget;

class frmSampleWt : public ToolWindow {
    Q_OBJECT
public:
    enum Command { kOpen = 0, kCompute = 1, kPrint = 2, kUpdate = 3, kClose = 4 };
    explicit frmSampleWt(QWidget* parent = nullptr);
    // Loads a file; one that cannot be read leaves the window empty with
    // Compute, Print and Update unavailable.
    void Initialize(const QString& path);
    void cmdSample_Click(int index);
    // Both tables onto the printer; false when nothing was printed.
    bool PrintTables(QPrinter& printer) const;

    QTabWidget* tabs = nullptr;
    std::array<QLineEdit*, 8> txtSample{};
    std::array<QPushButton*, 5> cmdSample{};
    QTableWidget* spdClass = nullptr;
    QTableWidget* spdSample = nullptr;

private:
    void InitSpreads();
    void compute();
    void update();
    void print();

    std::optional<LFQData> data_;
    std::optional<SampleWeights> weights_;
    ResultSources* sources_ = nullptr;
};
