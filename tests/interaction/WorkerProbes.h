#pragma once
// What the window tests of long computations check while the computation is
// held at its latch (see HeldLongTasks): the window answers a tab click, keys
// and a resize, its bar is there and shows the computation's reports, and
// Cancel stops the work.
#include "HeldLongTasks.h"

#include <functional>

class QAbstractButton;
class QProgressBar;
class QTabWidget;
class QWidget;

// With the computation started and held by `held`: the shown, active
// `window` answers a click on tab `tab` of `tabs`, a key that moves along the
// tabs and a resize; the bar is shown and, the computation let on from report
// to report, shows its progress; the work is still under way after all that
// (fatal failures: wrap in ASSERT_NO_FATAL_FAILURE). barShowsReports false,
// for a bar fed by no report that passes the latch: the bar is only looked for.
void ExpectAnsweredWhileHeld(HeldLongTasks& held, QWidget* window, QTabWidget* tabs, int tab,
                             const std::function<bool()>& working, const QProgressBar* bar,
                             bool barShowsReports = true);
// Cancel clicked while the work is held: the work stops (fatal otherwise).
void ExpectCancelStops(QAbstractButton* cancel, const std::function<bool()>& working);
