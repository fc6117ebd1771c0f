// The growth-increment and length-at-age writers: what they write reads back,
// and a save that fails leaves the earlier file as it was.
#include "GrowthIncrementRead.h"
#include "TestEnvironment.h"

#include "core/MessageService.h"
#include "core/ProgramFolder.h"
#include "core/SettingsStore.h"
#include "datafiles/DataReaders.h"
#include "datafiles/FileHelpers.h"
#include "datafiles/GINWriter.h"
#include "datafiles/LAAWriter.h"
#include "datafiles/SharedData.h"
#include "storage/Database.h"

#include <QFile>

namespace {
// Writes a small growth-increment file and a small length-at-age file into the test's folder,
// reads each back and compares it with the contents given to the writer. Each test then makes a
// save fail and compares the file's bytes with those taken just before. The growth-increment test
// reads through the program's reader, which leaves its result in shared globals, while the
// length-at-age test queries the tables directly. The fixture puts back the program folder and the
// shared data after each test.
QByteArray Bytes(const QString& file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class LinkFilesTest : public TempDirTest {
protected:
    void TearDown() override
    {
        SetProgramFolder(programFolder_);
        ResetSharedData();
    }
    // Set while the fixture is constructed, before a test body can point the program folder
    // elsewhere, so TearDown has the original to restore.
    const QString programFolder_ = ProgramFolder();
    ScopedScriptedResponder messages;
};
} // namespace

TEST_F(LinkFilesTest, GrowthIncrementsReadBackInLinkOrder)
{
    GINFileContents c;
    c.Speciesname = "Sardinella";
    c.Other_ID = "Bay";
    c.Unit_Of_Measurement = "cm";
    c.Type_Of_Measurement = "Others/Unknown";
    c.Remarks = "first; Generated from linking of means";
    // The link of 2001 stands before the one of 2000, so a writer or reader that sorted by date
    // would fail the comparison below.
    c.records = {{15, 3, 2001, 12.5f, 1, 9, 2001, 15.25f}, {1, 1, 2000, 4, 31, 12, 2000, 9}};
    const QString file = path("links.GIN");
    QString error;
    ASSERT_TRUE(WriteGINFile(file, c, ComputedFrom::NoFile(), &error)) << error.toStdString();
    ReadAndCommitGIN(file);
    ASSERT_FALSE(ReadError);
    EXPECT_EQ(ActiveDataHeader.SpeciesName, "Sardinella");
    EXPECT_EQ(ActiveDataHeader.Unit, "cm");
    ASSERT_EQ(ActiveDataHeader.NumSamples, 2);
    const float first[8] = {15, 3, 2001, 12.5f, 1, 9, 2001, 15.25f};
    const float second[8] = {1, 1, 2000, 4, 31, 12, 2000, 9};
    // Both indices count from 1, the field first and the link second: GINTable(4, 1) is 12.5 and
    // GINTable(8, 2) is 9.
    for (int k = 1; k <= 8; ++k) {
        EXPECT_FLOAT_EQ(GINTable(k, 1), first[k - 1]) << k;
        EXPECT_FLOAT_EQ(GINTable(k, 2), second[k - 1]) << k;
    }

    // Without its template the save fails, says why, and the file stays.
    const QByteArray before = Bytes(file);
    SetProgramFolder(path("no-templates"));
    // With one record fewer the contents differ from those on disk, so a save that went through
    // would show in the bytes.
    c.records.pop_back();
    EXPECT_FALSE(WriteGINFile(file, c, ComputedFrom::NoFile(), &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(Bytes(file), before);
}

TEST_F(LinkFilesTest, LengthAtAgeReadsBackWithItsHeader)
{
    LAAFileContents c;
    c.Speciesname = "Sardinella";
    c.Other_ID = "Bay";
    c.Sampling_Date = QDate(2026, 12, 12);
    c.Unit_Of_Length_Measurement = "cm";
    c.Type_Of_Measurement = "Others/Unknown";
    c.Unit_Of_Age_Measurement = "years";
    c.Remarks = "; Generated from linking of means";
    c.records = {{1.0217f, 12, 1}, {1.5258f, 15, 1}, {2.0217f, 18, 1}};
    const QString file = path("ages.LAA");
    QString error;
    ASSERT_TRUE(WriteLAAFile(file, c, ComputedFrom::NoFile(), &error)) << error.toStdString();
    {
        // The block closes this connection before the file's bytes are taken and the next saves
        // are tried.
        Database db(file, Database::Mode::ReadOnly);
        const auto header = db.rows(QStringLiteral("SELECT Speciesname, Other_ID, Sampling_Date, "
                                                   "Unit_Of_Length_Measurement, Type_Of_Measurement, "
                                                   "Unit_Of_Age_Measurement, Remarks FROM LAA"));
        ASSERT_EQ(header.size(), 1u);
        EXPECT_EQ(header[0][0].toString(), "Sardinella");
        // The date column holds a serial day number, hence the conversion before comparing.
        EXPECT_EQ(SerialToDate(header[0][2].toDouble()), QDate(2026, 12, 12));
        EXPECT_EQ(header[0][5].toString(), "years");
        // Ordering by rowid pairs row i with records[i].
        const auto rows = db.rows(QStringLiteral("SELECT Age, Length, WF FROM LAA_Measures ORDER BY rowid"));
        ASSERT_EQ(rows.size(), 3u);
        for (std::size_t i = 0; i < 3; ++i) {
            EXPECT_FLOAT_EQ(rows[i][0].toFloat(), c.records[i].Age);
            EXPECT_FLOAT_EQ(rows[i][1].toFloat(), c.records[i].Length);
            EXPECT_FLOAT_EQ(rows[i][2].toFloat(), 1.0f);
        }
    }
    const QByteArray before = Bytes(file);
    // The program folder is still the original here, so this failure comes from the target's
    // folder, not from the templates.
    EXPECT_FALSE(WriteLAAFile(path("missing/ages.LAA"), c, ComputedFrom::NoFile(), &error));
    EXPECT_FALSE(QFile::exists(path("missing/ages.LAA")));
    SetProgramFolder(path("no-templates"));
    EXPECT_FALSE(WriteLAAFile(file, c, ComputedFrom::NoFile(), &error));
    EXPECT_EQ(Bytes(file), before);
}
