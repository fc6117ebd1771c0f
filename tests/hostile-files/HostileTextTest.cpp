// Old text files that announce more than they hold: the import reports its
// failure, keeps its window open and the destination as it was, and never
// sizes anything from the announced counts.
#include "AllocationWatch.h"
#include "HostileFilesFixture.h"

#include "common/SpreadGrid.h"
#include "common/frmImport.h"
#include "core/MessageService.h"
#include "datafiles/OldLFText.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {
QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

void WriteText(const QString& path, const QByteArray& text)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
}
} // namespace

TEST_F(TempDirTest, OldTextFilesThatAnnounceMoreThanTheyHoldFailTheImportAndNothingElse)
{
    struct Case {
        const char* name;
        QByteArray text;
        bool tooLarge = false; // sound as far as read, only larger than an import takes
    };
    QByteArray manyEmptySamples = "Sp,Id,C,200000,1 1 99999\n";
    for (int i = 0; i < 20; ++i)
        manyEmptySamples += "0 1 1 1 90\n"; // each sample is 99,999 classes wide
    const std::vector<Case> cases = {
        {"two billion samples announced in 51 bytes", "Sardine,Bay,C,2000000000,1 10 20\n3 10 1 1 90,1,2,3\n"},
        {"samples times classes beyond the bound", manyEmptySamples, true},
        {"two billion frequencies announced in a sample", "Sp,Id,C,1,2 10 50\n2000000000 10 3 15 87,1\n"},
        {"a billion classes", "Sp,Id,C,1,1 1 1000000000\n1 1 3 15 87,5\n"},
        {"a count that is no number", "Sp,Id,C,lots,2 10 50\n1 10 3 15 87,5\n"},
    };
    const QString destination = path("dest.lfq");
    const QByteArray previous = "the previous destination";
    WriteText(destination, previous);
    frmImport w;
    w.show();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString source = path("old.txt");
        WriteText(source, c.text);
        {
            AllocationWatch watch;
            QString reason;
            EXPECT_FALSE(ParseOldLFText(QString::fromLatin1(c.text), &reason).has_value());
            EXPECT_FALSE(reason.isEmpty());
            EXPECT_LT(watch.largestRequest(), AllocationWatch::kDefaultLimit);
        }
        ScopedScriptedResponder responder;
        AllocationWatch watch;
        w.txtImport[0]->setText(source);
        w.txtImport[1]->setText(destination);
        QTest::mouseClick(w.cmdImport[0], Qt::LeftButton);
        ASSERT_EQ(responder->messages().size(), 1u);
        // The message goes on with where reading stopped; a file past the
        // bound is told as too large, not as invalid.
        if (c.tooLarge) {
            EXPECT_EQ(responder->messages()[0].title, "File Too Large");
            EXPECT_TRUE(responder->messages()[0].text.startsWith(source + " is too large to be imported: "));
        } else {
            EXPECT_TRUE(responder->messages()[0].text.startsWith(
                "The source file is either missing or has invalid format. Import of data failed.\n\n"));
        }
        EXPECT_TRUE(w.isVisible());
        EXPECT_EQ(w.cmdImport[1]->text(), "&Cancel");
        EXPECT_EQ(ReadAll(destination), previous);
        EXPECT_LT(watch.largestRequest(), AllocationWatch::kDefaultLimit);
    }
    EXPECT_EQ(QDir(dir_.path()).entryList(QDir::Files | QDir::Hidden).size(), 2); // source and destination only
}

TEST_F(TempDirTest, AnOldTextFileFarLargerThanAnyOldFileIsRefusedUnread)
{
    const QString source = path("huge.txt");
    {
        QFile f(source);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_TRUE(f.resize(kMaxOldLFFileBytes + 1)); // sparse: no disk used
    }
    QString reason;
    bool tooLarge = false;
    EXPECT_FALSE(ReadOldLFFile(source, &reason, &tooLarge).has_value());
    EXPECT_TRUE(reason.contains("larger than any"));
    EXPECT_TRUE(tooLarge);
}
