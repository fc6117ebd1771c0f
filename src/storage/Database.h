#pragma once
// A data file opened for its readers, writers and editors: what lies beside
// the file is settled first (a save of several files killed half-way is
// finished, the building files of killed saves removed, a journal settled:
// InterruptedSaves.h, JournalSettle.h), and the file then opened as a
// SettledDatabase opens it, with its statements and transactions.
#include "storage/SettledDatabase.h"

#include <QString>

class Database : public SettledDatabase {
public:
    // What lies beside the file when it is opened: First, it is settled
    // (SettleInterruptedSaves, SettleJournalWaiting); Journal, the caller
    // has settled the saves, and the open settles the journal; Done, the
    // caller has just settled it, and the open only refuses what came beside
    // it since (but a live writer's journal, whose lock the engine waits
    // for). A save's own new file is Done whatever is asked.
    enum class Settling { First, Journal, Done };

    Database() = default;
    // verb: what a refusal says cannot be done with the file; empty: "read"
    // or "written", by the mode.
    explicit Database(const QString& path, Mode mode = Mode::ReadWrite, Settling settling = Settling::First,
                      const QString& verb = QString())
    {
        open(path, mode, settling, verb);
    }

    // Opens an existing database file once what lies beside it is settled
    // as settling asks; never creates one. Fails as SettledDatabase::open
    // fails, and on a file beside which lies a foreign journal
    // (ForeignJournalError, before anything is read or changed). A hot
    // journal that came beside the file between the settle and the engine's
    // first read is settled once more. A save's own building file is
    // written without syncs (WriteWithoutSyncs, EngineConnections.h). (The open of
    // SettledDatabase, which settles nothing, is not offered here.)
    void open(const QString& path, Mode mode = Mode::ReadWrite, Settling settling = Settling::First,
              const QString& verb = QString());

private:
    // Settles what lies beside the file at path as settling asks, and says
    // what is left there.
    static JournalBeside settle(const QString& path, Settling settling);
};
