/*
 * Runs a piece of a test's work in a second process of the same program and carries its report
 * back through a pipe. FreshWorker builds the argument list, forks and executes the program again;
 * there TestWorkerCallIn recognises the arguments and RunTestWorker looks up the role, runs it and
 * writes its text. The test takes events with next() until it has read the 'E', then calls ended()
 * for the text and the exit status. Both processes fill their own role registry from the same
 * static objects, so only the role's name has to cross.
 */
#include "WorkerProcess.h"

#include "WaitGuard.h"

#include "core/ProgramFolder.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {
// The first argument of a worker, then: role, the pipe's descriptor, the
// program folder ("" for the build's), "nobody" or "", the role's arguments.
constexpr const char* kWorkerFlag = "--test-worker";
// The descriptor the worker writes to.
constexpr int kWorkerEvents = 3;
// Serves as user id and as group id when the rights are dropped.
constexpr uid_t kNobody = 65534;

// The map is created on first use, so a TestWorkerRole that is a static object of another source
// file can register whatever the order in which the files are initialised.
std::map<QString, TestWorkerWork>& roles()
{
    static std::map<QString, TestWorkerWork> registered;
    return registered;
}

// A pipe may take only part of a long text in one write, so the loop goes on from what was taken.
bool writeAll(int fd, const QByteArray& bytes)
{
    for (qsizetype done = 0; done < bytes.size();) {
        const ssize_t n = ::write(fd, bytes.constData() + done, std::size_t(bytes.size() - done));
        if (n <= 0)
            return false;
        done += n;
    }
    return true;
}
} // namespace

// ------------------------------------------------------------ the test's side

char WorkerProcess::next()
{
    pollfd waiting{events_, POLLIN, 0};
    char event = 0;
    // poll() ignores a negative descriptor and would sleep for the whole guard, so a worker that
    // never started is answered first. At end of file poll() returns at once and the read of 0
    // bytes gives 0.
    if (events_ < 0 || ::poll(&waiting, 1, kWaitGuardMs) <= 0 || ::read(events_, &event, 1) != 1)
        return 0;
    return event;
}

QString WorkerProcess::ended(bool* well)
{
    QByteArray said;
    char buffer[4096];
    for (;;) {
        // The guard starts anew for each chunk: a worker that keeps talking may take longer than
        // one guard in all.
        pollfd waiting{events_, POLLIN, 0};
        if (events_ < 0 || ::poll(&waiting, 1, kWaitGuardMs) <= 0) {
            if (pid_ > 0) {
                ::kill(pid_, SIGKILL);
                ::waitpid(pid_, nullptr, 0);
            }
            // The process is reaped and its id may be given to another, which the destructor must
            // not kill.
            pid_ = -1;
            *well = false;
            return QString::fromUtf8(said) + QStringLiteral(" (the worker hung and was ended)");
        }
        const ssize_t got = ::read(events_, buffer, sizeof buffer);
        // End of file comes once the worker's end is closed, by RunTestWorker or by the process
        // ending.
        if (got <= 0)
            break;
        said.append(buffer, got);
    }
    int status = 0;
    ::waitpid(pid_, &status, 0);
    pid_ = -1;
    *well = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return QString::fromUtf8(said);
}

WorkerProcess::~WorkerProcess()
{
    if (pid_ > 0) {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
    }
    if (events_ >= 0)
        ::close(events_);
}

TestWorkerRole::TestWorkerRole(const char* name, TestWorkerWork work) : name_(QString::fromLatin1(name))
{
    // A second role of the same name would replace the first.
    roles()[name_] = std::move(work);
}

FreshWorker::FreshWorker(const TestWorkerRole& role, const QStringList& args, bool asNobody)
{
    // Only root can become another user; otherwise the worker keeps the test's rights and the
    // build's folder.
    const bool dropRights = asNobody && ::geteuid() == 0;
    // TestWorkerCallIn reads these words by position, so an unused one is passed as an empty word,
    // not left out.
    std::vector<QByteArray> words = {QByteArrayLiteral("/proc/self/exe"), QByteArray(kWorkerFlag),
                                     QFile::encodeName(role.name()), QByteArray::number(kWorkerEvents),
                                     dropRights ? QFile::encodeName(ProgramFolderNobodyReads()) : QByteArray(),
                                     dropRights ? QByteArrayLiteral("nobody") : QByteArray()};
    for (const QString& arg : args)
        words.push_back(QFile::encodeName(arg));
    // Made before the fork: between the fork and the exec the child calls
    // only what a child of a process with threads may call.
    std::vector<char*> argv;
    // The pointers lead into the buffers of words, which must not change from here until the exec.
    for (QByteArray& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    int pipe[2];
    if (::pipe2(pipe, O_CLOEXEC) != 0)
        return;
    std::fflush(nullptr);
    pid_ = ::fork();
    // Both ends close on exec. dup2() gives a copy that stays open, but does nothing when the end
    // is already descriptor 3, so there the flag is cleared instead.
    if (pid_ == 0) {
        // The worker's end as its descriptor 3, open across the exec; no
        // other descriptor of the test goes with it.
        if (pipe[1] == kWorkerEvents ? ::fcntl(pipe[1], F_SETFD, 0) != 0 : ::dup2(pipe[1], kWorkerEvents) < 0)
            ::_exit(126);
        if (::close_range(kWorkerEvents + 1, ~0U, 0) != 0)
            for (int fd = kWorkerEvents + 1; fd < 65536; ++fd)
                ::close(fd);
        ::execv("/proc/self/exe", argv.data());
        ::_exit(127);
    }
    ::close(pipe[1]);
    // The test's copy of the writing end is closed by now, or ended() would never see the end of
    // file. After a failed fork events_ stays -1, which next() and ended() answer without waiting.
    if (pid_ < 0) {
        ::close(pipe[0]);
        return;
    }
    events_ = pipe[0];
}

QString ProgramFolderNobodyReads()
{
    static const QTemporaryDir copy;
    static const bool made = [] {
        const QString templates = QDir(copy.path()).filePath(QStringLiteral("Templates"));
        if (!copy.isValid() || !QDir().mkpath(templates))
            return false;
        const QDir from(QDir(ProgramFolder()).filePath(QStringLiteral("Templates")));
        for (const QString& name : from.entryList(QDir::Files))
            if (!QFile::copy(from.filePath(name), QDir(templates).filePath(name)))
                return false;
        const auto everyoneReads = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup |
                                   QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther;
        // A temporary folder is made for its owner alone; others need the execute right to enter
        // it and the read right to list it.
        return QFile::setPermissions(copy.path(), everyoneReads) && QFile::setPermissions(templates, everyoneReads);
    }();
    return made ? copy.path() : ProgramFolder();
}

// ------------------------------------------------------------ the worker's side

std::optional<TestWorkerCall> TestWorkerCallIn(int argc, char** argv)
{
    if (argc < 6 || std::string(argv[1]) != kWorkerFlag)
        return std::nullopt;
    TestWorkerCall call;
    call.role = QFile::decodeName(argv[2]);
    call.events = std::atoi(argv[3]);
    call.programFolder = QFile::decodeName(argv[4]);
    for (int i = 6; i < argc; ++i)
        call.args << QFile::decodeName(argv[i]);
    // The order matters: once setuid() has given up root, the groups could no longer be changed.
    if (std::string(argv[5]) == "nobody") {
        // Nothing of root's is kept, its groups neither. A process whose
        // rights changed may not be traced: the sanitizers' leak check
        // traces it at its end.
        if (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0)
            ::_exit(3);
        ::prctl(PR_SET_DUMPABLE, 1);
    }
    return call;
}

int RunTestWorker(const TestWorkerCall& call)
{
    const auto role = roles().find(call.role);
    const QString said = role == roles().end() ? QStringLiteral("(no worker role %1)").arg(call.role)
                                                : role->second(call.args);
    // An unknown role is reported behind the 'E' too, so the test reads the reason, and the exit
    // code 2 marks the failure.
    const bool reported = writeAll(call.events, QByteArrayLiteral("E") + said.toUtf8());
    ::close(call.events);
    return reported && role != roles().end() ? 0 : 2;
}
