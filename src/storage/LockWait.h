#pragma once
// Every wait of the program for a lock that another process holds (the
// engine's lock of a data file, the folder's replace lock) pauses through
// LockWait: as the engine pauses between its tries, and never beyond its
// patience. On the window thread, a wait that has lasted half a second shows
// what it waits for, with Cancel, through the view the window layer
// installs, and the windows repaint meanwhile; elsewhere it waits unseen.
// While the view shows, a message that only informs (a computation's "...
// completed") waits until the wait is over (InformingMessagesHeld): nothing
// modal holds the wait beyond its patience, nor the locks taken so far.
#include "core/MessageService.h"

#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class LockWaitView {
public:
    virtual ~LockWaitView() = default;
    // Called on the window thread at each pause while the wait lasts; lets
    // the windows repaint and the user answer. False once the user cancelled.
    virtual bool keepWaiting() = 0;
};
// Installed once by the window layer: makes the view of a wait, what being
// what it waits for ("another program to let go of the file F"); empty: none.
using LockWaitViewMaker = std::function<std::unique_ptr<LockWaitView>(const QString& what)>;
void InstallLockWaitView(LockWaitViewMaker make);

class LockWait {
public:
    LockWait(QString what, std::chrono::milliseconds patience);
    ~LockWait();
    LockWait(const LockWait&) = delete;
    LockWait& operator=(const LockWait&) = delete;
    // Waits once before the next try; false when the wait must end: its
    // patience is spent, or the user cancelled it.
    bool pause();
    bool cancelled() const { return cancelled_; }

private:
    QString what_;
    std::chrono::milliseconds patience_;
    std::chrono::steady_clock::time_point start_;
    int pauses_ = 0;
    bool cancelled_ = false;
    std::optional<InformingMessagesHeld> messagesHeld_;
    std::unique_ptr<LockWaitView> view_; // goes before the messages are let go
};

// For tests of two programs at work on one file: observer is called on the
// waiting thread as each wait begins (before its first pause), with what it
// waits for; empty: none.
void ObserveLockWaits(std::function<void(const QString& what)> observer);

// What a wait for the holder of the file at path waits for, naming the
// party in the way: with ours (another connection of this process has the
// file open, and holds the lock or keeps the engine from its change), "this
// program's own work on the file F to end"; else "another program to let go
// of the file F".
QString WaitForHolderOf(const QString& path, bool ours);
// The party in the way, as a wait or its refusal names it: "this program's
// own work" (ours) or "another program".
QString PartyInTheWay(bool ours);

// How long a wait shows nothing: half a second.
constexpr std::chrono::milliseconds kLockWaitUnseen{500};
