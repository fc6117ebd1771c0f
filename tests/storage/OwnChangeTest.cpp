// Whose a change of a data file is: the table of what the files show and
// the answer, row by row. Every row is a situation the program meets: a
// save killed in its write, another program's copy over the file in place,
// a disk mounted again, an undo by the engine or by another program.
#include "storage/FileIdentity.h"
#include "storage/OwnChange.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct Row {
    const char* situation;
    ChangeEvidence evidence;
    Whose expected;
};

ChangeEvidence Journal(JournalMark mark, bool firstPageWritten = false)
{
    ChangeEvidence e;
    e.hotJournal = true;
    e.mark = mark;
    e.firstPageWritten = firstPageWritten;
    return e;
}

// What the record of a set shows: the content measured (with a hot journal,
// the journal undone on a copy), whether the state still holds, and with a
// hot journal whether every page as it lies is the journal's copy or the
// page the save's write puts there.
enum class AsLies { StateHolds, WriteHalfDone, Unexplained };
ChangeEvidence Recorded(ChangeEvidence e, HeldContent content, AsLies asLies = AsLies::Unexplained)
{
    e.stateRecorded = true;
    e.stateHolds = asLies == AsLies::StateHolds;
    e.writeExplains = asLies == AsLies::WriteHalfDone;
    e.contentRecorded = true;
    e.content = content;
    return e;
}

ChangeEvidence NoJournal() { return {}; }

// The program's own journal of a small file whose first page is still the
// journal's copy (the write had not reached the file), and whether undoing it
// on a copy changed what the file holds.
ChangeEvidence Unreached(bool undoChanges)
{
    ChangeEvidence e = Journal(JournalMark::ThisFile);
    e.firstPageUnwritten = true;
    e.undoChangesFile = undoChanges;
    return e;
}

const Row kRows[] = {
    // A single file (no record of a set): the journal's mark and first page.
    {"no journal, nothing recorded", NoJournal(), Whose::Untouched},
    {"own mark of this file", Journal(JournalMark::ThisFile), Whose::OwnWrite},
    {"first page written by the journal's write", Journal(JournalMark::None, true), Whose::OwnWrite},
    {"own mark of another file", Journal(JournalMark::AnotherFile), Whose::AnotherFilesJournal},
    {"own mark of another file, the first page the write's (new inode numbers after a remount)",
     Journal(JournalMark::AnotherFile, true), Whose::OwnWrite},
    {"a stranger's journal", Journal(JournalMark::None), Whose::NotProven},
    {"own mark, the write had not reached the file, its undo changes nothing", Unreached(false), Whose::OwnWrite},
    {"own mark, the write had not reached the file, a copy put over it in place since", Unreached(true),
     Whose::OwnWriteOverAnother},

    // A target of a set with its journal hot: the undo on a copy, and the
    // file as it lies, decide.
    {"own journal, content not yet measured", Recorded(Journal(JournalMark::ThisFile), HeldContent::NotRead),
     Whose::MeasureContent},
    {"own journal, killed before it wrote the file",
     Recorded(Journal(JournalMark::ThisFile), HeldContent::AsBefore, AsLies::StateHolds), Whose::OwnWrite},
    {"own journal, killed half-way through its pages",
     Recorded(Journal(JournalMark::ThisFile), HeldContent::AsBefore, AsLies::WriteHalfDone), Whose::OwnWrite},
    {"own journal holding every page, a look-alike copied over the file in place since",
     Recorded(Journal(JournalMark::ThisFile), HeldContent::AsBefore), Whose::OwnWriteOverAnother},
    {"own journal, a copy put over the file in place since",
     Recorded(Journal(JournalMark::ThisFile), HeldContent::Other), Whose::OwnWriteOverAnother},
    {"own journal by the first page, copied over since", Recorded(Journal(JournalMark::None, true), HeldContent::Other),
     Whose::OwnWriteOverAnother},
    {"journal marked for another file (new inode numbers after a remount), the write half done",
     Recorded(Journal(JournalMark::AnotherFile), HeldContent::AsBefore, AsLies::WriteHalfDone), Whose::OwnWrite},
    {"journal marked for another file, content not the save's",
     Recorded(Journal(JournalMark::AnotherFile), HeldContent::Other), Whose::AnotherFilesJournal},
    {"a stranger's journal whose undo gives the content back, the file not written since",
     Recorded(Journal(JournalMark::None), HeldContent::AsBefore, AsLies::StateHolds), Whose::OwnWrite},
    {"a stranger's journal whose write is not the save's", Recorded(Journal(JournalMark::None), HeldContent::AsBefore),
     Whose::NotProven},
    {"a stranger's journal whose undo gives another content", Recorded(Journal(JournalMark::None), HeldContent::Other),
     Whose::NotProven},

    // A target of a set without a journal: the state, then the content.
    {"state holds (time too)", Recorded(NoJournal(), HeldContent::NotRead, AsLies::StateHolds), Whose::Untouched},
    {"time moved, content not yet measured", Recorded(NoJournal(), HeldContent::NotRead), Whose::MeasureContent},
    {"time moved by an undo (the engine's, or another program's of the set's journal)",
     Recorded(NoJournal(), HeldContent::AsBefore), Whose::Untouched},
    {"the save's commit went in", Recorded(NoJournal(), HeldContent::New), Whose::NewContent},
    {"a look-alike copied over it in place (same header and size)", Recorded(NoJournal(), HeldContent::Other),
     Whose::Another},
};

TEST(OwnChangeTest, EachSituationIsAnsweredByItsRow)
{
    for (const Row& row : kRows) {
        SCOPED_TRACE(row.situation);
        EXPECT_EQ(WhoseChange(row.evidence), row.expected);
    }
}

// A record of a set that keeps the state alone (an earlier version): a
// moved time is never the program's, whatever its note said, unless the
// file holds the new content.
TEST(OwnChangeTest, AStateWithoutContentTrustsNoMovedTime)
{
    ChangeEvidence e;
    e.stateRecorded = true;
    e.stateHolds = false;
    EXPECT_EQ(WhoseChange(e), Whose::MeasureContent);
    e.content = HeldContent::Other;
    EXPECT_EQ(WhoseChange(e), Whose::Another);
    e.content = HeldContent::New;
    EXPECT_EQ(WhoseChange(e), Whose::NewContent);
}

// The same inode is the same file on its disk mounted again under another
// device number, where the file system's own number is the same; not on
// another disk.
TEST(OwnChangeTest, AFileIsTheSameOnItsDiskMountedAgain)
{
    const DiskFileKey recorded{0x701, 0x1234abcd5678ef00u, 12};
    struct Case {
        const char* situation;
        DiskFileKey now;
        bool same;
    } cases[] = {
        {"the same mount", {0x701, 0x1234abcd5678ef00u, 12}, true},
        {"mounted again through another loop device", {0x702, 0x1234abcd5678ef00u, 12}, true},
        {"another disk, the same inode number", {0x702, 0x99u, 12}, false},
        {"another file on the same disk", {0x701, 0x1234abcd5678ef00u, 13}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.situation);
        EXPECT_EQ(SameDiskFile(recorded, c.now), c.same);
    }
}

} // namespace
