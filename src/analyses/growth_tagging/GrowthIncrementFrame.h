#pragma once
// The frame shared by the Gulland and Holt, Munro and Fabens windows: the
// file header, three tabs (a point-picking graph, the other graph and the
// regression page), the fixed-Loo option and the read-out of the point under
// the pointer. Each window works on its own copy of the file's records, so an
// exclusion made here stays here; every change recomputes at once. Once the
// file changes on disk the window says so and Print refuses.
#include "analyses/growth_tagging/GrowthIncrements.h"
#include "analyses/growth_tagging/GrowthPlots.h"
#include "analyses/growth_tagging/GullandHolt.h"
#include "analyses/growth_tagging/frmOutGulland.h"
#include "common/ResultSources.h"

#include <QImage>
#include <QWidget>

#include <array>
#include <optional>
#include <vector>

class PictureArea;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;

class GrowthIncrementFrame : public QWidget {
    Q_OBJECT
public:
    enum class Method { Gulland, Munro, Fabens };
    enum Role { kCompute, kClose, kOpen, kPrint };

    // Loads the active file when it is a growth-increment file.
    GrowthIncrementFrame(Method method, QWidget* parent = nullptr);

    // Reads the file; on success copies header and records and computes.
    void Initialize(const QString& path);
    // The computation routine: recomputes both graphs, boxes and regression page.
    void Recompute();
    // The button of the window's own index (the order differs by window).
    void cmdClick(int index);
    QPushButton* button(Role role) const { return buttons_[role]; }

    const GinData& data() const { return data_; }
    bool loaded() const { return loaded_; }
    int PointUnderCursor() const { return pointUnderCursor_; }
    // The point-picking picture and its tab.
    PictureArea* pickPicture() const;
    int pickTab() const;
    float pointX(int record) const { return points_.picker.x(record); }
    float pointY(int record) const { return points_.picker.y(record); }

    QTabWidget* vaTabPro1 = nullptr;
    std::array<QLineEdit*, 8> txt{};
    std::array<QLineEdit*, 15> txtRegression{};
    std::array<QPushButton*, 4> cmd{};
    std::array<PictureArea*, 2> pic{};
    QCheckBox* chkFixed = nullptr;
    QLabel* lblSeasonality = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void build();
    void onFixedToggled();
    void onComputeFixed();
    void onPick(float x, float y);
    void onMove(float x, float y);
    void onOtherPicture();
    void openFile();
    void printReport();
    void computeGulland();
    void computeMunro();
    void computeFabens();
    bool checkAndDeselect();
    void drawGullandEquivalent(float fixedLoo);
    // The regression page of the Gulland and Holt result; empty when it was refused.
    void showRegression(const GullandResult& g);
    void clearRegression();
    // Keeps what Print reports of this computation: its estimate (nothing when
    // there is none), the note that goes with it and the printed picture.
    void remember(std::optional<float> loo, std::optional<float> k, const QString& note = QString());
    // A computation that ends without an estimate: no Loo and K shown or
    // printed, the relative-age graph reduced to its axes, and the reason in
    // the report; showNoEstimate also shows it as the message.
    void dropEstimate(const QString& reason);
    void showNoEstimate(const QString& reason, const QString& title);
    // The records' points on the point-picking graph, without a line: what
    // a computation that stops before its estimate leaves to click on.
    void drawPointsOnly();

    Method method_;
    GinData data_;
    bool loaded_ = false;
    // The points of the records on the point-picking graph as last drawn
    // (none until a graph of the loaded file is drawn).
    GullandPoints points_;
    int pointUnderCursor_ = 0;
    std::array<QPushButton*, 4> buttons_{};

    // The last computation, which Print reports with its file.
    bool printable_ = false;
    GullandReportValues printed_;
    QImage printedPicture_;
    ResultOrigin printedOrigin_; // the file printed_ was computed from
    ResultSources* sources_ = nullptr;
};
