#pragma once
// Where a dialog or tool window opens: centred on the window that opened it,
// and whole on that window's screen, as desktop programs place them. A window
// shown without a place of its own would open wherever the window system
// puts it (the screen's top-left corner under many window managers).
class QRect;
class QWidget;

// The rectangle moved (not resized) the least that puts it inside the area,
// as far as it fits: its top-left corner stays inside in any case.
QRect MovedInside(QRect rect, const QRect& area);

// What a window larger than the screen's available area does.
enum class ScreenFit {
    KeepSize, // keeps its size (its drawing may be made for it), its top-left corner on the screen
    Shrink,   // shrinks to the area, down to the size that still shows its controls
};

// Moves a top-level window so that it is centred on the opener (its visible
// rectangle on the screen; an MDI child counts as itself, not the main
// window) and lies inside the available area of the opener's screen, title
// bar and borders included; then shows it and brings it to the front. A
// window the user has already seen keeps its place while it lies whole on
// the screen, and is moved back onto it as little as needed when it does not.
void ShowCentredOn(QWidget& window, const QWidget& opener, ScreenFit fit = ScreenFit::KeepSize);

// A window whose controls came to need more room (a line of notice shown):
// its frame (the workspace frame of a window in the main window, else the
// window itself) grows to the size that shows them all, where it is smaller,
// and moves back inside what can be seen of its workspace, or of its screen,
// where the growth took it past the edge. A maximised or minimised frame is
// left as it is, and so is a widget that is neither a window nor a workspace
// frame's.
void GrowToShowControls(QWidget& window);
