#pragma once
// The frame shared by the Gulland and Holt, Munro and Fabens windows: the
// file header, three tabs (a point-picking graph, the other graph and the
// regression page), the fixed-Loo option and the read-out of the point under
// the pointer. Each window works on its own copy of the file's records, so an
// exclusion made here stays here; every change recomputes at once.
#include "analyses/growth_tagging/GrowthIncrements.h"
#include "analyses/growth_tagging/GullandHolt.h"

#include <QImage>
#include <QWidget>

#include <array>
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
    float pointX(int record) const { return px_[static_cast<std::size_t>(record - 1)]; }
    float pointY(int record) const { return py_[static_cast<std::size_t>(record - 1)]; }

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
    GullandResult drawGullandEquivalent(float fixedLoo, bool fabens);
    void showRegression(const SingleArray& stats, bool fixed);
    void clearPoints();
    void remember(float loo, float k);

    Method method_;
    GinData data_;
    bool loaded_ = false;
    std::vector<float> px_, py_;
    int pointUnderCursor_ = 0;
    std::array<QPushButton*, 4> buttons_{};

    // The last computation, which Print reports with its file.
    struct Printed {
        bool valid = false;
        QString file, species, other, unit;
        int n = 0;
        float loo = 0, k = 0;
        QImage picture;
    } printed_;
};
