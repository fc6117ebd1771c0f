#pragma once
// A window that runs one growth fit at a time off the user-interface thread
// (through StartBackgroundFit, keeping the watcher in watcher_ until the
// outcome is applied). The fit ends before the window closes or goes.
#include <QWidget>

class QFutureWatcherBase;

class BackgroundFitWindow : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;
    ~BackgroundFitWindow() override;

    bool IsComputing() const { return watcher_ != nullptr; }
    // Lets events run until the running fit's outcome has been applied.
    void WaitForComputation();

protected:
    void closeEvent(QCloseEvent* event) override;

    QFutureWatcherBase* watcher_ = nullptr;
};
