/*
 * Runs SQLite statements in forked child processes, so that a test can hold a connection or an
 * unfinished transaction outside its own process, or kill its holder. OtherProgram and its child
 * talk over two pipes: a request is one kind byte and a text, and each request gets one text back,
 * so replies must be read in the order of the requests. CommittingLoop instead commits on its own
 * until its pipe is closed, then hands over the rounds that succeeded. AnotherProgramTest saves
 * the process-wide waiting times and restores them after each test.
 */
#include "OtherProgram.h"

#include "WaitGuard.h"

#include "storage/EngineConnections.h"
#include "storage/FileLocks.h"
#include "storage/JournalBeside.h"
#include "storage/LockWait.h"

#include <sqlite3.h>

#include <QFile>

#include <csignal>
#include <cstdint>
#include <cstdio>
#include <string>

#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {
bool readAll(int fd, void* bytes, std::size_t size)
{
    auto* p = static_cast<char*>(bytes);
    // A pipe may hand over fewer bytes than asked for, so reading goes on until size is reached;
    // an end of the pipe before that is a failure.
    for (std::size_t done = 0; done < size;) {
        const ssize_t n = ::read(fd, p + done, size - done);
        if (n <= 0)
            return false;
        done += std::size_t(n);
    }
    return true;
}

bool writeAll(int fd, const void* bytes, std::size_t size)
{
    return ::write(fd, bytes, size) == ssize_t(size);
}

// The length goes first, as four bytes in the machine's own order, since both ends are the same
// program: "101" is sent as the number 3 and three bytes, an empty text as the number 0 alone.
bool sendText(int fd, const std::string& text)
{
    const std::uint32_t size = std::uint32_t(text.size());
    return writeAll(fd, &size, sizeof size) && writeAll(fd, text.data(), text.size());
}

bool receiveText(int fd, std::string* text)
{
    std::uint32_t size = 0;
    if (!readAll(fd, &size, sizeof size))
        return false;
    text->assign(size, '\0');
    return readAll(fd, text->data(), size);
}

// The inode of the file of this process's descriptor that names file (or
// named it, since removed or renamed over); 0 when none does.
std::uint64_t openInodeOf(const QString& file)
{
    const QByteArray name = QFile::encodeName(file);
    for (int fd = 0; fd < 1024; ++fd) {
        char link[4096];
        // readlink adds no terminating zero, so n is the length; an unused descriptor gives -1 and
        // an empty target, which matches nothing.
        const ssize_t n = ::readlink(("/proc/self/fd/" + std::to_string(fd)).c_str(), link, sizeof link - 1);
        const QByteArray target(link, n > 0 ? int(n) : 0);
        struct stat st {};
        if ((target == name || target == name + " (deleted)") && ::fstat(fd, &st) == 0)
            return std::uint64_t(st.st_ino);
    }
    return 0;
}

// The child: runs what it is sent ('r': statements, answering with the
// result code; 'v': a query, answering with its first value; 'i': the inode
// of the file its connection has open) until the test closes the pipe.
[[noreturn]] void serve(const QString& file, bool openNow, int in, int out)
{
    sqlite3* db = nullptr;
    // Without SQLITE_OPEN_CREATE a missing file is an error: the child exits and the parent's next
    // answer is "-1".
    const auto open = [&] {
        if (sqlite3_open_v2(QFile::encodeName(file).constData(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
            ::_exit(2);
    };
    if (openNow)
        open();
    for (;;) {
        char kind = 0;
        std::string sql;
        if (!readAll(in, &kind, 1) || !receiveText(in, &sql))
            break;
        if (!db)
            open();
        std::string answer;
        if (kind == 'r') {
            answer = std::to_string(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr));
        } else if (kind == 'i') {
            answer = std::to_string(openInodeOf(file));
        } else {
            // A failed statement, no row and a NULL value all answer with an empty text.
            sqlite3_stmt* st = nullptr;
            if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW &&
                sqlite3_column_text(st, 0))
                answer = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
            sqlite3_finalize(st);
        }
        if (!sendText(out, answer))
            break;
    }
    sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    ::_exit(0);
}
} // namespace

OtherProgram::OtherProgram(const QString& file, bool openNow)
{
    int down[2], up[2];
    if (::pipe(down) != 0 || ::pipe(up) != 0)
        return;
    std::fflush(nullptr);
    pid_ = ::fork();
    // The child first closes the parent's ends: holding down[1] itself, it would never see the end
    // of its requests.
    if (pid_ == 0) {
        ::close(down[1]);
        ::close(up[0]);
        serve(file, openNow, down[0], up[1]);
    }
    ::close(down[0]);
    ::close(up[1]);
    toChild_ = down[1];
    fromChild_ = up[0];
}

bool OtherProgram::send(char kind, const std::string& sql)
{
    return pid_ > 0 && writeAll(toChild_, &kind, 1) && sendText(toChild_, sql);
}

std::string OtherProgram::answer()
{
    std::string answer;
    pollfd waiting{fromChild_, POLLIN, 0};
    if (pid_ <= 0 || ::poll(&waiting, 1, kWorkGuardMs) <= 0 || !receiveText(fromChild_, &answer))
        return "-1";
    return answer;
}

std::string OtherProgram::ask(char kind, const std::string& sql)
{
    return send(kind, sql) ? answer() : "-1";
}

int OtherProgram::run(const std::string& sql) { return std::stoi(ask('r', sql)); }

// Returns without waiting for the result, so the child may block on a lock while the test goes on.
// Call ranMeanwhile before any other request, or that one would read this reply.
void OtherProgram::runMeanwhile(const std::string& sql) { meanwhile_ = send('r', sql); }

int OtherProgram::ranMeanwhile()
{
    const bool sent = meanwhile_;
    meanwhile_ = false;
    return sent ? std::stoi(answer()) : -1;
}

// A failed exchange answers "-1", which stoull turns into the largest 64-bit value, distinct from
// the 0 for no open file.
std::uint64_t OtherProgram::openFile() { return std::stoull(ask('i', {})); }

std::string OtherProgram::value(const std::string& sql) { return ask('v', sql); }

// SIGKILL leaves the child no chance to roll back, so a journal it had written stays. Waiting for
// it ensures that its locks are gone on return.
void OtherProgram::kill()
{
    if (pid_ > 0) {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }
}

OtherProgram::~OtherProgram()
{
    ::close(toChild_);
    if (pid_ > 0)
        ::waitpid(pid_, nullptr, 0);
    ::close(fromChild_);
}

CommittingLoop::CommittingLoop(const QString& file, const std::string& sql)
{
    int stop[2], told[2];
    if (::pipe(stop) != 0 || ::pipe(told) != 0)
        return;
    std::fflush(nullptr);
    pid_ = ::fork();
    if (pid_ == 0) {
        ::close(stop[1]);
        ::close(told[0]);
        const std::size_t mark = sql.find("%1");
        for (int i = 1;; ++i) {
            // Looks without waiting; closing the other end counts as an event, so the loop ends
            // between rounds, not inside a commit.
            pollfd ended{stop[0], POLLIN, 0};
            if (::poll(&ended, 1, 0) > 0)
                break;
            std::string statement = sql;
            // In round 3, "VALUES (%1)" becomes "VALUES (3)"; only the first mark is replaced. A
            // failed round is not told but still uses its number, so the set may have gaps.
            if (mark != std::string::npos)
                statement.replace(mark, 2, std::to_string(i));
            sqlite3* db = nullptr;
            sqlite3_open_v2(QFile::encodeName(file).constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
            sqlite3_busy_timeout(db, kWorkGuardMs);
            const bool committed = sqlite3_exec(db, statement.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
            // Told once the engine has closed the connection as well.
            if (sqlite3_close(db) == SQLITE_OK && committed && !writeAll(told[1], &i, sizeof i))
                break;
        }
        ::_exit(0);
    }
    ::close(stop[0]);
    ::close(told[1]);
    stop_ = stop[1];
    told_ = told[0];
}

// Reads to the end of the pipe before waiting for the child, which could otherwise block on a full
// pipe. A second call, as from the destructor, returns an empty set.
std::set<int> CommittingLoop::stop()
{
    std::set<int> committed;
    if (stop_ >= 0)
        ::close(stop_);
    stop_ = -1;
    for (int i = 0; told_ >= 0 && readAll(told_, &i, sizeof i);)
        committed.insert(i);
    if (told_ >= 0)
        ::close(told_);
    told_ = -1;
    if (pid_ > 0)
        ::waitpid(pid_, nullptr, 0);
    pid_ = -1;
    return committed;
}

CommittingLoop::~CommittingLoop() { stop(); }

void AnotherProgramTest::SetUp()
{
    TempDirTest::SetUp();
    patience_ = EnginePatience();
    ownLockPatience_ = OwnLockPatience();
    EnginePatience() = std::chrono::milliseconds(200);
}

void AnotherProgramTest::TearDown()
{
    EnginePatience() = patience_;
    OwnLockPatience() = ownLockPatience_;
    ObserveLockWaits({});
    ObserveIdleLogRelease({});
    InstallLockWaitView({});
    TempDirTest::TearDown();
}
