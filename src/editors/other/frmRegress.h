#pragma once
// The regression window: the points of the active XY file fitted under the
// function chosen in the list (every choice re-reads the file), thirteen
// results, the points and the fitted curve plotted in the data's units, and a
// report page (frmOutRegress) that is printed or whose plot is saved. A
// choice that is refused or cancelled leaves the list on the function shown.
#include "editors/other/Regression.h"

#include <QWidget>

#include <array>

class PictureArea;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

class frmRegress : public QWidget {
    Q_OBJECT
public:
    explicit frmRegress(QWidget* parent = nullptr);

    // The function whose results and plot are shown (1 to 9; 0 none yet).
    int shownFunction() const { return shown_; }

    QLabel* Label1 = nullptr;
    PictureArea* picRegress = nullptr;
    QGroupBox* Frame1 = nullptr;
    QGroupBox* Frame2 = nullptr;
    QLabel* Label2 = nullptr;
    QComboBox* cmbRegress = nullptr;
    std::array<QLabel*, 11> lblRegress{};
    std::array<QLineEdit*, 13> txtRegress{};
    std::array<QPushButton*, 2> cmdRegress{};
    std::array<QLineEdit*, 3> txtTitle{}; // hidden: graph title, x-axis and y-axis labels

private:
    void choose(int function);
    void restoreList();
    void draw(const XYPoints& points, const RegressionPlot& plot);
    void print();

    int shown_ = 0;
};
