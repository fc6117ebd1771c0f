#pragma once
// Loading a probabilities-of-capture file into the selection-ogive surface
// window: the file's read, its classes as the window's grid shows them
// (lengths with two decimals, or as many as tell the classes apart;
// probabilities with five), the check of their
// steps on the stored lengths and the retention lengths derived from those
// lengths and the probabilities as shown. It touches no shared data and no
// widget, so it runs on a worker thread as well as on the window's; the
// window then commits the read (CommitPRB) and takes the grid's rows whole.
#include "analyses/ypr/YRSurfaces.h"
#include "common/SpreadGridModel.h"
#include "datafiles/DataReaders.h"
#include "storage/FileStamp.h"

#include <QFont>

#include <atomic>
#include <functional>
#include <optional>
#include <type_traits>

struct SelectionFileLoad {
    FileStamp stamp;     // the file's once settled, before the read (StampForRead)
    PRBFileRead read;    // Stopped when the load was cancelled
    SpreadGridRows grid; // rows 1..n: column 1 the length, column 2 the probability, as shown
    int lengthDecimals = 2; // of the lengths shown (MidlengthDecimals of the first step and lengths)
    // The stored lengths of the first two classes, from which the formulas
    // take the classes (the grid shows them with two decimals).
    float firstLength = 0.0f, secondLength = 0.0f;
    bool classesRise = false; // LengthsRiseByOneStep of the stored lengths
    RetentionLengths retention;
};
// The window takes the load out of its worker's result by a move: one that
// could throw would be a copy, a million texts copied on the window's thread.
static_assert(std::is_nothrow_move_constructible_v<SelectionFileLoad>);

// Parts of the load done, 0 to kSelectionLoadSteps, for a progress bar.
inline constexpr int kSelectionLoadSteps = 1000;
using SelectionLoadProgress = std::function<void(int step)>;

// progress (optional) is called now and then with a growing step; a cancel
// flag (optional) that turns true stops the load at its next check, and the
// outcome is then Stopped with nothing else filled. With the font of the grid
// that will show the classes, the load measures how wide their texts are in
// it (SpreadGridRows::MeasureWidths), so that the grid's thread does not
// pass over them to fit its columns.
SelectionFileLoad LoadSelectionFile(const QString& path, const SelectionLoadProgress& progress = {},
                                    const std::atomic<bool>* cancel = nullptr,
                                    const std::optional<QFont>& gridFont = std::nullopt);
