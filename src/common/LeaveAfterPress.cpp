#include "common/LeaveAfterPress.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFocusEvent>
#include <QTimer>
#include <QWidget>

#include <algorithm>

LeaveAfterPress::LeaveAfterPress(QWidget* window) : QObject(window), window_(window) {}

void LeaveAfterPress::discardOnClick(QAbstractButton* button)
{
    discarding_.push_back(button);
    // After the window's own handler of the click, which connected first.
    connect(button, &QAbstractButton::clicked, this, [this, button] {
        if (pressed_ == button)
            drop();
    });
}

bool LeaveAfterPress::deferred(const QFocusEvent& event, std::function<void()> check)
{
    if (event.reason() != Qt::MouseFocusReason || QGuiApplication::mouseButtons() == Qt::NoButton)
        return false;
    // The focus has already moved on when the box is told it lost it.
    QWidget* to = QApplication::focusWidget();
    if (!to || !window_->isAncestorOf(to))
        return false;
    // A check of an earlier press not done yet (its release not yet handled
    // by the event loop) goes first, once this press is done too: nothing is
    // checked while a button is down.
    stopWatching();
    ++press_;
    checks_.push_back(std::move(check));
    pressed_ = to;
    to->installEventFilter(this);
    auto* button = qobject_cast<QAbstractButton*>(to);
    if (button && std::find(discarding_.begin(), discarding_.end(), button) == discarding_.end()) {
        // Released comes before clicked: the box is checked before the click is handled.
        connect(button, &QAbstractButton::released, this, &LeaveAfterPress::checkBeforeClick, Qt::SingleShotConnection);
    }
    return true;
}

bool LeaveAfterPress::eventFilter(QObject* watched, QEvent* event)
{
    // Once the control has handled the release (or was hidden before it,
    // which it then never gets), whatever its click did not take is done.
    // A later press before then takes the checks over.
    if (watched == pressed_ && (event->type() == QEvent::MouseButtonRelease || event->type() == QEvent::Hide))
        QTimer::singleShot(0, this, [this, press = press_] {
            if (press == press_)
                runWaiting();
        });
    return QObject::eventFilter(watched, event);
}

void LeaveAfterPress::checkBeforeClick()
{
    const QPointer<QAbstractButton> button = qobject_cast<QAbstractButton*>(pressed_.data());
    runWaiting();
    // A button that the check disabled (it started a computation that the
    // button waits for) does not act: its click, which follows, is held back.
    if (button && !button->isEnabled()) {
        button->blockSignals(true);
        QTimer::singleShot(0, button, [button] { button->blockSignals(false); });
    }
}

void LeaveAfterPress::runWaiting()
{
    stopWatching();
    const std::vector<std::function<void()>> checks = std::move(checks_);
    checks_.clear();
    for (const std::function<void()>& check : checks)
        check();
}

void LeaveAfterPress::drop()
{
    checks_.clear();
    stopWatching();
}

void LeaveAfterPress::stopWatching()
{
    if (pressed_) {
        pressed_->removeEventFilter(this);
        if (auto* button = qobject_cast<QAbstractButton*>(pressed_.data()))
            disconnect(button, &QAbstractButton::released, this, &LeaveAfterPress::checkBeforeClick);
    }
    pressed_ = nullptr;
}
