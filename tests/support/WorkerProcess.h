#pragma once
// Processes that work for a test and report to it through a pipe: one
// letter for each event, then 'E' and what the work said.
//
// A worker that shows windows runs in a fresh process of the test program
// (FreshWorker): the program started again in a role registered by name
// (TestWorkerRole), which its main() runs instead of the tests. A fork of
// the test program would inherit the state of threads it does not have
// (Qt's painting pool, which the earlier tests' windows started): a window
// drawn there can wait for ever on work queued to a thread that is gone.
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

#include <sys/types.h>

// The test's side of a worker.
class WorkerProcess {
public:
    ~WorkerProcess();
    WorkerProcess(const WorkerProcess&) = delete;
    WorkerProcess& operator=(const WorkerProcess&) = delete;
    // The next event; 0 when the worker ended without one, or none came
    // within the guard (a hang).
    char next();
    // What it said once it ended ('E' read), and whether it ended well. A
    // worker that stops talking for the whole guard has hung: it is ended,
    // and what it said says so.
    QString ended(bool* well);

protected:
    WorkerProcess() = default;
    pid_t pid_ = -1;
    int events_ = -1; // the test's end of the pipe
};

// The work of a role: what it says to the test, given the arguments the
// test started it with.
using TestWorkerWork = std::function<QString(const QStringList& args)>;

// Registers a role under name as the program starts (a static object of a
// test's source file).
class TestWorkerRole {
public:
    TestWorkerRole(const char* name, TestWorkerWork work);
    const QString& name() const { return name_; }

private:
    QString name_;
};

// The test program started afresh in the role, with args. With asNobody, it works as the user nobody when the test runs as
// root (whose rights would list and write any folder), with a copy of the
// program's templates that nobody may read.
class FreshWorker : public WorkerProcess {
public:
    FreshWorker(const TestWorkerRole& role, const QStringList& args, bool asNobody);
};

// A copy of the program folder's templates that the user nobody may read
// (the build they come from may lie in a folder only its owner may enter: a
// checkout in a folder made by mktemp), made once; the program folder
// itself when no copy could be made.
QString ProgramFolderNobodyReads();

// For main(): how the program was started as a worker, or none (it runs the
// tests). The rights are dropped here, before anything else is started.
struct TestWorkerCall {
    QString role;
    QStringList args;
    int events = -1;       // the worker's end of the pipe
    QString programFolder; // empty: the build's
};
std::optional<TestWorkerCall> TestWorkerCallIn(int argc, char** argv);
// Runs the role and reports what it said; the program's exit code.
int RunTestWorker(const TestWorkerCall& call);
