#pragma once
// "Tip!": the guide to building a fishery scenario file, with the box "Do not
// show this message again." tied to the setting "Tip2". Every opener writes
// "Show" first (ShowScenarioGuide), so the guide shows whenever it is asked for.
#include <QDialog>

class QCheckBox;
class QPushButton;
class QTextEdit;

class frmTip2 : public QDialog {
    Q_OBJECT
public:
    explicit frmTip2(QWidget* parent = nullptr);
    QTextEdit* rtcTip2 = nullptr;
    QCheckBox* chkTip1 = nullptr;
    QPushButton* OKButton = nullptr;

    // Lays out the controls for a client area of w x h twips; sizes never negative.
    struct Layout {
        int textWidth, textHeight, okLeft, okTop, checkTop;
    };
    static Layout LayoutFor(int w, int h);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
};

// Writes "Show" to "Tip2" and opens the guide, modal to parent; returns it
// (it deletes itself when closed).
frmTip2* ShowScenarioGuide(QWidget* parent);
