#pragma once
// The window the user sees while the window thread waits for a lock that
// another program holds (storage/LockWait.h): what it waits for, and
// Cancel. It shows once the wait has lasted half a second, keeps the other
// windows from the user's input while it shows, and lets them repaint.
class QString;

// Installs it as the view of every wait (once, at the program's start).
void InstallLockWaitDialog();
