#pragma once
// The steps of every save, for tests of saves interrupted at a chosen
// moment: observer is called at each step (a building file begun beside its
// target, a new file complete there, the record of a set written, a write
// transaction about to commit, a target replaced, a record removed, and the moment a replace of a file in
// write-ahead-log mode lets the engine's lock go to take the file out of
// that mode), on the saving thread; empty: none.
#include <QString>

#include <functional>

enum class SaveStep { Begun, Built, Recorded, Committing, Replaced, Settled, LeavingLog };
void ObserveSaveSteps(std::function<void(SaveStep step, const QString& target)> observer);

// Called by the saves at each step.
void NoteSaveStep(SaveStep step, const QString& target);
