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
    runWaiting(); // a check of an earlier press not yet done goes first
    check_ = std::move(check);
    pressed_ = to;
    to->installEventFilter(this);
    auto* button = qobject_cast<QAbstractButton*>(to);
    if (button && std::find(discarding_.begin(), discarding_.end(), button) == discarding_.end()) {
        // Released comes before clicked: the box is checked before the click is handled.
        connect(button, &QAbstractButton::released, this, &LeaveAfterPress::runWaiting, Qt::SingleShotConnection);
    }
    return true;
}

bool LeaveAfterPress::eventFilter(QObject* watched, QEvent* event)
{
    // Once the control has handled the release (or was hidden before it,
    // which it then never gets), whatever its click did not take is done.
    if (watched == pressed_ && (event->type() == QEvent::MouseButtonRelease || event->type() == QEvent::Hide))
        QTimer::singleShot(0, this, &LeaveAfterPress::runWaiting);
    return QObject::eventFilter(watched, event);
}

void LeaveAfterPress::runWaiting()
{
    if (!check_)
        return;
    const std::function<void()> check = std::move(check_);
    check_ = nullptr;
    stopWatching();
    check();
}

void LeaveAfterPress::drop()
{
    check_ = nullptr;
    stopWatching();
}

void LeaveAfterPress::stopWatching()
{
    if (pressed_) {
        pressed_->removeEventFilter(this);
        if (auto* button = qobject_cast<QAbstractButton*>(pressed_.data()))
            disconnect(button, &QAbstractButton::released, this, &LeaveAfterPress::runWaiting);
    }
    pressed_ = nullptr;
}
