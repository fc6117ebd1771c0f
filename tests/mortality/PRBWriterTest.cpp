// The probabilities-of-capture writer: what it writes is what the reader
// reads, and a save that fails leaves the earlier file as it was.
#include "TestEnvironment.h"

#include "core/MessageService.h"
#include "core/ProgramFolder.h"
#include "datafiles/DataReaders.h"
#include "datafiles/PRBWriter.h"
#include "datafiles/SharedData.h"

#include <QFile>

namespace {
// Midlengths run from 7.5 in steps of 0.5, and probabilities climb by step until capped at 1: six
// classes with step 0.3 give 0.3, 0.6, 0.9, 1, 1, 1.
PRBFileContents Ogive(int classes, float step)
{
    PRBFileContents c;
    c.Speciesname = "Upeneus";
    c.Other_ID = "Gulf";
    c.Unit_Of_Measurement = "cm";
    c.Remarks = "Estimated from Length-converted Catch Curve";
    for (int i = 1; i <= classes; ++i)
        c.records.push_back({7.5 + 0.5 * (i - 1), std::min(1.0f, step * static_cast<float>(i))});
    return c;
}

class PRBWriterTest : public TempDirTest {
protected:
    void TearDown() override
    {
        // Runs after a failed ASSERT too, so a test that moved the program folder cannot leave
        // later tests without their templates.
        SetProgramFolder(programFolder_);
        ResetSharedData();
    }
    // Taken when the fixture is constructed, before a test body can change the folder.
    const QString programFolder_ = ProgramFolder();
    ScopedScriptedResponder messages;
};
} // namespace

TEST_F(PRBWriterTest, RecordsReadBackAndAFailedSaveKeepsTheEarlierFile)
{
    const QString file = path("ogive.prb");
    QString error;
    ASSERT_TRUE(WritePRBFile(file, Ogive(6, 0.3f), ComputedFrom::NoFile(), &error)) << error.toStdString();
    // Writing again replaces every record; nothing of the first save remains.
    ASSERT_TRUE(WritePRBFile(file, Ogive(4, 0.2f), ComputedFrom::NoFile(), &error)) << error.toStdString();
    // The reader returns nothing here: its outcome lands in the shared ReadError, ActiveDataHeader
    // and PRBTable.
    ReadPRB(file);
    ASSERT_FALSE(ReadError);
    EXPECT_EQ(ActiveDataHeader.SpeciesName, "Upeneus");
    EXPECT_EQ(ActiveDataHeader.OtherID, "Gulf");
    EXPECT_EQ(ActiveDataHeader.Unit, "cm");
    EXPECT_EQ(ActiveDataHeader.Remarks, "Estimated from Length-converted Catch Curve");
    ASSERT_EQ(ActiveDataHeader.NumClasses, 4);
    // Ogive sets no interval; 0.5 is the spacing of its midlengths.
    EXPECT_DOUBLE_EQ(ActiveDataHeader.ClassInterval, 0.5);
    const float probabilities[4] = {0.2f, 0.4f, 0.6f, 0.8f};
    for (int i = 1; i <= 4; ++i) {
        // Row 1 holds midlengths and row 2 probabilities, with records counted from 1.
        EXPECT_FLOAT_EQ(PRBTable(1, i), static_cast<float>(7.5 + 0.5 * (i - 1)));
        EXPECT_FLOAT_EQ(PRBTable(2, i), probabilities[i - 1]);
    }

    // Without its template the save fails, says why, and the file stays.
    QFile before(file);
    ASSERT_TRUE(before.open(QIODevice::ReadOnly));
    const QByteArray bytes = before.readAll();
    before.close();
    SetProgramFolder(path("no-templates"));
    // Nine classes against the four on disk: a save that went through would change the bytes
    // compared below.
    EXPECT_FALSE(WritePRBFile(file, Ogive(9, 0.1f), ComputedFrom::NoFile(), &error));
    EXPECT_FALSE(error.isEmpty());
    QFile after(file);
    ASSERT_TRUE(after.open(QIODevice::ReadOnly));
    EXPECT_EQ(after.readAll(), bytes);
    EXPECT_FALSE(WritePRBFile(path("missing/ogive.prb"), Ogive(3, 0.3f), ComputedFrom::NoFile(), &error));
    EXPECT_FALSE(QFile::exists(path("missing/ogive.prb")));
}
