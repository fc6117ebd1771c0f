#pragma once
// The frame of the estimation of M from selection data, which is not
// available yet: opening it says so.
#include <QWidget>

#include <array>

class QPushButton;
class QTabWidget;

class frmMunro2 : public QWidget {
    Q_OBJECT
public:
    enum Command { kProceed = 0, kClose = 1 };
    explicit frmMunro2(QWidget* parent = nullptr);

    std::array<QPushButton*, 2> cmdMSelection{};
    QTabWidget* tabs = nullptr;
};
