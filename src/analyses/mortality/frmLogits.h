#pragma once
// The logit plot window: the logits of the ascending classes of a selection
// record against length; clicking a point chooses or drops it, every choice
// refits the line, and Proceed hands the logistic ogive and L25, L50, L75
// back to the window that opened it (the catch curve's probability window or
// the trawl-type selection window) through its logit request.
#include "analyses/mortality/Logits.h"

#include <QWidget>

#include <array>
#include <memory>

class PictureArea;
class QLineEdit;
class QPushButton;

class frmLogits : public QWidget {
    Q_OBJECT
public:
    enum Command { kProceed = 0, kCancel = 1 };

    // The window of the published logit request, or nullptr after a message
    // when there is none or its data cannot be plotted. One window at a time:
    // an open one is closed first.
    static frmLogits* Create();

    explicit frmLogits(std::shared_ptr<LogitRequest> request, QWidget* parent = nullptr);

    void cmdLogits_Click(int index);
    void DrawLogitsPoints();
    void Regress1();

    const LogitPlot& plot() const { return plot_; }
    bool isChosen(int i) const { return LogitSelected(i) != 0; }
    int PointUnderCursor() const { return pointUnderCursor_; }

    std::array<QLineEdit*, 3> txtLogits{};
    std::array<QPushButton*, 2> cmdLogits{};
    PictureArea* picLogits = nullptr;

private:
    void drawBase();
    void mouseMoved(float x, float y);
    void clicked(float x, float y);

    std::shared_ptr<LogitRequest> request_;
    SelectionHandOver record_;
    LogitPlot plot_;
    Array1<char> LogitSelected;
    LogitFit fit_;
    bool haveFit_ = false;
    int pointUnderCursor_ = 0;
};
