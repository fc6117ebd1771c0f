#include "WindowWaits.h"

#include <QAbstractNativeEventFilter>
#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QPoint>
#include <QTest>
#include <QWidget>
#include <QWindow>

#include <xcb/xcb.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {
// How often ActivateWindow asks again while the window is not active.
constexpr int kAskAgainMs = 1000;

xcb_connection_t* X11Connection()
{
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

xcb_window_t RootWindow(xcb_connection_t* c)
{
    return xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
}

// A window of ours, never shown, whose resizes go through the window
// manager: a window manager redirects the configure requests of every window
// on the root window, and answers them one after another in the order they
// came. Its answer to a resize of this window comes after its answers to
// every request the program made before: a round trip through the window
// manager.
class WindowManagerEcho : public QAbstractNativeEventFilter {
public:
    explicit WindowManagerEcho(xcb_connection_t* c) : c_(c), window_(xcb_generate_id(c))
    {
        const std::uint32_t events = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
        xcb_create_window(c_, XCB_COPY_FROM_PARENT, window_, RootWindow(c_), -10, -10, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &events);
        xcb_flush(c_);
        QCoreApplication::instance()->installNativeEventFilter(this);
    }

    // Asks for a resize and waits for its answer.
    bool roundTrip()
    {
        // A width of its own for each trip, so that an answer to an earlier
        // one is not taken for this one's.
        width_ = width_ % 200 + 1;
        const std::uint32_t width = width_;
        xcb_configure_window(c_, window_, XCB_CONFIG_WINDOW_WIDTH, &width);
        xcb_flush(c_);
        return QTest::qWaitFor([&] { return answered_ == width; }, kWaitGuardMs);
    }

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override
    {
        if (type != "xcb_generic_event_t")
            return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        if ((event->response_type & 0x7f) != XCB_CONFIGURE_NOTIFY)
            return false;
        const auto* notify = reinterpret_cast<const xcb_configure_notify_event_t*>(event);
        if (notify->window != window_)
            return false;
        answered_ = notify->width;
        return true;
    }

private:
    xcb_connection_t* c_;
    xcb_window_t window_;
    std::uint32_t width_ = 1;
    std::uint32_t answered_ = 1;
};

xcb_atom_t Atom(xcb_connection_t* c, const char* name)
{
    xcb_intern_atom_reply_t* reply =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr);
    const xcb_atom_t atom = reply ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
    std::free(reply);
    return atom;
}

// Whether the window (the widget's top-level window) is the one with the
// keyboard focus. QWindow::isActive, and so QTest::qWaitForWindowActive, also
// holds while a window of its own (a help window) has the focus.
bool IsActive(const QWidget* window)
{
    const QWindow* handle = window->window()->windowHandle();
    return handle && QGuiApplication::focusWindow() == handle;
}

// Delivers what the window system reported, and what handling it posted.
void DeliverEvents()
{
    for (int i = 0; i < 2; ++i) {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents();
    }
}
} // namespace

bool WaitExposed(QWidget* window)
{
    return window && QTest::qWaitForWindowExposed(window, kWaitGuardMs);
}

bool WaitActive(QWidget* window)
{
    return window && QTest::qWaitFor([window] { return IsActive(window); }, kWaitGuardMs);
}

bool ActivateWindow(QWidget* window)
{
    if (!window)
        return false;
    QWidget* target = window->window();
    const QDeadlineTimer guard(kWaitGuardMs);
    for (;;) {
        target->raise();
        target->activateWindow();
        // Active once the window manager has answered, and still active once
        // it has answered whatever the activation led to.
        if (WindowManagerCaughtUp() && QTest::qWaitFor([target] { return IsActive(target); }, kAskAgainMs) &&
            WindowManagerCaughtUp() && IsActive(target))
            return true;
        if (guard.hasExpired())
            return false;
    }
}

bool WindowManagerCaughtUp()
{
    if (xcb_connection_t* c = X11Connection()) {
        static WindowManagerEcho* echo = new WindowManagerEcho(c); // lives as long as the connection
        if (!echo->roundTrip())
            return false;
    }
    DeliverEvents();
    return true;
}

bool Framed(QWidget* window)
{
    if (!WaitExposed(window) || !WindowManagerCaughtUp())
        return false;
    // Without a window manager nothing frames a window.
    return !X11Connection() ||
           QTest::qWaitFor([window] { return window->frameGeometry() != window->geometry(); }, kWaitGuardMs);
}

bool DragTo(QWidget& window, const QPoint& frameTopLeft)
{
    xcb_connection_t* c = X11Connection();
    if (!c)
        return false;
    // _NET_MOVERESIZE_WINDOW, as a pager sends it for the user: the
    // position is the frame's (north-west gravity), x and y given.
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = static_cast<xcb_window_t>(window.window()->winId());
    message.type = Atom(c, "_NET_MOVERESIZE_WINDOW");
    constexpr std::uint32_t kNorthWest = XCB_GRAVITY_NORTH_WEST, kX = 1u << 8, kY = 1u << 9, kFromUser = 2u << 12;
    message.data.data32[0] = kNorthWest | kX | kY | kFromUser;
    message.data.data32[1] = static_cast<std::uint32_t>(frameTopLeft.x());
    message.data.data32[2] = static_cast<std::uint32_t>(frameTopLeft.y());
    xcb_send_event(c, 0, RootWindow(c), XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&message));
    xcb_flush(c);
    return true;
}
