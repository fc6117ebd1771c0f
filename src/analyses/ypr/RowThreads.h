#pragma once
// The rows of a grid of independent cells shared out among threads once the
// grid is large enough to pay for them. Every row is filled exactly as in a
// plain loop, so the values do not depend on the number of threads.
#include <cstddef>
#include <functional>

// Calls fillRows(first, last) over contiguous ranges covering rows
// 0..rows-1; `work` counts the element evaluations in all (a knife-edge cell
// is one, a selection cell one per class). Each thread is given its own copy
// of fillRows: nothing a worker reads for every cell lies on the calling
// thread's stack, whose lines that thread writes while it fills rows of its
// own. A worker whose thread cannot start leaves its rows to the calling
// thread. Returns when every row is filled.
void FillRowsOnThreads(std::size_t rows, double work, const std::function<void(std::size_t, std::size_t)>& fillRows);
