#pragma once
// Writing a data file all or nothing. The new content is built beside the
// target as a building file (HiddenFiles.h: a hidden name of its own, locked
// while it is built), from the empty template of its type, filled by the
// caller inside one transaction, and only once it is complete does it go
// into the target:
//   - an existing data file (a sound database) gets it as any program of the
//     database engine writes a file: in one write transaction of the engine
//     in the file itself (InPlaceWrite.h), its tables emptied and filled
//     from the new file, or, where it holds another type or an older layout,
//     replaced by the template's (ContentReplace.h). The file keeps its
//     identity; another program's open connection to it stays valid and
//     reads the new content at its next read; the engine's lock puts another
//     program's commit wholly before or after the save, and its journal
//     makes a killed save leave the old content whole;
//   - a name no file has gets the new file under it, never replacing a file
//     that came there meanwhile: that one is a file at the name, asked about
//     as one found there at the start (or refused where nobody can be asked);
//   - a file that holds no database (or one the engine cannot read) is
//     replaced by the new file, renamed over it in one step, only while the
//     engine, under its lock, finds no data file there (a read that failed
//     as another program was opening or making the file is no proof: a data
//     file found then is written in place).
// Whatever fails on the way (template missing, folder or file
// write-protected, disk full, a value the file refuses), the target stays
// exactly as it was, no building file is left behind, and the reason says
// what the user can act on, naming the file, its folder and the cause ("The
// file F cannot be written: the disk that holds the folder D is full.";
// WriteFailureReason). Building files that a killed save left behind are
// removed by the next save or read of the same file. A path that is a
// symbolic link saves into the file it points to; a name that leads round a
// circle of links, or a link to where no file is, is refused at once, before
// anything is asked or written (TargetOfWrite, FilePaths.h).
//
// Every write into a data file goes through one of the routines below. Each
// asks the windows that hold the file before it writes and has them read it
// again once it is written (WriteHooks.h); when the user keeps an editor's
// unsaved changes, nothing is written and the reason is DeclinedWriteReason().
// All but ChangeFileInPlace put new content in place of an existing file, and
// ask "The file ... already exists. Do you want to replace it?" first unless
// the user agreed already (ReplaceConsent.h) or the writer is the editor of
// that file; a file that another editor shows is asked about naming that
// editor instead, whoever agreed before (WriteHooks.h). On No nothing is
// written and the reason is KeptExistingFileReason().
// A journal that an interrupted write left beside the target is rolled back
// into the file it belongs to first (JournalSettle.h), or the save is
// refused naming it. A file that another program is writing is waited for
// as the engine waits, holding nothing, and beyond that refused, saying so
// ("... while another program is writing it"; a wait the user cancelled, or
// this program's own work on the file, is named as such), nothing written.
// A write that rests on what a window read of the file (ReadBasis.h: an
// editor's save, a tool writing over its source, the sample weights) is
// checked against that read under the engine's write lock, inside the
// transaction that writes it. A file changed since is refused, or asked
// about once the lock is let go; No writes nothing, the reason being
// KeptExistingFileReason(). A write of results computed from other files
// (WritesRestOnSources) checks those files at the same place, and is
// refused once one has changed.
#include <QString>

#include <functional>
#include <utility>
#include <vector>

class Database;

// Builds path from the template of fileType; write fills the fresh copy at
// buildingPath (it may open it as it likes) and returns false with its reason
// when it cannot. False, with the reason in error, when the file could not be
// written; an exception from write leaves no copy behind and passes on.
using TemplateFileWriter = std::function<bool(const QString& buildingPath, QString* error)>;
bool SaveFileFromTemplate(const QString& path, const QString& fileType, const TemplateFileWriter& write,
                          QString* error = nullptr);

// The same where write fills the fresh copy through one open database inside
// one transaction and may throw DatabaseError.
// ("LAA", "CAA", ...).
bool WriteFileFromTemplate(const QString& path, const QString& fileType, const std::function<void(Database&)>& write,
                           QString* error = nullptr);
// The writer of the above: write inside one transaction of the fresh copy.
TemplateFileWriter WriterInOneTransaction(std::function<void(Database&)> write);

// One file of a save of several files that belong together (the three
// probability files of the gillnet selection, the simulated catches and
// population).
struct TemplateFilePart {
    TemplateFilePart(QString path_, QString fileType_, TemplateFileWriter write_)
        : path(std::move(path_)), fileType(std::move(fileType_)), write(std::move(write_))
    {
    }
    QString path;
    QString fileType;
    TemplateFileWriter write;
    // After the save: whether the file was written, else why not (a reason
    // for which IsDeclinedWrite holds when the user kept the file).
    bool written = false;
    QString error;
};
// What a save of several files does when the user keeps one of them (No to
// the replace question, or an editor's unsaved changes kept): write none of
// them, or the others.
enum class WhenOneIsKept { WriteNone, WriteOthers };
// Saves several files as one (SetSave.h): every file is asked about first
// (as a save of one file is, each in turn; two names that lead to one file
// refuse the save first, naming both), then every new file is built
// beside its target, and only once all are complete are they put in place,
// each as a save of one file puts it, the engine's write locks of the
// existing ones taken all or none. After a kill every target holds its old
// content or every one its new content: a record of the set is left beside
// each target once nothing can refuse the set any more, before any is
// written, and the next save or read of any of them
// finishes the set as this save would have (InterruptedSaves.h: asking the
// editors that hold unsaved changes of a target, settling or refusing on a
// target's journal, and having the windows that hold a target read it
// again), or, when the records are not all there, removes the new files. A
// refused set leaves nothing beside its targets. The records name the files
// of their own folder only: of files in several folders, each folder's are
// all old or all new. Records are found by listing the folder: a save of
// several files into a folder that may not be listed is refused before
// anything is written. A failure of any file writes none of them, but for a
// disk that fails once the record is written (the rest is then finished by
// the next read, and the reason says so). False, with the reason of the
// first failure in error, when a file could not be written; each part says
// what became of its file. (Their steps are observed through SaveSteps.h.)
bool SaveFilesFromTemplate(std::vector<TemplateFilePart>& parts, WhenOneIsKept whenKept, QString* error = nullptr);

// Puts a file that is no data file (an export: a bitmap, a PDF file, a
// table) in place of path all or nothing: fill writes the whole new file at
// buildingPath (beside the target, under a building name) and returns false
// with its reason when it cannot (an empty reason: the writer knows none,
// and the disk is asked, BuiltBeside::shortWriteReason); only a complete
// file replaces the target.
// It asks nobody: the export routine (WriteExportFile) asks the user first.
using WholeFileWriter = TemplateFileWriter;
bool ReplaceFileWhole(const QString& path, const WholeFileWriter& fill, QString* error = nullptr);

// Changes an existing file in place, all or nothing, as any program of the
// database engine changes it: one write transaction of the engine in the
// file itself (its journal makes it all or nothing against a kill, its lock
// puts another program's commit wholly before or wholly after it; a writer
// at work is waited for as the engine waits, with the window of the wait on
// the window thread). What a killed write left beside the file is settled
// first (JournalSettle.h). change runs inside the transaction and may throw
// DatabaseError. False, with the reason in the same words as the saves from
// the template, when the file could not be changed; the file is then
// exactly as it was. verb names the change in a refusal ("The file F cannot
// be <verb> while another program is writing it ...": "changed", or "saved"
// for an editor's Save).
bool ChangeFileInPlace(const QString& path, const std::function<void(Database&)>& change, QString* error = nullptr,
                       const QString& verb = QStringLiteral("changed"));

// Copies the file source to target. Copying a file onto itself succeeds and
// changes nothing. A data file is copied as the engine says it is
// committed, inside one read transaction of the engine, once every question
// has been answered: no write of another program comes into the copy
// half-way, and the commits still in its log are in it, also while another
// program keeps it open; one that another program is writing is waited for
// as the engine waits, and beyond that refused, saying so. The copy goes
// into the target as a save's new content goes (above): into an existing
// data file in one write transaction of the engine. A file in which the
// engine finds no database is copied as it lies, but never over a data
// file; one it cannot read is refused, saying why.
bool CopyFileReplacing(const QString& source, const QString& target, QString* error = nullptr);

// The empty template of fileType at path, in place of what a file there
// holds as a save puts it (a write-protected file is refused).
bool CreateEmptyFileFromTemplate(const QString& path, const QString& fileType, QString* error = nullptr);

// Deletes the data file at path (a symbolic link itself, not the file it
// points to) through the same hooks as a write: the windows that hold the
// file are asked first, and a refusal deletes nothing; once it is gone they
// are told, so that results computed from it show as out of date. A journal
// of an interrupted write is rolled back and so removed with it; a journal
// that cannot be is named and nothing is deleted. False, with the reason,
// when the file could not be deleted.
bool DeleteDataFile(const QString& path, QString* error = nullptr);
