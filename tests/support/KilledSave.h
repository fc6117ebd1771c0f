#pragma once
// Saves interrupted at a chosen moment, without timing: the save runs in a
// child process (fork), and the child ends at once (_exit, as a kill does:
// no destructor, no clean-up) at the n-th call of tick, which the test places
// at the steps of the write it wants to interrupt.
#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>

enum class ChildEnd { DiedAtTick, Finished, Crashed };

// Runs save(tick) in a child; the n-th call of tick (n from 1) ends it.
ChildEnd RunDyingAtTick(int n, const std::function<void(const std::function<void()>& tick)>& save);

// Calls tick before every call of the database engine (its Unix layer, in
// this process, from now on) that changes a file: a write, a cut, a removal
// and an open that may make a file; with only, just the writes into the
// file at only (by its device and inode, whatever its name or descriptor).
// A tick that ends the process stops the engine at that call, as a kill
// would. An empty tick stops the watch and gives the engine its calls back.
void TickAtEveryEngineFileChange(std::function<void()> tick, const QString& only = {});
// The same of the writes into any of the files at only (none: every change).
void TickAtEveryEngineFileChange(std::function<void()> tick, const QStringList& only);

// Whether name is a super-journal's as the engine names one beside the first
// database D of its transaction ("D-mjXXXXXX9XX", hexadecimal digits): the
// program's own hidden files end in six random letters, which may begin "mj".
bool IsSuperJournalName(const QString& name);

// What the folder holds a minute later: every hidden file of the program,
// and every super-journal of the engine's, older than the minute in which
// one that nobody holds (or that lists no journal) is still left alone.
void AgeHiddenFiles(const QString& folder);

// What a target holds after a killed save: its old content, the new, or
// anything else (damage).
enum class Held { Old, New, Other };

// One kind of save, killed at each of its steps in turn.
struct KilledSaveCase {
    const char* name = "";
    QStringList targets;                            // file names in the folder
    std::function<void(const QString& folder)> old; // puts the old files in place
    // The save; midWrite is a step of its own in the middle of writing a file.
    std::function<void(const QString& folder, const std::function<void()>& midWrite)> save;
    std::function<Held(const QString& file, const QByteArray& oldBytes)> held;
    // A read of a target as a window reads it (which settles a killed set).
    std::function<void(const QString& file)> read;
    // Calls onStep(name of the step) at every step of every save from now
    // on; with an empty function, stops.
    std::function<void(std::function<void(const QString& step)> onStep)> observeSteps;
    // Kills at every call of the engine that changes a file as well
    // (TickAtEveryEngineFileChange), not only at the steps.
    bool everyFileChange = false;
};

// For n = 1, 2, ... until a save goes through: puts the old files in a fresh
// folder under work, runs the save in a child killed at its n-th step,
// checks that every target is whole (old or new) at the kill, that after
// the next read the targets of a save of several files are all old or all
// new, and that the next save, a minute later, goes through (every target
// new) and leaves no building file (no ".tanvo-" name), no hot journal and
// no super-journal of the engine's; prints one line per kill.
void KillAtEveryStep(const KilledSaveCase& c, const QString& work);
