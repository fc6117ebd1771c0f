// A save over a file that holds no database (notes in a text file) builds
// its new file beside, exchanges the two names, and checks the file found
// once it has left the name: unchanged, it goes; changed (another program
// emptying it to make a data file of it, or writing on in it), it is put
// back. Killed at any call of the save once its new file is complete, with
// another program emptying or appending to the file found just before, the
// next read never loses that program's file: it is at its name, or kept
// aside under a name of its own that one message names, in words true to
// what happened. A save of several files that leaves such a file tells it
// once, and the next read leaves it too, saying nothing.
#include "FileContents.h"
#include "HostileFilesFixture.h"
#include "KilledSave.h"
#include "OtherProgram.h"
#include "PowerCuts.h"
#include "WriteSteps.h"

#include "core/MessageService.h"
#include "core/ReplaceConsent.h"
#include "storage/Database.h"
#include "storage/FileIdentity.h"
#include "storage/TemplateFileSave.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <iostream>
#include <memory>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
using StoppedExchangeTest = AnotherProgramTest;

const QByteArray kNotes = "field notes, not a database\n";
const QString kSaved = QStringLiteral("saved over the notes");
const QString kNotesName = QStringLiteral("notes.LFQ");

// What another program does to the file found at the name.
enum class Act { Nothing, Empties, Appends };

const char* ActName(Act act)
{
    return act == Act::Nothing ? "nothing" : act == Act::Empties ? "empties it" : "appends to it";
}

// The file found at a name, as another program holds it open.
class FileFound {
public:
    FileFound(const QString& target, Act act) : act_(act)
    {
        fd_ = ::open(QFile::encodeName(target).constData(), O_RDWR | O_CLOEXEC);
        struct stat st {};
        EXPECT_EQ(::fstat(fd_, &st), 0);
        inode_ = st.st_ino;
    }
    ~FileFound() { ::close(fd_); }
    FileFound(const FileFound&) = delete;
    FileFound& operator=(const FileFound&) = delete;

    // The program acts now: empties the file or appends to it.
    void act()
    {
        struct stat st {};
        if (act_ == Act::Empties) {
            EXPECT_EQ(::ftruncate(fd_, 0), 0);
        } else if (act_ == Act::Appends && ::fstat(fd_, &st) == 0) {
            EXPECT_EQ(::pwrite(fd_, "more notes\n", 11, st.st_size), 11);
        }
    }
    // What it holds, whatever its name.
    QByteArray bytes() const
    {
        struct stat st {};
        QByteArray all(::fstat(fd_, &st) == 0 ? qsizetype(st.st_size) : 0, '\0');
        return ::pread(fd_, all.data(), size_t(all.size()), 0) == all.size() ? all : QByteArray("<unreadable>");
    }
    bool changed() const { return bytes() != kNotes; }
    // Its names in folder (none once it was removed).
    QStringList namesIn(const QString& folder) const
    {
        QStringList names;
        for (const QString& name : QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System))
            if (IdentityOf(QDir(folder).filePath(name)).inode == inode_)
                names << name;
        return names;
    }

private:
    Act act_;
    int fd_ = -1;
    ino_t inode_ = 0;
};

// Whether file is a data file that holds the new content of the saves here.
bool HoldsSaved(const QString& file)
{
    return EngineContentInPlace(file).contains(kSaved);
}

// The notes at the name, with a data file beside them for a set (other,
// in write-ahead-log mode with logMode), each agreed to be replaced.
QString PutNotes(const QString& folder, bool set, bool logMode = false)
{
    EXPECT_TRUE(QDir().mkpath(folder));
    const QString notes = QDir(folder).filePath(kNotesName);
    EXPECT_TRUE(WriteFileBytes(notes, kNotes));
    RecordReplaceConsent(notes);
    if (set) {
        const QString other = WriteLfq(folder, QStringLiteral("other"));
        if (logMode)
            UseLog(other);
        RecordReplaceConsent(other);
    }
    return notes;
}

// The save of the notes alone, or with the data file beside it as a set.
bool Save(const QString& folder, bool set, QString* error)
{
    std::vector<TemplateFilePart> parts;
    parts.emplace_back(QDir(folder).filePath(kNotesName), QStringLiteral("LFQ"), GroupedWriter(kSaved));
    if (set)
        parts.emplace_back(QDir(folder).filePath(QStringLiteral("other.LFQ")), QStringLiteral("LFQ"),
                           GroupedWriter(kSaved));
    return SaveFilesFromTemplate(parts, WhenOneIsKept::WriteNone, error);
}

// A read of each target as a window reads it (which settles what a killed
// save left beside it): the data file of the set first, then the notes.
void ReadAsAWindow(const QString& folder, bool set)
{
    QStringList targets = {kNotesName};
    if (set)
        targets.prepend(QStringLiteral("other.LFQ"));
    for (const QString& target : targets) {
        try {
            Database db(QDir(folder).filePath(target), Database::Mode::ReadOnly);
        } catch (const DatabaseError&) {
            // The notes, still at their name: no data file.
        }
    }
}

// The save (Save) in a child process killed at the n-th call that changes
// the folder once the notes' turn comes (the new file complete; of a set,
// the other file written), the other program given each such call first,
// with the names the file found has then.
ChildEnd SaveKilledAt(const QString& folder, bool set, int n,
                      const std::function<void(int call, const QStringList& names)>& otherProgram,
                      const FileFound& found)
{
    return RunDyingAtTick(n, [&](const std::function<void()>& die) {
        bool turn = false;
        ObserveWriteSteps([&](const QString& step) {
            turn = turn || step == (set ? QStringLiteral("target replaced") : QStringLiteral("new file complete"));
        });
        int calls = 0;
        RecordedChanges seam;
        seam.start(folder, [&] {
            if (!turn)
                return;
            otherProgram(++calls, found.namesIn(folder));
            die();
        });
        QString error;
        Save(folder, set, &error);
    });
}

// The messages of the responder that name path.
int MessagesNaming(const ScriptedMessageResponder& messages, const QString& path)
{
    return int(std::count_if(messages.messages().begin(), messages.messages().end(),
                             [&](const MessageRecord& m) { return m.text.contains(QDir::toNativeSeparators(path)); }));
}
} // namespace

// A save of the notes alone, and as a set with a data file, killed at every
// call that changes the folder once the notes' turn comes (before the
// exchange, between it and the check, between the check and the exchange
// back or the removal, after either). Another program empties or appends
// to the file found at the call before, where it was still at its name (so
// that the save's check finds it changed, and a kill before the exchange
// back leaves it under the building name), or at the kill itself, wherever
// it lay (under the building name, as the kill left it); or does nothing.
// After the next read a file that program changed still has a name: its
// own, or one that no hidden file has, named in one message that says
// "emptied" or "changed" as it was; an unchanged one is at its name or went
// as the save put its new file there. Nothing hidden is left once a minute
// has passed, nothing is called a data file that another program wrote, and
// the set ends all old, all new, or with the notes left and the other new.
TEST_F(StoppedExchangeTest, AKillAtAnyCallOfTheExchangeNeverLosesTheFileFoundThatAnotherProgramChanged)
{
    ScopedScriptedResponder messages; // every question answered Yes
    int round = 0;
    struct Row {
        Act act;
        bool atTheKill; // else at the call before, at the name
    };
    const Row rows[] = {{Act::Nothing, false},
                        {Act::Empties, false},
                        {Act::Empties, true},
                        {Act::Appends, false},
                        {Act::Appends, true}};
    for (const bool set : {false, true})
        for (const Row& row : rows) {
            const Act act = row.act;
            const std::string name = std::string(set ? "a set" : "one file") + ", the other program " + ActName(act) +
                                     (act == Act::Nothing ? ""
                                      : row.atTheKill     ? " at the kill"
                                                          : " at the call before, at its name");
            SCOPED_TRACE(name);
            int keptAside = 0, awayAtAKill = 0, kills = 0;
            for (int n = 1;; ++n) {
                SCOPED_TRACE(n);
                const QString folder = path(QStringLiteral("round%1").arg(++round));
                const QString notes = PutNotes(folder, set);
                const QString other = QDir(folder).filePath(QStringLiteral("other.LFQ"));
                const QByteArray otherBefore = set ? FileBytes(other) : QByteArray();
                FileFound found(notes, act);
                const ChildEnd end = SaveKilledAt(
                    folder, set, n,
                    [&](int call, const QStringList& names) {
                        if (row.atTheKill ? call == n && !names.isEmpty() : call == n - 1 && names.contains(kNotesName))
                            found.act();
                    },
                    found);
                ASSERT_NE(end, ChildEnd::Crashed);
                if (end == ChildEnd::DiedAtTick) {
                    ++kills;
                    const QStringList names = found.namesIn(folder);
                    awayAtAKill += !names.isEmpty() && !names.contains(kNotesName);
                }

                messages->clear();
                ReadAsAWindow(folder, set);
                const std::vector<MessageRecord> said = messages->messages();
                AgeHiddenFiles(folder);
                ReadAsAWindow(folder, set);
                EXPECT_EQ(HiddenFilesIn(folder).join(u' ').toStdString(), "");
                EXPECT_EQ(messages->messages().size(), said.size()) << messages->lastText().toStdString();
                EXPECT_LE(said.size(), 1u) << messages->lastText().toStdString();
                for (const MessageRecord& m : said)
                    EXPECT_FALSE(m.text.contains(QStringLiteral("a data file that another program wrote")))
                        << m.text.toStdString();

                const QStringList names = found.namesIn(folder);
                const bool notesNew = HoldsSaved(notes);
                EXPECT_TRUE(notesNew || FileBytes(notes) == found.bytes()) << FileBytes(notes).toStdString();
                if (!names.isEmpty() && names.front() != kNotesName) {
                    // Kept aside: under a name of its own, named in the one message.
                    ++keptAside;
                    EXPECT_TRUE(found.changed());
                    EXPECT_FALSE(names.front().startsWith(u'.')) << names.front().toStdString();
                    const QString kept = QDir(folder).filePath(names.front());
                    ASSERT_EQ(MessagesNaming(*messages, kept), 1) << messages->lastText().toStdString();
                    const QString words = found.bytes().isEmpty() ? QStringLiteral("which another program emptied")
                                                                  : QStringLiteral("which another program changed");
                    EXPECT_TRUE(said.front().text.contains(words)) << said.front().text.toStdString();
                    EXPECT_TRUE(notesNew);
                } else if (names.isEmpty()) {
                    // Gone only as what the new file replaced, unchanged.
                    EXPECT_FALSE(found.changed()) << found.bytes().toStdString();
                    EXPECT_TRUE(notesNew);
                }
                if (set) {
                    // All old, all new, or the notes that the other program
                    // changed left as it left them and the other new.
                    const bool otherNew = HoldsSaved(other);
                    EXPECT_TRUE(otherNew || FileBytes(other) == otherBefore);
                    EXPECT_TRUE(otherNew || !notesNew);
                    EXPECT_TRUE(notesNew || found.changed() || !otherNew);
                }
                if (end == ChildEnd::Finished)
                    break;
                ASSERT_LT(n, 500);
            }
            std::cout << name << ": " << kills << " kills, " << awayAtAKill
                      << " with the file found away from its name, " << keptAside << " kept aside" << std::endl;
            EXPECT_GT(awayAtAKill, 0);
            if (act != Act::Nothing)
                EXPECT_GT(keptAside, 0);
            else
                EXPECT_EQ(keptAside, 0);
        }
}

// A save of the notes with a data file as a set, while another program
// empties the notes, or appends to them, at one call of the save that
// changes the folder, for each call in turn. Where it did so at the name
// once the set's record was written (the file the record keeps is no longer
// the one there), the set leaves that program's file as it left it (put
// back, where the exchange had taken it already), saves the other,
// and says so once: that the notes were emptied, or changed (never that
// they hold a data file that another program wrote), and that the other
// file was saved. Before the record, the set saves both, or is refused
// whole (notes emptied before the save looked at them are an empty data
// file, whose content cannot be read). Either way no record is left, and
// the next read leaves every file as it is and says nothing. The other file
// in either journal mode.
TEST_F(StoppedExchangeTest, ASetTellsOnceInTrueWordsThatItLeftAFileAnotherProgramChangedAndTheNextReadLeavesIt)
{
    ScopedScriptedResponder messages; // every question answered Yes
    int round = 0;
    for (const bool logMode : {false, true})
        for (const Act act : {Act::Empties, Act::Appends}) {
            const std::string name =
                std::string(logMode ? "write-ahead-log mode" : "rollback mode") + ", the other program " + ActName(act);
            SCOPED_TRACE(name);
            int moments = 0, leftCount = 0;
            for (int moment = 1; moment == 1 || moment <= moments; ++moment) {
                SCOPED_TRACE(moment);
                const QString folder = path(QStringLiteral("round%1").arg(++round));
                const QString notes = PutNotes(folder, true, logMode);
                const QString other = QDir(folder).filePath(QStringLiteral("other.LFQ"));
                FileFound found(notes, act);
                bool afterTheRecord = false, atItsName = false;
                int calls = 0;
                RecordedChanges seam;
                seam.start(folder, [&] {
                    if (++calls != moment)
                        return;
                    afterTheRecord = !QDir(folder)
                                          .entryList({QStringLiteral(".*.tanvo-set-*")}, QDir::Files | QDir::Hidden)
                                          .isEmpty();
                    atItsName = found.namesIn(folder).contains(kNotesName);
                    found.act();
                });
                QString error;
                const bool saved = Save(folder, true, &error);
                seam.stop();
                moments = std::max(moments, calls);

                const bool left = found.namesIn(folder).value(0) == kNotesName && HoldsSaved(other);
                if (afterTheRecord && atItsName) {
                    EXPECT_TRUE(left) << error.toStdString();
                }
                EXPECT_FALSE(error.contains(QStringLiteral("a data file that another program wrote")))
                    << error.toStdString();
                if (saved) {
                    EXPECT_TRUE(HoldsSaved(notes));
                    EXPECT_TRUE(HoldsSaved(other));
                } else if (left) {
                    ++leftCount;
                    EXPECT_EQ(FileBytes(notes), found.bytes());
                    const QString how =
                        found.bytes().isEmpty() ? QStringLiteral("was emptied") : QStringLiteral("was changed");
                    EXPECT_EQ(
                        error.toStdString(),
                        QStringLiteral("The file %1 %2 by another program while the files were being saved, and was "
                                       "left as it was. The files were saved in part: %3 was saved.")
                            .arg(QDir::toNativeSeparators(notes), how, QDir::toNativeSeparators(other))
                            .toStdString());
                } else {
                    // Refused whole: every file as it was.
                    EXPECT_FALSE(afterTheRecord) << error.toStdString();
                    EXPECT_EQ(FileBytes(notes), found.bytes());
                    EXPECT_FALSE(HoldsSaved(other));
                }
                EXPECT_EQ(HiddenFilesIn(folder).join(u' ').toStdString(), "");

                const QByteArray theirs = FileBytes(notes);
                messages->clear();
                ReadAsAWindow(folder, true);
                AgeHiddenFiles(folder);
                ReadAsAWindow(folder, true);
                EXPECT_TRUE(messages->messages().empty()) << messages->lastText().toStdString();
                EXPECT_EQ(FileBytes(notes), theirs);
            }
            std::cout << name << ": " << moments << " moments, the notes left at " << leftCount << std::endl;
            EXPECT_GT(leftCount, 0);
        }
}

// A set killed once its exchange took the notes from their name, its
// records rewritten as an earlier version wrote them (nothing kept of the
// files put by their names, no note of the exchange): nothing proves the
// notes under the building name unchanged, so the next read keeps them
// aside under a name of their own, with their bytes, says so in its one
// message, and ends the set all new.
TEST_F(StoppedExchangeTest, AFileFoundThatNothingProvesUnchangedIsKeptAsideAndNamed)
{
    ScopedScriptedResponder messages; // every question answered Yes
    QString folder, notes;
    std::unique_ptr<FileFound> found;
    // Killed at each call in turn until the notes are under the building name.
    for (int n = 1; !found || found->namesIn(folder).contains(kNotesName); ++n) {
        ASSERT_LT(n, 50);
        folder = path(QStringLiteral("earlier%1").arg(n));
        notes = PutNotes(folder, true);
        found = std::make_unique<FileFound>(notes, Act::Nothing);
        ASSERT_EQ(SaveKilledAt(
                      folder, true, n, [](int, const QStringList&) {}, *found),
                  ChildEnd::DiedAtTick);
        ASSERT_FALSE(found->namesIn(folder).isEmpty()) << "the notes went before the kill";
    }
    for (const QString& name : QDir(folder).entryList(QDir::Files | QDir::Hidden)) {
        const QString hidden = QDir(folder).filePath(name);
        if (name.endsWith(QStringLiteral("-found"))) {
            ASSERT_TRUE(QFile::remove(hidden));
        } else if (name.contains(QStringLiteral(".tanvo-set-"))) {
            QStringList lines = QString::fromUtf8(FileBytes(hidden)).split(u'\n', Qt::SkipEmptyParts);
            ASSERT_EQ(lines.value(0), QStringLiteral("tanvo-set 7"));
            lines[0] = QStringLiteral("tanvo-set 5");
            lines.removeLast(); // the note of the write begun
            lines.removeLast(); // the slot for the state an undo leaves
            for (QString& line : lines) {
                QStringList fields = line.split(u'\t');
                if (fields.value(3) == QStringLiteral("rename") || fields.value(3) == QStringLiteral("new"))
                    fields[4].clear();
                if (fields.value(0) == QStringLiteral("file"))
                    fields = fields.mid(0, 7); // no digest of pages
                line = fields.join(u'\t');
            }
            ASSERT_TRUE(WriteFileBytes(hidden, (lines.join(u'\n') + u'\n').toUtf8()));
        }
    }

    messages->clear();
    ReadAsAWindow(folder, true);
    const QString kept = notes + QStringLiteral(".before-recovery");
    EXPECT_EQ(found->namesIn(folder), QStringList{QFileInfo(kept).fileName()});
    EXPECT_EQ(FileBytes(kept), kNotes);
    EXPECT_TRUE(HoldsSaved(notes));
    EXPECT_TRUE(HoldsSaved(QDir(folder).filePath(QStringLiteral("other.LFQ"))));
    ASSERT_EQ(messages->messages().size(), 1u);
    EXPECT_TRUE(messages->lastText().contains(
        QStringLiteral("The file that was at %1 is kept as %2: whether another program changed it meanwhile cannot be "
                       "told.")
            .arg(QDir::toNativeSeparators(notes), QDir::toNativeSeparators(kept))))
        << messages->lastText().toStdString();
    EXPECT_EQ(HiddenFilesIn(folder), QStringList());
}
