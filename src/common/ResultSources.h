#pragma once
// The data files that what a window shows was computed from.
//
// A window computes on the copy of a file it read. It records the file's
// stamp (StampForRead: taken once the open has settled what lay beside the
// file, before the read) here, one stamp per file when its results come
// from several (a scenario and its species tables). From then
// on the files are watched, and checked again as the window is shown or
// activated (also as a child window of the workspace), after every write the
// program makes into a data file, and before every print of the window's
// report (ReportWindow::setSources). Once a file holds other bytes than it
// did when it was read, the results no longer belong to it: a line on the
// window says so, naming the file and how to bring the results up to date,
// changed() tells the window (which may empty its result boxes), and its
// reports are refused. It stays so until the window records what it reads
// next. Saving the same content again is not a change.
#include "storage/FileStamp.h"
#include "storage/ReadBasis.h"
#include "storage/WriteHooks.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <vector>

class QFileSystemWatcher;
class QLabel;
class QMdiSubWindow;
class QWidget;

class ResultSources;

// Where a set of results came from, kept with the results' report or table
// until it is printed: the files' stamps, the window that recorded them and
// how to bring the results up to date.
class ResultOrigin {
public:
    ResultOrigin() = default;
    ResultOrigin(std::vector<FileStamp> stamps, ResultSources* window, QString update);

    // True while every file holds what it held when it was read.
    bool isCurrent() const;
    // As isCurrent; when false the window is told (it says so on itself) and
    // the user is told that the results are not printed.
    bool confirm() const;

private:
    std::vector<FileStamp> stamps_;
    QPointer<ResultSources> window_;
    QString update_;
};

class ResultSources : public QObject {
    Q_OBJECT
public:
    // window: the window showing the results, checked as it is shown or
    // activated; the line that says the results are out of date goes to the
    // top of its layout when it is first shown. update: how the user brings
    // them up to date, said after the file's name (see ChangedFileNotice).
    ResultSources(QWidget* window, QString update);
    ~ResultSources() override;

    // What the window shows from now on comes from these files, as stamped
    // before they were read. Drops the results of the files recorded before
    // (see setDropResults), replaces those files, hides the line, watches the
    // files and checks them at once (a file changed while it was being read
    // is caught here).
    void record(std::vector<FileStamp> stamps);
    void record(const FileStamp& stamp) { record(std::vector<FileStamp>{stamp}); }
    // One more file the results come from (a table read during the computation).
    void add(const FileStamp& stamp);
    // Nothing the window shows comes from a file any longer: its results are dropped too.
    void clear();
    // How the window takes away what it computed from the files it records
    // (estimates, marks, remarks, graphs, what Print would print), so that
    // none of it stays on show under the name of the next file it reads, nor
    // of the same file read again: record() and clear() call it before they
    // replace the files. For a window that records its files as it reads
    // them; one that records them as it computes sets none.
    void setDropResults(std::function<void()> drop) { dropResults_ = std::move(drop); }

    const std::vector<FileStamp>& stamps() const { return stamps_; }
    // The files recorded now, to go with a report or table that is printed later.
    ResultOrigin origin();
    QLabel* notice() const { return notice_; }

    // True while every file recorded holds what it held when it was read
    // (always when none is recorded). The first time one is found changed,
    // the line is shown and changed() emitted; false from then on until the
    // next record.
    bool current();
    // As current(), and when false the user is told that the results are not
    // printed (or whatever else refused says: "written"). For a window about
    // to print by another way than its report, or to write its results into
    // the file they came from.
    bool confirmCurrent(const QString& refused = QStringLiteral("printed"));
    // After a save of the results refused with the reason error: true when
    // the user has been told all there is: nothing when the user declined
    // it; a file the results came from found changed under the lock of the
    // file saved (ChangedSinceReadReason) as confirmCurrent("saved") tells
    // it, naming that file and how to bring the results up to date. False
    // for any other failure, which the caller tells in its own words.
    bool toldRefusedSave(const QString& error);
    // The file found changed; empty while current.
    const QString& changedFile() const { return changed_; }

signals:
    void changed(const QString& path);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void watch();
    void followFrame();

    QWidget* window_;
    QPointer<QMdiSubWindow> frame_; // the frame in the main window's workspace, if any
    QString update_;
    QLabel* notice_ = nullptr;
    bool placed_ = false;
    QFileSystemWatcher* watcher_ = nullptr;
    std::vector<FileStamp> stamps_;
    QString changed_;
    std::function<void()> dropResults_;
};

// A save of a window's results into a data file (probabilities of capture,
// means and s.d., length at age, growth increments, a species table). Results
// computed from a file that has changed since are refused the way a print of
// them is: the window says so on itself and the user is told "The results are
// not saved. " and the notice, titled "Results Out of Date". Create one as the
// save begins and ask confirm() before asking the user anything (a file name);
// while it lives every write into a data file on this thread asks again
// before it writes (the file may change while a dialog is open), and a
// refused write writes nothing (its reason is DeclinedWriteReason()). The
// routine that writes takes computedFrom() and checks the files once more
// under the engine's write lock on its target (ReadBasis.h): one that
// another program changed while the write waited for that lock refuses it,
// nothing written, the reason naming that file (ChangedSinceReadReason),
// which ResultSources::toldRefusedSave tells.
class ResultsSave {
public:
    explicit ResultsSave(ResultSources& sources);
    ResultsSave(const ResultsSave&) = delete;
    ResultsSave& operator=(const ResultsSave&) = delete;

    // True while every file the results came from holds what it held when it
    // was read; otherwise the user is told, and false.
    bool confirm() const;
    // The files the results came from, as recorded when the save began.
    const ComputedFrom& computedFrom() const { return from_; }

private:
    ResultSources& sources_;
    WritesResultsIf writes_;
    ComputedFrom from_;
};

// Tells the refusal of a write of results that needs no more words, and
// returns true: nothing when the user declined the write (IsDeclinedWrite);
// a file changed since the results were computed (ChangedSinceReadReason) by
// that reason as it stands, titled "Results Out of Date", once outOfDate
// (when given) has had the window say so on itself. False for any other
// failure, which the caller tells in its own words. For a window whose
// Compute reads its file again (the tools, the sample weights), where "Compute
// again." is all the user has to do.
bool TellRefusedResultsWrite(const QString& error, const std::function<void()>& outOfDate = {});

// What most windows say: "The results shown belong to the file as it was.
// Please open it again with "..." and compute them again."
QString ReopenWithButtonUpdate();

// "The file <path> has changed since the results were computed. " followed by
// update; "was deleted, moved or renamed" when nothing is at the path now.
QString ChangedFileNotice(const QString& path, const QString& update);

// The one message of a refused print: "The results are not printed. " and
// the notice (title "Results Out of Date"); refused names another refusal.
void TellResultsRefused(const QString& path, const QString& update, const QString& refused = QStringLiteral("printed"));

// The first of the stamps whose file no longer holds what it held; null when all do.
const FileStamp* FirstChangedFile(const std::vector<FileStamp>& stamps);

// Every window's sources that record the file check it at once; called after
// each write the program makes into a data file.
void CheckResultSourcesOf(const QString& path);
