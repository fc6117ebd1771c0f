#pragma once
// An input box left by a mouse press on another control of the same window
// is checked once that press is done, so that the press does what its
// control says first.
//
// A box's check may compute, start a worker or refuse with a message. Done
// while the mouse button is still down, on the way of the focus to the
// pressed control, it takes the press from that control: a message box opened
// then takes the release (the button's click is lost; a slider's track
// repeats its step until the message is closed), and a computation started
// then hides and shows again the Cancel button being clicked, which loses
// the release with it.
//
// So the check waits: for a button, until it is released (before its click
// is handled, which a button the check disabled does not get; a button whose
// click gives up what the boxes hold, as Cancel and Close do, forgets the
// check instead); for any other control (a slider, a picture, another box),
// until the release has been handled. A box left any other way (Tab, Enter)
// is checked at once.
#include <QObject>
#include <QPointer>

#include <functional>
#include <vector>

class QAbstractButton;
class QFocusEvent;
class QWidget;

class LeaveAfterPress : public QObject {
    Q_OBJECT
public:
    // For the boxes and controls inside window (a child of it).
    explicit LeaveAfterPress(QWidget* window);

    // A button whose click gives up what the boxes hold: a check waiting for
    // its press is forgotten when it is clicked (and done if it is not).
    void discardOnClick(QAbstractButton* button);

    // In a box's FocusOut: true when the focus went to another control of
    // the window on a mouse press; check then runs once the press is done.
    // False (check not kept) for every other way of leaving: the caller
    // checks the box at once.
    bool deferred(const QFocusEvent& event, std::function<void()> check);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // A button released: the check, before its click.
    void checkBeforeClick();
    // Runs the checks waiting, if any, now.
    void runWaiting();
    void drop();
    void stopWatching();

    QWidget* window_;
    std::vector<const QAbstractButton*> discarding_;
    QPointer<QWidget> pressed_;
    int press_ = 0; // counts the presses that deferred a check
    // The checks waiting for the press on pressed_, in the order the boxes were left.
    std::vector<std::function<void()>> checks_;
};
