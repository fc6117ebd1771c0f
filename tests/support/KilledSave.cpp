#include "KilledSave.h"

#include "FileContents.h"

#include <QDateTime>
#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <iostream>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {
constexpr int kDiedAtTick = 77;
constexpr int kFinished = 78;
} // namespace

ChildEnd RunDyingAtTick(int n, const std::function<void(const std::function<void()>& tick)>& save)
{
    std::fflush(nullptr);
    const pid_t child = ::fork();
    if (child < 0)
        return ChildEnd::Crashed;
    if (child == 0) {
        int ticks = 0;
        save([&] {
            if (++ticks == n)
                ::_exit(kDiedAtTick);
        });
        ::_exit(kFinished);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    if (!WIFEXITED(status))
        return ChildEnd::Crashed;
    switch (WEXITSTATUS(status)) {
    case kDiedAtTick:
        return ChildEnd::DiedAtTick;
    case kFinished:
        return ChildEnd::Finished;
    default:
        return ChildEnd::Crashed;
    }
}

namespace {
// Building files and records of sets: every hidden ".tanvo-" name.
QStringList LeftBuildings(const QString& folder)
{
    QStringList left;
    for (const QString& name : QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System))
        if (name.contains(QStringLiteral(".tanvo-")))
            left << name;
    return left;
}

// What the folder holds a minute later: every hidden file of the program
// older than the minute in which a file nobody holds is still left alone.
void AgeHiddenFiles(const QString& folder)
{
    const QDateTime hourAgo = QDateTime::currentDateTime().addSecs(-3600);
    for (const QString& name : QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System))
        if (name.contains(QStringLiteral(".tanvo"))) {
            QFile file(QDir(folder).filePath(name));
            if (file.open(QIODevice::ReadWrite))
                file.setFileTime(hourAgo, QFileDevice::FileModificationTime);
        }
}

const char* HeldName(Held h)
{
    return h == Held::Old ? "old" : h == Held::New ? "new" : "DAMAGED";
}
} // namespace

void KillAtEveryStep(const KilledSaveCase& c, const QString& work)
{
    // The steps of a save that goes through, to name each n.
    const QString reference = QDir(work).filePath(QStringLiteral("reference-%1").arg(QString::fromLatin1(c.name)));
    ASSERT_TRUE(QDir().mkpath(reference));
    c.old(reference);
    QStringList steps;
    c.observeSteps([&](const QString& step) { steps << step; });
    c.save(reference, [&] { steps << QStringLiteral("in the middle of writing"); });
    c.observeSteps({});
    ASSERT_FALSE(steps.isEmpty());

    const bool several = c.targets.size() > 1;
    for (int n = 1;; ++n) {
        const QString folder =
            QDir(work).filePath(QStringLiteral("%1-kill-%2").arg(QString::fromLatin1(c.name)).arg(n));
        ASSERT_TRUE(QDir().mkpath(folder));
        c.old(folder);
        std::vector<QByteArray> oldBytes;
        for (const QString& t : c.targets)
            oldBytes.push_back(FileBytes(QDir(folder).filePath(t)));
        const auto heldNow = [&](QStringList& names) {
            std::vector<Held> held;
            for (int i = 0; i < c.targets.size(); ++i) {
                held.push_back(c.held(QDir(folder).filePath(c.targets[i]), oldBytes[static_cast<std::size_t>(i)]));
                names << QString::fromLatin1(HeldName(held.back()));
            }
            return held;
        };

        const ChildEnd end = RunDyingAtTick(n, [&](const std::function<void()>& tick) {
            c.observeSteps([&](const QString&) { tick(); });
            c.save(folder, tick);
        });
        ASSERT_NE(end, ChildEnd::Crashed) << c.name << " n=" << n;

        QStringList raw, settled;
        const std::vector<Held> atKill = heldNow(raw);
        const int buildingsLeft = static_cast<int>(LeftBuildings(folder).size());
        c.read(QDir(folder).filePath(c.targets.back()));
        const std::vector<Held> after = heldNow(settled);
        AgeHiddenFiles(folder);
        c.save(folder, [] {});
        const QStringList leftAfterSave = LeftBuildings(folder);

        const QString stepName = end == ChildEnd::Finished ? QStringLiteral("(none: the save finished)")
                                                           : steps.value(n - 1, QStringLiteral("?"));
        std::cout << c.name << " | kill " << n << ": " << stepName.toStdString()
                  << " | at the kill: " << raw.join(' ').toStdString() << ", " << buildingsLeft << " building file(s)"
                  << " | after the next read: " << settled.join(' ').toStdString()
                  << " | building files after the next save: " << leftAfterSave.size() << std::endl;

        for (Held h : atKill)
            EXPECT_NE(h, Held::Other) << c.name << " n=" << n << ": " << raw.join(' ').toStdString();
        for (Held h : after)
            EXPECT_NE(h, Held::Other) << c.name << " n=" << n << ": " << settled.join(' ').toStdString();
        if (several) {
            EXPECT_TRUE(std::all_of(after.begin(), after.end(), [&](Held h) { return h == after.front(); }))
                << c.name << " n=" << n << ": " << settled.join(' ').toStdString();
        }
        EXPECT_TRUE(leftAfterSave.isEmpty()) << c.name << " n=" << n << ": " << leftAfterSave.join(' ').toStdString();
        if (end == ChildEnd::Finished) {
            EXPECT_GE(n, 3) << c.name << ": the save was never killed";
            for (Held h : after)
                EXPECT_EQ(h, Held::New) << c.name;
            break;
        }
        ASSERT_LT(n, 100) << c.name;
    }
}
