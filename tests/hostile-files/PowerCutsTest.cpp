// Saves cut by a power failure at every moment: every call of the process
// that changes a file of the folder (the engine's and the program's own) is
// recorded while a save runs, and every state a cut may leave is laid out
// (PowerCuts.h: each file and the folder keep everything up to their last
// sync and any prefix of what came after). Once the save said it was done,
// every state holds the new content under each name; before, each target
// holds its old content or the new one, whole (a commit that shrinks a file
// is never left damaged), and the targets of a save of several files are
// all old or all new once one of them is read.
#include "FileContents.h"
#include "HostileFilesFixture.h"
#include "PowerCuts.h"

#include "core/MessageService.h"
#include "core/ReplaceConsent.h"
#include "storage/Database.h"
#include "storage/TemplateFileSave.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <functional>
#include <iostream>

namespace {
using PowerCutsTest = TempDirTest;

const QString kDamaged = QStringLiteral("<damaged>");
const QString kAbsent = QStringLiteral("<absent>");

// What the engine makes of the file at path as it lies in its folder
// (EngineContentInPlace); kAbsent when no file is there, kDamaged when the
// engine finds no sound database.
QString EngineView(const QString& file)
{
    if (!QFileInfo::exists(file))
        return kAbsent;
    const QString content = EngineContentInPlace(file);
    return content.isEmpty() ? kDamaged : content;
}

// An XY file of the title given and count points, built from the template.
void PutXY(const QString& file, const QString& title, int count)
{
    Database db(file);
    Transaction t(db);
    db.execute(QStringLiteral("DELETE FROM \"XYF\""));
    db.execute(QStringLiteral("DELETE FROM \"XYF_Measures\""));
    db.execute(QStringLiteral("INSERT INTO \"XYF\" VALUES (?1, 'Age', 'Length', '')"), {title});
    db.execute(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?1) "
                              "INSERT INTO \"XYF_Measures\" SELECT i, 2 * i + 0.5 FROM n"),
               {count});
    t.commit();
}

QString XYFile(const QString& folder, const QString& name, const QString& title, int count, bool logMode)
{
    const QString file = CopyTemplateTo(QStringLiteral("XYF"), folder, QFileInfo(name).completeBaseName());
    PutXY(file, title, count);
    if (logMode)
        UseLog(file);
    return file;
}

TemplateFileWriter XYWriter(const QString& title, int count)
{
    return [=](const QString& building, QString*) {
        PutXY(building, title, count);
        return true;
    };
}

// The files of folder named names saved as one, each with 30 points.
bool SaveTogether(const QString& folder, const QStringList& names, QString* error)
{
    std::vector<TemplateFilePart> parts;
    for (const QString& name : names)
        parts.emplace_back(QDir(folder).filePath(name), QStringLiteral("XYF"), XYWriter(QStringLiteral("new"), 30));
    return SaveFilesFromTemplate(parts, WhenOneIsKept::WriteNone, error);
}

// What the states of one save came to.
struct Tally {
    int states = 0, atTheEnd = 0;
    int notSaved = 0; // after the save said it was done, a target without its new content
    int damaged = 0;  // a target the engine finds damaged
    int third = 0;    // a target neither old nor new
    int mixed = 0;    // the targets of a set, once read, not all old or all new
    QString first;    // what the first bad state was
};

struct Operation {
    const char* name;
    QStringList targets;
    std::function<void(const QString& folder)> old;
    std::function<bool(const QString& folder, QString* error)> save;
};

// The operation run once in a folder of its own, recorded, and every state
// of a cut laid out and checked.
Tally CutEverywhere(const Operation& op, const QString& folder)
{
    Tally tally;
    EXPECT_TRUE(QDir().mkpath(folder));
    op.old(folder);
    const QStringList targets = [&] {
        QStringList paths;
        for (const QString& t : op.targets)
            paths << QDir(folder).filePath(t);
        return paths;
    }();
    for (const QString& target : targets)
        RecordReplaceConsent(target);
    RecordedChanges record;
    record.start(folder);
    QString error;
    const bool saved = op.save(folder, &error);
    record.stop();
    EXPECT_TRUE(saved) << error.toStdString();
    EXPECT_EQ(record.unfollowed().join(u'\n').toStdString(), "");
    const auto views = [&] {
        QStringList seen;
        for (const QString& target : targets)
            seen << EngineView(target);
        return seen;
    };
    record.layOut(record.first());
    const QStringList oldViews = views();
    record.layOut(record.last());
    const QStringList newViews = views();
    for (int k = 0; k < targets.size(); ++k)
        EXPECT_NE(newViews[k], oldViews[k]) << op.name;
    const bool several = targets.size() > 1;
    for (const CutState& state : record.states()) {
        ++tally.states;
        tally.atTheEnd += state.atTheEnd;
        record.layOut(state);
        const QStringList now = views();
        QStringList bad;
        const auto found = [&](int& kind, const QString& what) {
            ++kind;
            bad << what;
        };
        for (int k = 0; k < targets.size(); ++k) {
            const QString& name = op.targets[k];
            if (now[k] == kDamaged)
                found(tally.damaged, name + QStringLiteral(" damaged"));
            else if (state.atTheEnd && now[k] != newViews[k])
                found(tally.notSaved, name + (now[k] == oldViews[k] ? QStringLiteral(" old") : QStringLiteral(" other")) +
                                          QStringLiteral(" after the save"));
            else if (now[k] != oldViews[k] && now[k] != newViews[k])
                found(tally.third, name + QStringLiteral(" neither old nor new"));
        }
        if (several && !state.atTheEnd && now != oldViews && now != newViews) {
            // Read as a window reads one of them, which finishes a set a
            // cut stopped: then all old or all new.
            record.layOut(state);
            {
                ScopedScriptedResponder messages;
                try {
                    Database db(targets.front(), Database::Mode::ReadOnly);
                } catch (const DatabaseError&) {
                }
            }
            const QStringList read = views();
            if (read != oldViews && read != newViews)
                found(tally.mixed, QStringLiteral("the set mixed once read"));
        }
        if (!bad.isEmpty() && tally.first.isEmpty()) {
            QStringList kept;
            for (const int k : state.kept)
                kept << QString::number(k);
            tally.first = QStringLiteral("moment %1 of %2, changes kept %3: %4")
                              .arg(state.moment)
                              .arg(record.moments())
                              .arg(kept.join(u' '), bad.join(QStringLiteral(", ")));
        }
    }
    return tally;
}
} // namespace

// Every kind of save, in both journal modes where the file it writes into
// has one: the file put in place under a new name, a save in place, a save
// of few rows over a large file (which the engine then makes compact), a
// copy of a small file over a large one (the engine's page copy, which cuts
// the file), and saves of two files as one (a new name and an existing
// file, which the program's records of the set make one; two existing
// files in the rollback mode, which the engine's own transaction over both
// makes one).
TEST_F(PowerCutsTest, ASaveToldDoneHoldsAfterACutAtEveryMomentAndNoneLeavesAFileDamaged)
{
    ScopedScriptedResponder messages; // every question answered Yes
    constexpr int kLarge = 20000;     // points: a file of some 50 pages
    std::vector<Operation> ops;
    ops.push_back({"Save As to a new name", {QStringLiteral("new.XYF")}, [](const QString&) {},
                   [](const QString& folder, QString* error) {
                       return SaveFileFromTemplate(QDir(folder).filePath(QStringLiteral("new.XYF")),
                                                   QStringLiteral("XYF"), XYWriter(QStringLiteral("new"), 40), error);
                   }});
    for (const bool log : {false, true}) {
        const auto over = [log](int oldCount) {
            return [=](const QString& folder) {
                XYFile(folder, QStringLiteral("saved.XYF"), QStringLiteral("old"), oldCount, log);
            };
        };
        const auto saveOf = [](int count) {
            return [=](const QString& folder, QString* error) {
                return SaveFileFromTemplate(QDir(folder).filePath(QStringLiteral("saved.XYF")), QStringLiteral("XYF"),
                                            XYWriter(QStringLiteral("new"), count), error);
            };
        };
        const char* inPlace[] = {"save in place, rollback mode", "save in place, write-ahead-log mode"};
        const char* shrinking[] = {"few rows saved over a large file, rollback mode",
                                   "few rows saved over a large file, write-ahead-log mode"};
        const char* copy[] = {"small file copied over a large one, rollback mode",
                              "small file copied over a large one, write-ahead-log mode"};
        const char* set[] = {"a new name and an existing file saved together, rollback mode",
                             "a new name and an existing file saved together, write-ahead-log mode"};
        ops.push_back({inPlace[log], {QStringLiteral("saved.XYF")}, over(40), saveOf(60)});
        ops.push_back({shrinking[log], {QStringLiteral("saved.XYF")}, over(kLarge), saveOf(20)});
        ops.push_back({copy[log], {QStringLiteral("saved.XYF")},
                       [=](const QString& folder) {
                           over(kLarge)(folder);
                           XYFile(folder, QStringLiteral("small.XYF"), QStringLiteral("small"), 20, false);
                       },
                       [](const QString& folder, QString* error) {
                           return CopyFileReplacing(QDir(folder).filePath(QStringLiteral("small.XYF")),
                                                    QDir(folder).filePath(QStringLiteral("saved.XYF")), error);
                       }});
        const QStringList newAndExisting = {QStringLiteral("saved.XYF"), QStringLiteral("added.XYF")};
        ops.push_back({set[log], newAndExisting, over(40), [=](const QString& folder, QString* error) {
                           return SaveTogether(folder, newAndExisting, error);
                       }});
    }
    const QStringList existing = {QStringLiteral("saved.XYF"), QStringLiteral("other.XYF")};
    ops.push_back({"two existing files saved together, rollback mode", existing,
                   [](const QString& folder) {
                       XYFile(folder, QStringLiteral("saved.XYF"), QStringLiteral("old"), 40, false);
                       XYFile(folder, QStringLiteral("other.XYF"), QStringLiteral("old"), 50, false);
                   },
                   [=](const QString& folder, QString* error) { return SaveTogether(folder, existing, error); }});
    int round = 0;
    for (const Operation& op : ops) {
        SCOPED_TRACE(op.name);
        const Tally t = CutEverywhere(op, path(QStringLiteral("op%1").arg(++round)));
        std::cout << op.name << ": " << t.states << " states (" << t.atTheEnd << " after the save was done): "
                  << t.notSaved << " without the save after it was done, " << t.damaged << " damaged, " << t.third
                  << " neither old nor new, " << t.mixed << " sets mixed" << std::endl;
        EXPECT_EQ(t.notSaved + t.damaged + t.third + t.mixed, 0) << t.first.toStdString();
        EXPECT_GT(t.states, t.atTheEnd);
    }
}

// A file of a set that holds no database is replaced by an exchange of the
// two names (the file found checked once it left the name): a cut after the
// exchange, before the file found went, leaves it under the building name
// and the new file at the name. The next read ends the set all new, says
// nothing (nobody else wrote any of its files), and leaves the file found
// under no name.
TEST_F(PowerCutsTest, ASetCutAfterItsExchangeOverAFileThatHoldsNoDatabaseEndsAllNewOnceRead)
{
    ScopedScriptedResponder messages; // every question answered Yes
    const QByteArray notes = "field notes, not a database\n";
    const QString folder = path(QStringLiteral("set"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QStringList names = {QStringLiteral("notes.XYF"), QStringLiteral("other.XYF")};
    const QString found = QDir(folder).filePath(names[0]), other = QDir(folder).filePath(names[1]);
    ASSERT_TRUE(WriteFileBytes(found, notes));
    XYFile(folder, names[1], QStringLiteral("old"), 40, false);
    RecordReplaceConsent(found);
    RecordReplaceConsent(other);
    RecordedChanges record;
    record.start(folder);
    QString error;
    const bool saved = SaveTogether(folder, names, &error);
    record.stop();
    ASSERT_TRUE(saved) << error.toStdString();
    ASSERT_EQ(record.unfollowed().join(u'\n').toStdString(), "");
    record.layOut(record.last());
    const QStringList newViews = {EngineView(found), EngineView(other)};
    ASSERT_NE(newViews[0], kDamaged);
    const auto foundUnderABuildingName = [&] {
        for (const QString& hidden : HiddenFilesIn(folder))
            if (FileBytes(QDir(folder).filePath(hidden)) == notes)
                return true;
        return false;
    };
    int stopped = 0;
    for (const CutState& state : record.states()) {
        record.layOut(state);
        if (!foundUnderABuildingName() || EngineView(found) != newViews[0])
            continue;
        SCOPED_TRACE(state.moment);
        ++stopped;
        messages->clear();
        try {
            Database db(other, Database::Mode::ReadOnly);
        } catch (const DatabaseError& e) {
            ADD_FAILURE() << e.message().toStdString();
        }
        EXPECT_EQ((QStringList{EngineView(found), EngineView(other)}), newViews);
        EXPECT_TRUE(messages->messages().empty()) << messages->lastText().toStdString();
        EXPECT_FALSE(foundUnderABuildingName());
    }
    EXPECT_GT(stopped, 0);
}
