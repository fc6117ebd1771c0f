#pragma once
// The tip shown when the first sample is added to a grouped length-frequency
// editor: how class rows are added and dropped. The user can switch it off;
// the choice is kept in the settings store ("Tanvo", "RunTime", "Tip1").
#include <QDialog>

class QCheckBox;
class QPushButton;

class frmTip1 : public QDialog {
    Q_OBJECT
public:
    explicit frmTip1(QWidget* parent = nullptr);

    // False when the user asked not to see the tip again ("Tip1" is "Hide").
    static bool IsWanted();

    QCheckBox* chkTip1;
    QPushButton* cmdOK;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void chkTip1_Click();
};
