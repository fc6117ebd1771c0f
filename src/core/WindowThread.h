#pragma once
// Which thread the windows live on.

// True on the thread of the windows (or where there is no application): only
// there may the user be asked, and the windows told of a write.
bool OnWindowThread();
