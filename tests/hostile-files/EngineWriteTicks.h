#pragma once
// The engine's writes into one file, each a step of its own: for tests that
// stop the engine at every write it makes into a data file, as a kill would
// (KilledSave.h ends the process at a chosen tick).
#include <QString>

#include <functional>

// Calls tick before every write of the engine into the file at path (not
// its journal or log), through whichever descriptor, in this process, from
// now on (the engine's Unix layer's system calls replaced).
void TickAtEveryWriteInto(const QString& path, std::function<void()> tick);
