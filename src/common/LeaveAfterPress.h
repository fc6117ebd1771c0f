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
// then may disable, hide or move the button being clicked, which loses the
// release with it.
//
// So the check waits: for a button, until it is released (before its click
// is handled; a button whose click gives up what the boxes hold, as Cancel
// and Close do, forgets the check instead); for any other control (a
// slider, a picture, another box, the window's frame or background), until
// the release has been handled. A box left any other way (Tab, Enter) is
// checked at once.
//
// A check that refuses its box with a message holds the click back: the
// user reads the message once, after the release, and clicks again once the
// box is right; the click does not act on what was refused, nor refuse it a
// second time. A button the check disabled or hid does not act either.
// A box that has the focus again once the press is done (a press on the
// window's frame or background gives it back) was not left, and is not
// checked.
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
    // For the boxes inside window (a child of it); a press anywhere in the
    // window's top-level window (its workspace frame, the main window's
    // other windows) counts.
    explicit LeaveAfterPress(QWidget* window);

    // A button whose click gives up what the boxes hold: a check waiting for
    // its press is forgotten when it is clicked (and done if it is not).
    void discardOnClick(QAbstractButton* button);

    // In the box's FocusOut: runs check now, or, when the focus went to
    // another control on a mouse press, once that press is done. check
    // returns false when it refused the box (silently or with a message).
    void leave(QWidget& box, const QFocusEvent& event, std::function<bool()> check);
    // For a check a box's leaving has already come to (a grid cell's editor
    // that refused its value as it lost the focus): kept for when the mouse
    // press under way on a control of the window is done (true), or not kept
    // (false) when no such press is under way.
    bool afterPress(std::function<bool()> check);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Waiting {
        bool forBox = false; // the check of a box left (else of a leaving done already)
        QPointer<QWidget> box;
        std::function<bool()> check;
    };
    // Whether a mouse press has just given the focus to a control of the window.
    bool pressUnderWay() const;
    // Keeps the check until the press is done.
    void wait(Waiting waiting);
    // A button released: the checks, before its click.
    void checkBeforeClick();
    // Runs the checks waiting, if any, now; true when one refused its box with a message.
    bool runWaiting();
    void drop();
    void stopWatching();

    QWidget* window_;
    std::vector<const QAbstractButton*> discarding_;
    QPointer<QWidget> pressed_; // the control the press gave the focus to
    bool watching_ = false;     // a release is waited for
    int press_ = 0;             // counts the presses that deferred a check
    // The checks waiting for the press under way, in the order the boxes were left.
    std::vector<Waiting> waiting_;
};
