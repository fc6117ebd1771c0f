// ELEFAN I data copied from a grouped length-frequency file read into the
// shared data model.
#include "TestEnvironment.h"
#include "analyses/growth_lf/ElefanData.h"
#include "analyses/growth_lf/ElefanRestructure.h"
#include "core/MessageService.h"
#include "datafiles/DataReaders.h"
#include "datafiles/SharedData.h"
#include "storage/Database.h"

#include <gtest/gtest.h>

#include <vector>

namespace {
// One sample of a test file. Its frequencies start at the smallest class and include the empty
// ones; the year is fixed at 1995 by writeLfq.
struct FileSample {
    int day, month;
    std::vector<double> frequencies;
};

// A grouped file with smallest midlength 10 and class interval 2.
QString writeLfq(const QString& folder, const QString& name, const std::vector<FileSample>& samples)
{
    const QString path = CopyTemplateTo(QStringLiteral("LFQ"), folder, name);
    Database db(path);
    Transaction t(db);
    db.execute(QStringLiteral("INSERT INTO \"Grouped_LF\" VALUES ('Lutjanus', 'Reef', 'cm', 'FL', ?1, ?2, '')"),
               {10.0, 2.0});
    // Sample numbers start at 1 and follow the order of the vector, so the second sample given is
    // sample 2 in the checks and messages.
    int no = 0;
    for (const FileSample& s : samples) {
        ++no;
        db.execute(QStringLiteral("INSERT INTO \"Sample_LF\" (\"SampleNo\", \"Sampling_Day\", \"Sampling_Month\", "
                                  "\"Sampling_Year\") VALUES (?1, ?2, ?3, 1995)"),
                   {no, s.day, s.month});
        // Class c gets midlength 10 + 2c, so fifteen frequencies run from 10 to 38. Zeros are
        // written as rows too.
        for (std::size_t c = 0; c < s.frequencies.size(); ++c)
            db.execute(QStringLiteral("INSERT INTO \"GLF_Measures\" VALUES (?1, ?2, ?3)"),
                       {no, 10.0 + 2.0 * static_cast<double>(c), s.frequencies[c]});
    }
    t.commit();
    return path;
}

// ReadLFQ fills data shared by the whole program, so it is reset on both sides of each test to
// keep one test's file out of the next.
class ElefanFileTest : public TempDirTest {
protected:
    void SetUp() override { ResetSharedData(); }
    void TearDown() override { ResetSharedData(); }
};
} // namespace

TEST_F(ElefanFileTest, CopyKeepsTheFileAsReadWhateverIsReadLater)
{
    const QString first = writeLfq(dir_.path(), "first",
                                   {{15, 3, {0, 0, 0, 2, 6, 10, 6, 2, 0, 0, 1, 1, 0, 0, 0}},
                                    {1, 9, {0, 4, 9, 3, 0, 0, 0, 0, 5, 8, 2, 0, 0, 0, 0}}});
    ReadLFQ(first);
    ASSERT_FALSE(ReadError);
    const ElefanData data = CopyElefanDataFromSharedModel();
    const ElefanRestructured restructured = RestructureData(data);
    EXPECT_TRUE(CheckElefanData(data, restructured).ok);
    EXPECT_EQ(data.numSamples, 2);
    EXPECT_EQ(data.numClasses, 15);
    EXPECT_EQ(data.smallestML, 10.0f);
    EXPECT_EQ(data.largestML, 38.0f);
    EXPECT_EQ(data.classInterval, 2.0f);
    EXPECT_EQ(data.sampleDay(1), 15);
    EXPECT_EQ(data.sampleMonth(2), 9);
    // Samples and classes count from 1: class 6 of sample 1 is the sixth number listed, 10.
    EXPECT_EQ(data.frequencies(1, 6), 10.0f);
    // The first and last classes with fish, not the ends of the file: sample 1 has its first
    // non-zero frequency at index 3 (10 + 2 * 3 = 16) and its last at index 11 (32).
    EXPECT_EQ(data.firstML(1), 16.0f);
    EXPECT_EQ(data.lastML(1), 32.0f);
    EXPECT_EQ(data.firstML(2), 12.0f);
    EXPECT_EQ(data.lastML(2), 30.0f);

    // Another file read afterwards changes the shared model, not the copy.
    const QString second = writeLfq(dir_.path(), "second", {{1, 1, {5, 5, 5}}});
    // This file has one sample of three classes, so a copy still tied to the shared model would no
    // longer show two samples or a tenth class.
    ReadLFQ(second);
    ASSERT_FALSE(ReadError);
    EXPECT_EQ(data.numSamples, 2);
    EXPECT_EQ(data.frequencies(2, 10), 8.0f);
}

TEST_F(ElefanFileTest, FileWithAMonthOutsideTheYearIsRefused)
{
    // The reader refuses the stored month 14 itself, naming the sample.
    const QString path = writeLfq(dir_.path(), "month", {{15, 3, {0, 2, 6, 10, 6, 2, 0}}, {15, 14, {0, 0, 3, 8, 3, 0, 0}}});
    // Set up before the read, so that the refusal is captured and its text can be checked.
    ScopedScriptedResponder messages;
    ReadLFQ(path);
    EXPECT_TRUE(ReadError);
    // Only the start of the message is compared, up to the day and month; the wording after that
    // is left open.
    EXPECT_TRUE(messages->lastText().startsWith("The file " + path + " cannot be read: sample 2 is dated 15/14/"))
        << messages->lastText().toStdString();
}
