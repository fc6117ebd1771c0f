#pragma once
// Appeldoorn's method: bounds and start values of Loo, K, C and WP (a fraction
// of a year), the seasonal growth-increment fit run off the user-interface
// thread, the estimates with standard errors, C.V. and marks, R² and the
// growth curve with the records drawn between their relative ages. Once the
// file changes on disk the window says so and Print refuses.
#include "analyses/growth_tagging/Appeldoorn.h"
#include "analyses/growth_tagging/BackgroundFitWindow.h"
#include "common/ResultSources.h"
#include "graphics/PictureArea.h"


#include <array>
#include <optional>

class PictureArea;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QTabWidget;

class frmAppledoorn : public BackgroundFitWindow {
    Q_OBJECT
public:
    explicit frmAppledoorn(QWidget* parent = nullptr);

    void Initialize(const QString& path);
    void cmdAppledoorn_Click(int index);
    const GinData& data() const { return data_; }

    std::array<QLineEdit*, 30> txtAppledoorn{};
    std::array<QLineEdit*, 12> txtParam{};
    std::array<QPushButton*, 4> cmdAppledoorn{};
    QProgressBar* pbarAppledoorn = nullptr;
    PictureArea* picAppledoorn = nullptr;
    QTabWidget* vaTabPro1 = nullptr;
    QPlainTextEdit* txtRemarks = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void build();
    void compute();
    // data and origin: the file the fit ran on, as read when it started.
    void applyFit(const AppeldoornOutcome& o, const AppeldoornBounds& b, const GinData& data,
                  const ResultOrigin& origin);
    void printReport();
    void openFile();
    // Takes away the estimates, remark, graph and report of the file read before.
    void dropResults();

    GinData data_;
    int reads_ = 0; // files read (and results dropped) so far
    bool loaded_ = false;
    struct Printed {
        bool valid = false;
        QString file, species, other, unit;
        int n = 0;
        AppeldoornBounds bounds; // the constraints and start values of the fit
        std::optional<std::array<float, 4>> estimates; // nothing: the window gave no estimate
        std::array<QString, 4> se;
        int looDecimals = 0; // of the estimate of Loo (GinLengthDecimals)
        QString note; // why there is no estimate, or that the fit stopped at its cap
        PictureArea::Snapshot picture;
        ResultOrigin origin; // the file it was computed from
    } printed_;
    ResultSources* sources_ = nullptr;
};
