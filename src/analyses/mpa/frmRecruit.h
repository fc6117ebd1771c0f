#pragma once
// The recruitment-pattern window: the user chooses the samples of a grouped
// length-frequency file, the transformation and temporal weighting, original
// or restructured data and the growth parameters; Compute projects the
// samples back to their times of recruitment off the user-interface thread,
// draws the monthly pattern as a bar graph over one year and lists the twelve
// percentages. Decompose fits one or two normal components to the pattern
// from starting months and draws them over the bars. Once the file changes
// on disk the window says so and Print refuses.
#include "analyses/mpa/Recruitment.h"

#include <QFutureWatcher>
#include <QWidget>

#include <array>
#include <memory>

class PictureArea;
class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class ResultSources;
class QRadioButton;
class QTabWidget;

class frmRecruit : public QWidget {
    Q_OBJECT
public:
    enum Command { kOpen = 0, kHelp = 1, kCompute = 2, kPrint = 3, kClose = 4, kDecompose = 5 };

    // Loads the active file when it is a grouped length-frequency file.
    explicit frmRecruit(QWidget* parent = nullptr);
    ~frmRecruit() override;

    // Reads the file and keeps a copy of it; a file that cannot be read
    // leaves the window as it was (the reader has said why).
    void Initialize(const QString& path);
    void cmdRecruit_Click(int index);

    bool IsComputing() const { return computing_; }
    void WaitForComputation();
    const RecruitmentPattern& pattern() const { return pattern_; }
    const RecruitmentDecomposition& decomposition() const { return decomposition_; }

    QTabWidget* tabs = nullptr;
    std::array<QLineEdit*, 10> txtRecruit{};
    std::array<QPushButton*, 6> cmdRecruit{};
    QListWidget* lstRecruit = nullptr;
    std::array<QRadioButton*, 3> optRecruit{};
    QCheckBox* chkRecruit = nullptr;
    std::array<QRadioButton*, 2> optData{};
    PictureArea* picRecruit = nullptr;
    std::array<QLineEdit*, 24> txtResult{};
    std::array<QLabel*, 2> lblRecruit{};
    // The decomposition's fitted mean (months) and s.d. of group g at 2g and
    // 2g + 1; the starting boxes 8 and 9 keep what the user typed.
    std::array<QLineEdit*, 4> txtGroupFit{};

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildControls();
    void whitenGraph();
    // Forgets the pattern, its table, the copy of its graph and any
    // decomposition once the file or the choice it came from changes, so that
    // Decompose and Print see no numbers of data the window no longer shows;
    // a computation still running for the old choice is dropped when it ends.
    void forgetResults();
    void DoRecruitment();
    void applyPattern(const RecruitmentPattern& pattern, const RecruitmentInput& input);
    void DoNORMSEP();
    void clearDecomposition();
    void printReport();

    std::shared_ptr<const RecruitmentData> data_;
    RecruitmentPattern pattern_;
    RecruitmentInput patternInput_; // the growth parameters the pattern was computed with
    RecruitmentDecomposition decomposition_;
    QString decompositionStarts_; // the starting months it was fitted from, as typed
    bool computing_ = false;
    int choiceVersion_ = 0; // counts forgetResults(): a running computation's result is of its own version
    QFutureWatcher<RecruitmentPattern>* watcher_ = nullptr;
    ResultSources* sources_ = nullptr;
};
