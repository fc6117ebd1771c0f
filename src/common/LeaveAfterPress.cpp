#include "common/LeaveAfterPress.h"

#include "core/MessageService.h"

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

void LeaveAfterPress::leave(QWidget& box, const QFocusEvent& event, std::function<bool()> check)
{
    if (event.reason() == Qt::MouseFocusReason && pressUnderWay())
        wait({true, &box, std::move(check)});
    else
        check();
}

bool LeaveAfterPress::afterPress(std::function<bool()> check)
{
    if (!pressUnderWay())
        return false;
    wait({false, nullptr, std::move(check)});
    return true;
}

bool LeaveAfterPress::pressUnderWay() const
{
    // The focus has already moved on when a box is told it lost it.
    QWidget* to = QApplication::focusWidget();
    QWidget* top = window_->window();
    return QGuiApplication::mouseButtons() != Qt::NoButton && to != nullptr && (to == top || top->isAncestorOf(to));
}

void LeaveAfterPress::wait(Waiting waiting)
{
    // A check of an earlier press not done yet (its release not yet handled
    // by the event loop) goes first, once this press is done too: nothing is
    // checked while a button is down.
    stopWatching();
    ++press_;
    waiting_.push_back(std::move(waiting));
    QWidget* to = QApplication::focusWidget();
    pressed_ = to;
    // The release may reach another control than the one given the focus
    // (the window's background hands the press on to its frame), or none
    // once the control is hidden: the first release anywhere ends the press.
    watching_ = true;
    qApp->installEventFilter(this);
    auto* button = qobject_cast<QAbstractButton*>(to);
    if (button && std::find(discarding_.begin(), discarding_.end(), button) == discarding_.end()) {
        // Released comes before clicked: the box is checked before the click is handled.
        connect(button, &QAbstractButton::released, this, &LeaveAfterPress::checkBeforeClick);
    }
}

bool LeaveAfterPress::eventFilter(QObject* watched, QEvent* event)
{
    // Once the release has been handled, whatever its click did not take is
    // done. A later press before then takes the checks over.
    if (watching_ && event->type() == QEvent::MouseButtonRelease) {
        watching_ = false;
        qApp->removeEventFilter(this);
        QTimer::singleShot(0, this, [this, press = press_] {
            if (press == press_)
                runWaiting();
        });
    }
    return QObject::eventFilter(watched, event);
}

void LeaveAfterPress::checkBeforeClick()
{
    // A button says it is released also when the pointer is dragged off it
    // with the mouse button still down: the press is not done yet.
    if (QGuiApplication::mouseButtons() & Qt::LeftButton)
        return;
    const QPointer<QAbstractButton> button = qobject_cast<QAbstractButton*>(pressed_.data());
    const bool refused = runWaiting();
    // The click that follows is held back when a check refused its box with
    // a message (read once; the click would act on what was refused, or
    // refuse it again), and when the button can no longer be clicked.
    if (button && (refused || !button->isEnabled() || !button->isVisible()) && !button->signalsBlocked()) {
        button->blockSignals(true);
        QTimer::singleShot(0, button, [button] { button->blockSignals(false); });
    }
}

bool LeaveAfterPress::runWaiting()
{
    stopWatching();
    const std::vector<Waiting> waiting = std::move(waiting_);
    waiting_.clear();
    bool refused = false;
    for (const Waiting& w : waiting) {
        // The focus came back to the box (a press on the window's frame or
        // background gives it back): the box was not left.
        if (w.forBox && (!w.box || w.box->hasFocus()))
            continue;
        bool told = false;
        const MessageTap tap([&told](const MessageRecord&) { told = true; });
        // A check that fails silently (a box still empty) or says something
        // while passing (a note that it stored the box) leaves the click be.
        if (!w.check() && told)
            refused = true;
    }
    return refused;
}

void LeaveAfterPress::drop()
{
    waiting_.clear();
    stopWatching();
}

void LeaveAfterPress::stopWatching()
{
    if (watching_) {
        watching_ = false;
        qApp->removeEventFilter(this);
    }
    if (auto* button = qobject_cast<QAbstractButton*>(pressed_.data()))
        disconnect(button, &QAbstractButton::released, this, &LeaveAfterPress::checkBeforeClick);
    pressed_ = nullptr;
}
