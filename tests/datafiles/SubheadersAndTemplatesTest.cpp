/*
 * Checks two things against real files in a temporary folder: how sample subheaders survive a trip
 * through a grouped length-frequency file, and how a new data file is made from its template. The
 * subheader test fills a template copy by SQL, reads it with ReadSubheaders, writes it back
 * through writeWhole and looks at the table again, since stored Nulls can't all be seen in the
 * values read. The template tests script the user's answers through a responder, then compare the
 * recorded messages and the files on disk with what each answer should lead to.
 */
#include "LfqFixture.h"
#include "TestEnvironment.h"

#include "core/MessageService.h"
#include "datafiles/FileTemplates.h"
#include "datafiles/LFQWriter.h"
#include "datafiles/SampleSubheaders.h"
#include "storage/Database.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {
// Hashes the whole content, so two equal digests stand for files that match byte for byte.
QByteArray digest(const QString& path)
{
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha1);
}

// The whole grouped file written with the sample headers, one class of
// frequency 0 per sample.
bool writeWhole(const QString& path, const std::vector<SampleSubheader>& subheaders)
{
    LFQHeader header;
    header.SmallestML = 10;
    header.ClassInterval = 2;
    const int samples = static_cast<int>(subheaders.size());
    QString error;
    // The frequency array is sized from the header count, so five subheaders get bounds 1 to 5 by
    // 1 to 1.
    const bool written = WriteLFQFile(path, header, subheaders, Array2<double>(1, samples, 1, 1, 0.0), &error);
    // EXPECT rather than ASSERT, because a fatal assertion can't be used in a function that
    // returns a value; callers assert on the result instead.
    EXPECT_TRUE(written) << error.toStdString();
    return written;
}
} // namespace

using SubheadersTest = TempDirTest;

TEST_F(SubheadersTest, NullFieldsReadAsZeroOrEmptyAndRowsComeInSampleOrder)
{
    const QString path = CopyTemplateTo("LFQ", dir_.path());
    {
        // The inner scope closes this connection before the file is read. The rows go in as 3, 1,
        // 2, so insertion order can't pass for sample order.
        Database db(path);
        db.execute("INSERT INTO \"Sample_LF\" (\"SampleNo\", \"Sampling_Day\", \"Area\") VALUES (3, 30, 'C')");
        db.execute("INSERT INTO \"Sample_LF\" (\"SampleNo\", \"Sampling_Day\", \"Depth\", \"Vessel\") "
                   "VALUES (1, 10, 55.5, 'Ship')");
        db.execute("INSERT INTO \"Sample_LF\" (\"SampleNo\", \"Sampling_Day\") VALUES (2, 20)");
    }
    const auto rows = ReadSubheaders(path);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].SampleNo, 1);
    EXPECT_EQ(rows[1].SampleNo, 2);
    EXPECT_EQ(rows[2].SampleNo, 3);
    EXPECT_DOUBLE_EQ(rows[0].Depth, 55.5);
    EXPECT_EQ(rows[0].Vessel, "Ship");
    EXPECT_DOUBLE_EQ(rows[2].Depth, 0);
    EXPECT_TRUE(rows[2].Vessel.isEmpty());
    EXPECT_EQ(rows[2].Area, "C");

    // Read and written back (the editor's save writes the whole file), what
    // was stored empty stays Null and the rest keeps its value; the date is
    // always written.
    ASSERT_TRUE(writeWhole(path, rows));
    // Fields 0 to 3 lose their Null mark in the expected rows: the month, for one, was never
    // inserted but comes back as a written 0.
    std::vector<SampleSubheader> datesWritten = rows;
    for (SampleSubheader& r : datesWritten)
        for (int field = 0; field < 4; ++field)
            r.setNull(field, false);
    EXPECT_EQ(ReadSubheaders(path), datesWritten);
    {
        Database db(path);
        // Samples 2 and 3 match; sample 1 has a depth and a vessel.
        EXPECT_EQ(db.scalar("SELECT count(*) FROM \"Sample_LF\" WHERE \"Depth\" IS NULL AND \"Wt_Sample\" IS NULL "
                            "AND \"Vessel\" IS NULL").toInt(),
                  2);
        EXPECT_EQ(db.scalar("SELECT \"Depth\" FROM \"Sample_LF\" WHERE \"SampleNo\" = 1").toDouble(), 55.5);
        EXPECT_EQ(db.scalar("SELECT count(*) FROM \"Sample_LF\" WHERE \"Sampling_Month\" = 0").toInt(), 3);
    }

    // Records made in the program are written whole: numbers as 0, texts
    // empty; the table holds exactly the records.
    std::vector<SampleSubheader> five(5);
    for (int i = 0; i < 5; ++i) {
        five[static_cast<std::size_t>(i)].SampleNo = i + 1;
        five[static_cast<std::size_t>(i)].LW_b = 3.0;
    }
    five[4].Remarks = "last";
    ASSERT_TRUE(writeWhole(path, five));
    const auto back = ReadSubheaders(path);
    ASSERT_EQ(back.size(), 5u);
    EXPECT_EQ(back, five);
    Database db(path);
    // In SQL a Null never equals '' or 0, so a count of 5 proves that real values were stored.
    EXPECT_EQ(db.scalar("SELECT count(*) FROM \"Sample_LF\" WHERE \"Vessel\" = '' AND \"Depth\" = 0").toInt(), 5);
}

using TemplatesTest = TempDirTest;

TEST_F(TemplatesTest, CreateFileFromTemplateChecksFolderTypeAndTemplateThenAsks)
{
    const QString target = dir_.filePath("new.LFQ");
    struct Case {
        const char* name;
        QString file, type;
        MsgResult answer;
        bool created;
        QString message;
    };
    // The first case is wrong in both folder and type, so its message shows which check comes
    // first. The Yes case must stay last, because the digest comparison after the loop needs the
    // file it creates.
    const std::vector<Case> cases = {
        {"missing folder before type", dir_.filePath("no/such/folder/x.LFQ"), "lfq", MsgResult::Yes, false,
         "The path supplied does not exist. Please correct and try again."},
        {"lower-case type", target, "lfq", MsgResult::Yes, false,
         "Wrong file type defined. Please check and try again."},
        {"answer No", target, "LFQ", MsgResult::No, false, "The file " + target + " will be created. Proceed?"},
        {"answer Yes", target, "LFQ", MsgResult::Yes, true, "The file " + target + " will be created. Proceed?"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears what an earlier case may have left, so the existence check speaks for this case
        // alone.
        QFile::remove(target);
        ScopedScriptedResponder responder;
        responder->queueAnswer(c.answer);
        EXPECT_EQ(CreateFileFromTemplate(c.file, c.type), c.created);
        ASSERT_EQ(responder->messages().size(), 1u);
        EXPECT_EQ(responder->messages()[0].text, c.message);
        EXPECT_EQ(QFile::exists(target), c.created);
    }
    EXPECT_EQ(digest(target), digest(TemplatePath("LFQ")));
}

TEST_F(TemplatesTest, YesReplacesAnExistingFileAndAMissingTemplateIsNamed)
{
    const QString target = ThreeByFive().write(dir_.path(), "full");
    {
        // Scoped so that the second responder below starts with no recorded messages.
        ScopedScriptedResponder responder;
        EXPECT_TRUE(CreateFileFromTemplate(target, "LFQ"));
    }
    // Equal digests show that nothing of the earlier, filled file remains.
    EXPECT_EQ(digest(target), digest(TemplatePath("LFQ")));

    // "bmp" is an accepted type without a template.
    ScopedScriptedResponder responder;
    const QString picture = dir_.filePath("plot.bmp");
    EXPECT_FALSE(CreateFileFromTemplate(picture, "bmp"));
    // A single message means the missing template is reported without first asking to proceed.
    ASSERT_EQ(responder->messages().size(), 1u);
    const MessageRecord& m = responder->messages()[0];
    EXPECT_EQ(m.title, "File Not Found!");
    EXPECT_TRUE(m.text.contains(TemplateFilePath("bmp")));
    EXPECT_TRUE(m.text.contains(picture));
    EXPECT_FALSE(QFile::exists(picture));
}

TEST_F(TemplatesTest, AFailedCopyIsReportedAndLeavesNoFile)
{
    // A folder of the target's name cannot be replaced by the copy.
    ASSERT_TRUE(QDir(dir_.path()).mkdir("busy.LFQ"));
    const QString target = dir_.filePath("busy.LFQ");
    ScopedScriptedResponder responder;
    EXPECT_FALSE(CreateFileFromTemplate(target, "LFQ"));
    // The question comes first, then the failure, hence index 1 below.
    ASSERT_EQ(responder->messages().size(), 2u);
    EXPECT_EQ(responder->messages()[1].icon, MsgIcon::Critical);
    EXPECT_TRUE(QFileInfo(target).isDir());
    EXPECT_FALSE(QFile::exists(target + ".partial"));
}
