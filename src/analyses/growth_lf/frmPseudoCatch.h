#pragma once
// The pseudo-catch curve beside the Powell-Wetherall plot: the pooled
// frequency of each class against its midlength. Pointing at a point shows
// its values in the Powell-Wetherall window, a click there selects the
// regression points (that window answers its picture's pointer). The window
// belongs to the Powell-Wetherall window: closing it only hides it, so its
// curve stays.
#include <QWidget>

class PictureArea;
class QLabel;
class QPushButton;

class frmPseudoCatch : public QWidget {
    Q_OBJECT
public:
    explicit frmPseudoCatch(QWidget* owner);

    PictureArea* picPCatch = nullptr;
    QPushButton* cmdPseudo = nullptr;
    QLabel* Label1 = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override;
};
