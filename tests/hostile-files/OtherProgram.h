#pragma once
// Another program that uses a data file through the database engine at the
// same time as the program: a child process with a connection of the engine
// to the file, driven by the test statement by statement, so that it holds
// whatever lock the test puts it in for as long as the test wants, and is
// never paced by time.
#include "TestEnvironment.h"

#include <QString>

#include <chrono>
#include <cstdint>
#include <set>
#include <string>

#include <sys/types.h>

class OtherProgram {
public:
    // Opens a connection to file (read and write) in a child process; with
    // openNow false, only as the first statement is run (the child is ready
    // before, so that it opens at a moment the test chooses).
    explicit OtherProgram(const QString& file, bool openNow = true);
    // Rolls back what it holds, closes its connection and ends, unless it
    // was killed.
    ~OtherProgram();
    OtherProgram(const OtherProgram&) = delete;
    OtherProgram& operator=(const OtherProgram&) = delete;

    // Runs sql (one or more statements) on its connection; the engine's
    // result code, or -1 when the child is gone.
    int run(const std::string& sql);
    // The first column of the first row of a query; empty when none.
    std::string value(const std::string& sql);
    // Starts running sql and returns at once: it runs while the test goes
    // on; ranMeanwhile waits for it and gives its result code (-1 when the
    // child is gone or nothing was started).
    void runMeanwhile(const std::string& sql);
    int ranMeanwhile();
    // The inode of the file its connection has open (whatever name it has
    // now, or none); 0 when it has none open.
    std::uint64_t openFile();
    // Ends it at once, as a crash or a kill would (SIGKILL): what it held
    // is left as it was.
    void kill();

private:
    bool send(char kind, const std::string& sql);
    std::string answer();
    std::string ask(char kind, const std::string& sql);

    pid_t pid_ = -1;
    int toChild_ = -1;
    int fromChild_ = -1;
    bool meanwhile_ = false; // a statement started and not yet answered
};

// Another program that commits into file in a loop, nothing paced, each
// commit through a connection of its own (opened, written, closed), in a
// child process: sql with its "%1" replaced by the commit's number.
class CommittingLoop {
public:
    CommittingLoop(const QString& file, const std::string& sql);
    ~CommittingLoop();
    CommittingLoop(const CommittingLoop&) = delete;
    CommittingLoop& operator=(const CommittingLoop&) = delete;
    // Stops it: the numbers of the commits the engine told it went through.
    std::set<int> stop();

private:
    pid_t pid_ = -1;
    int stop_ = -1;
    int told_ = -1;
};

// A test of another program at work on the program's files: a wait for a
// lock it never lets go ends after a fifth of a second, and no observer of
// the waits or of the release of idle logs, nor a view of the waits,
// outlives the test.
class AnotherProgramTest : public TempDirTest {
protected:
    void SetUp() override;
    void TearDown() override;

private:
    std::chrono::milliseconds patience_{};
    std::chrono::milliseconds ownLockPatience_{};
};
