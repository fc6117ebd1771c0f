#pragma once
// A window that runs one growth computation at a time off the user-interface
// thread (through StartBackgroundFit, keeping the watcher in watcher_ until
// the outcome is applied). A computation that watches cancel_ stops when the
// window cancels it; the window discards its outcome. The computation is
// stopped (where it can be) and waited for before the window closes or goes.
#include <QWidget>

#include <atomic>
#include <memory>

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
    // A fresh flag for the computation about to start.
    std::shared_ptr<std::atomic<bool>> NewCancelFlag();
    // Asks the running computation to stop; its outcome still reaches the
    // window, which sees the flag set and discards it.
    void CancelComputation();

    QFutureWatcherBase* watcher_ = nullptr;
    std::shared_ptr<std::atomic<bool>> cancel_;
};
