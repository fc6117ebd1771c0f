#pragma once
// The start window: logo, notice and version for three seconds, then the main window.
#include <QPointer>
#include <QWidget>

class QLabel;
class QTimer;
#include "shell/frmMain.h"

class frmSplash : public QWidget {
    Q_OBJECT
public:
    explicit frmSplash(QWidget* parent = nullptr);

    QLabel* lblNotice;
    QLabel* lblVersion;
    QTimer* Timer1;

    // The main window it opened, once the timer has fired.
    frmMain* mainWindow() const { return main_; }

public slots:
    // First tick: load and show the main window, then close the start window.
    void Timer1_Timer();

private:
    QPointer<frmMain> main_;
};
