#pragma once
// The regression window: the points of the active XY file fitted under the
// function chosen in the list (every choice re-reads the file), thirteen
// results, the points and the fitted curve plotted in the data's units, and a
// report page (frmOutRegress) that is printed or whose plot is saved. A
// choice that is refused or cancelled leaves the list on the function shown.
//
// Results belong to the file as it was read: a new choice empties them, and
// once the file has changed on disk (a save in its editor, a tool, another
// program) they are dropped, with a line that says so (ResultSources), and
// Print refuses until a function is chosen again. Print names the file they
// came from.
#include "editors/other/Regression.h"
#include "storage/FileStamp.h"

#include <QWidget>

#include <array>
#include <optional>

class PictureArea;
class ResultSources;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

class frmRegress : public QWidget {
    Q_OBJECT
public:
    explicit frmRegress(QWidget* parent = nullptr);

    // The function whose results and plot are shown (1 to 9; 0 none).
    int shownFunction() const { return shown_ ? shown_->function : 0; }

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
    // Shown while results were dropped because their file changed.
    QLabel* lblOutOfDate = nullptr;

private:
    // The results on display and what they were computed from.
    struct Results {
        int function = 0;
        FileStamp stamp; // the file as it was read
        XYPoints points;
        RegressionPlot plot;
        std::array<QString, 13> texts;
    };

    void choose(int function);
    void restoreList();
    void display(const Results& results);
    // Empties the result boxes and the plot.
    void clearDisplay();
    // True when the results on display still belong to their file as it is
    // on disk; otherwise they are dropped and the window says why.
    bool resultsCurrent();
    void draw(const XYPoints& points, const RegressionPlot& plot);
    void print();

    std::optional<Results> shown_;
    ResultSources* sources_ = nullptr;
};
