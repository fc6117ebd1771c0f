// Bad input refused at the door, as a user meets it: an old text file with a
// sample dated in month 13 typed into the import window, and a scenario
// without its catches opened with Ctrl+O.
#include "InteractionFixture.h"

#include "EditorTestSupport.h"

#include "common/frmImport.h"
#include "datafiles/DataReaders.h"
#include "storage/Database.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMdiArea>
#include <QPushButton>
#include <QtTest/QTest>

// Both tests build a damaged file in the fixture's directory, clear the message log, act through
// the window and then check two things: exactly one message naming the precise fault, and a disk
// left untouched. The log must be cleared just before the action, because the tests count its
// entries and read the first one.
TEST_F(InteractionTest, ImportOfMonth13RefusedByLine)
{
    const QString source = path(QStringLiteral("old.txt"));
    ASSERT_TRUE(WriteFileBytes(source, "\"Lutjanus\",\"Gulf 87\",Centimetres\n2\n2 10 14\n3 10 3 15 87\n1\n2\n3\n"
                                       "2 12 13 1 87\n5,6\n"));
    const QString destination = path(QStringLiteral("imported.lfq"));
    frmImport* import = importTyping(source, destination);
    ASSERT_NE(import, nullptr);
    (*messages_)->clear();
    QTest::mouseClick(import->cmdImport[0], Qt::LeftButton);
    settle();
    ASSERT_EQ((*messages_)->messages().size(), 1u);
    EXPECT_EQ((*messages_)->messages()[0].text,
              QStringLiteral("The source file is either missing or has invalid format. Import of data failed.\n\n"
                             "Sample 2, line 8: the date 1/13/1987 (day/month/year) does not exist."));
    EXPECT_EQ((*messages_)->messages()[0].title, "Invalid Data");
    // Nothing written; the window stays for another try.
    EXPECT_FALSE(QFile::exists(destination));
    // Listing the whole directory also catches a partial or temporary file left under another
    // name.
    EXPECT_EQ(QDir(dir_.path()).entryList(QDir::Files), QStringList{"old.txt"});
    EXPECT_TRUE(import->isVisible());
    EXPECT_EQ(import->cmdImport[1]->text(), "&Cancel");
}

TEST_F(InteractionTest, AScenarioWithoutItsCatchesIsRefusedAtOpen)
{
    const QString file = CopyTemplateTo(QStringLiteral("SCE"), dir_.path(), QStringLiteral("fishery"));
    {
        // The inner block closes the database before its bytes are taken as the reference for the
        // final comparison.
        Database db(file);
        db.execute("INSERT INTO \"Header\" VALUES ('Gulf', 'r')");
        db.execute("INSERT INTO \"Species\" VALUES ('Sp', '/data/sp.spc')");
        db.execute("INSERT INTO \"Fleet\" VALUES ('F', '/data/f.flt')");
        db.execute("DROP TABLE \"Catches\"");
    }
    const QByteArray before = FileBytes(file);
    (*messages_)->clear();
    EXPECT_EQ(openFile(file), nullptr);
    ASSERT_EQ((*messages_)->messages().size(), 1u);
    EXPECT_EQ((*messages_)->messages()[0].text, FileRefusalMessage(file, "the table \"Catches\" is missing"));
    EXPECT_TRUE(main().mdiArea()->subWindowList().isEmpty());
    EXPECT_EQ(FileBytes(file), before);
}
