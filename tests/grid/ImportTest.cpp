// Import of length-frequency files of the earlier text-based version.
#include "common/SpreadGrid.h"
#include "common/frmImport.h"
#include "core/FileDialogService.h"
#include "core/MessageService.h"
#include "datafiles/DataReaders.h"
#include "datafiles/OldLFText.h"

#include "TestEnvironment.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest/QTest>

#include <gtest/gtest.h>

namespace {
// Two samples on 2 cm classes from 10 to 50 cm (21 classes).
const char* const kGoodFile =
    "\"Lutjanus, red\",\"Gulf 87\",Centimetres\n"
    "2\n"
    "2 10 50\n"
    "5 14 3 15 87\n"
    "1\n2\n3\n4\n5\n"
    "3 10 12 1 1987\n"
    "7,8,9.5\n";

// Fixed opening of the message for a failed read. The tests expect a blank line, the reader's
// reason and a full stop after it; the reason itself comes from the reader without the full stop.
const char* const kReadFailed = "The source file is either missing or has invalid format. Import of data failed.";

class ImportTest : public TempDirTest {
protected:
    // Reading and importing leave their results in shared state such as DialogOK, ReadError and
    // ActiveDataHeader. Resetting before and after keeps one test's outcome from passing for
    // another's.
    void SetUp() override { ResetSharedData(); }
    void TearDown() override { ResetSharedData(); }

    // Writes the bytes unchanged and returns the full path. The file is closed when f goes out of
    // scope, so the content is on disk before the caller uses it. EXPECT is used because a fatal
    // ASSERT cannot stand in a function that returns a value.
    QString writeText(const QString& name, const QByteArray& text)
    {
        const QString file = path(name);
        QFile f(file);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
        return file;
    }
    // Hidden files are listed too, so a leftover temporary file with a leading dot would also fail
    // the comparison. The names come back sorted, and the expected lists are written in that
    // order.
    QStringList folderFiles() const { return QDir(dir_.path()).entryList(QDir::Files | QDir::Hidden); }
    // Chooses the source and the destination with the two "..." buttons, the
    // file dialogs answering with the paths.
    static void chooseFiles(frmImport& window, ScopedScriptedFileDialog& dialogs, const QString& source,
                            const QString& destination)
    {
        // Both answers are queued before the first click because a click opens its dialog at once.
        // The queue order must match the click order: source first, then destination.
        dialogs->queuePath(source);
        dialogs->queuePath(destination);
        QTest::mouseClick(window.cmdBrowse[0], Qt::LeftButton);
        QTest::mouseClick(window.cmdBrowse[1], Qt::LeftButton);
    }
};
} // namespace

TEST(OldLFText, HeaderItemsAndClassLayout)
{
    QString error;
    const auto data = ParseOldLFText(kGoodFile, &error);
    ASSERT_TRUE(data.has_value()) << error.toStdString();
    const LFQHeader& h = data->header;
    // The quotes protect the comma inside the species name; split at that comma, the name would
    // break in two and the later items would shift.
    EXPECT_EQ(h.SpeciesName, "Lutjanus, red");
    EXPECT_EQ(h.OtherID, "Gulf 87");
    EXPECT_EQ(h.Unit, "cm");
    EXPECT_EQ(h.NumSamples, 2);
    EXPECT_EQ(h.ClassInterval, 2.0);
    EXPECT_EQ(h.SmallestML, 10.0);
    EXPECT_EQ(h.LargestML, 50.0);
    // Both end classes count: (50 - 10) / 2 + 1 = 21.
    EXPECT_EQ(h.NumClasses, 21);
    // "5 14 3 15 87": five frequencies from the class of midlength 14 (class 3), 15 March 1987.
    EXPECT_EQ(data->dates[0].Year, 1987);
    EXPECT_EQ(data->dates[0].Month, 3);
    EXPECT_EQ(data->dates[0].Day, 15);
    // The start class is (14 - 10) / 2 + 1 = 3, so the values 1 to 5 fill classes 3 to 7. The
    // neighbours 2 and 8 are checked to catch a shift by one; classes outside the run are zero.
    EXPECT_EQ(data->frequencies(1, 2), 0.0);
    EXPECT_EQ(data->frequencies(1, 3), 1.0);
    EXPECT_EQ(data->frequencies(1, 7), 5.0);
    EXPECT_EQ(data->frequencies(1, 8), 0.0);
    // A four-digit year stays as written.
    EXPECT_EQ(data->dates[1].Year, 1987);
    EXPECT_EQ(data->dates[1].Day, 1);
    EXPECT_EQ(data->frequencies(2, 1), 7.0); // "3 10 12 1 1987" starts at the first class
    // This sample has its three values on one line with commas, while the first has one value per
    // line. Both layouts are read.
    EXPECT_EQ(data->frequencies(2, 3), 9.5);
    EXPECT_EQ(data->frequencies(2, 4), 0.0);

    struct Unit {
        const char* item;
        const char* unit;
    } units[] = {{"Centimetres", "cm"}, {"millimetres", "mm"}, {"inch", "in"}, {"\"\"", "in"}};
    // The unit is recognised regardless of the case of its first letter, and an empty quoted item
    // falls back to inches. The small text around it is a valid file of one sample and three
    // classes, so nothing but the unit varies.
    for (const Unit& u : units) {
        const QString text = QString("a,b,%1\n1\n1 1 3\n1 1 1 1 90\n4\n").arg(u.item);
        const auto d = ParseOldLFText(text, &error);
        ASSERT_TRUE(d.has_value()) << u.item << ": " << error.toStdString();
        EXPECT_EQ(d->header.Unit, u.unit);
    }
}

TEST(OldLFText, DamagedFilesFailWithTheirReason)
{
    const char* const head = "sp,id,cm\n2\n2 10 50\n";
    struct Case {
        const char* name;
        // Each body breaks one promise of the head or of its own sample line. For example, three
        // frequencies from midlength 48 would need classes 48, 50 and 52, and the last class is
        // 50.
        QByteArray body;
    } cases[] = {
        {"fewer frequencies than announced", "3 10 1 1 90\n1\n2\n3\n2 10 1 2 90\n1\n"},
        {"more samples than announced", "1 10 1 1 90\n1\n1 10 1 2 90\n1\n1 10 1 3 90\n1\n"},
        {"fewer samples than announced", "1 10 1 1 90\n1\n"},
        {"a frequency that is not a number", "2 10 1 1 90\n1\nmany\n1 10 1 2 90\n1\n"},
        {"a sample below the first class", "2 6 1 1 90\n1\n2\n1 10 1 2 90\n1\n"},
        {"a sample beyond the last class", "3 48 1 1 90\n1\n2\n3\n1 10 1 2 90\n1\n"},
        {"a sample line of four numbers", "2 10 1 1\n1\n2\n1 10 1 2 90\n1\n"},
        {"a sample line with letters", "2 ten 1 1 90\n1\n2\n1 10 1 2 90\n1\n"},
    };
    for (const Case& c : cases) {
        QString error;
        EXPECT_FALSE(ParseOldLFText(QString::fromLatin1(QByteArray(head) + c.body), &error).has_value()) << c.name;
        EXPECT_FALSE(error.isEmpty()) << c.name;
    }
    // A fault inside a sample names the sample and the line where reading stopped.
    struct Where {
        const char* body;
        const char* error;
    } places[] = {
        {"2 10 1 1 90\n1\n2\n2 10 1 2 90\n1\nmany\n",
         "Sample 2, line 9: frequency 2, 'many', is not a number"},
        {"2 10 1 1 90\n1\n2\n2 10 1 2\n1\n2\n", "Sample 2, line 7: a sample line needs five numbers"},
        {"2 10 1 1 90\n1,2\n3 10 1 2 90\n1\n", "Sample 2, line 7: the file ends inside the sample, after 1 of its 3 frequencies"},
    };
    for (const Where& w : places) {
        QString error;
        EXPECT_FALSE(ParseOldLFText(QString::fromLatin1(QByteArray(head) + w.body), &error).has_value()) << w.body;
        EXPECT_EQ(error.toStdString(), w.error);
    }
    // Faults in the head itself: a sample count that is no number, a class line with two numbers,
    // a zero class interval, zero samples, and a text that ends after two items. With a zero
    // interval no class count could be worked out.
    const char* const badHeads[] = {"sp,id,cm\nmany\n2 10 50\n", "sp,id,cm\n2\n2 10\n", "sp,id,cm\n2\n0 10 50\n",
                                    "sp,id,cm\n0\n2 10 50\n", "sp,id\n"};
    // Called without an error pointer, which the parser has to accept even when it fails.
    for (const char* text : badHeads)
        EXPECT_FALSE(ParseOldLFText(text).has_value()) << text;
    QString error;
    EXPECT_FALSE(ReadOldLFFile("/no/such/file.lfq", &error).has_value());
}

// Each sample date must be one the calendar has, with a four-digit year once
// two-digit years are taken as of the 1900s; the dates are checked against
// QDate's own calendar, not the reader's rule.
TEST(OldLFText, SampleDatesTheCalendarLacksAreRefusedByLine)
{
    struct Case {
        int month, day, year; // as written in the sample line
    } cases[] = {
        {3, 15, 87},   {13, 15, 87}, {2, 31, 1987}, {0, 0, 87},  {2, 29, 1988}, {2, 29, 1987},
        {2, 29, 0},    {2, 29, 1900}, {4, 31, 87},  {12, 31, 99}, {1, 1, 187},  {1, 1, -3},
        {1, 1, 12345},
    };
    for (const Case& c : cases) {
        // The sample line gives month before day, after the number of frequencies and the first
        // midlength.
        const QString sampleLine = QString("2 10 %1 %2 %3").arg(c.month).arg(c.day).arg(c.year);
        // The second sample (line 6) holds the date under test.
        const QString text = "sp,id,cm\n2\n2 10 50\n1 10 1 1 90\n4\n" + sampleLine + "\n1\n2\n";
        // Years from 0 to 99 get 1900 added, others stay as they are. Year 0 becomes 1900, which
        // is no leap year, so 29 February is refused there; 187 and -3 are not widened.
        const int year = c.year >= 0 && c.year < 100 ? c.year + 1900 : c.year;
        // The year range is tested separately because QDate also accepts years such as 187, -3 and
        // 12345, which the import must refuse.
        const bool exists = year >= 1000 && year <= 9999 && QDate(year, c.month, c.day).isValid();
        QString error;
        const auto data = ParseOldLFText(text, &error);
        SCOPED_TRACE(sampleLine.toStdString());
        EXPECT_EQ(data.has_value(), exists) << error.toStdString();
        if (exists) {
            EXPECT_EQ(data->dates[1].Year, year);
            EXPECT_EQ(data->dates[1].Month, c.month);
            EXPECT_EQ(data->dates[1].Day, c.day);
        } else {
            // The message turns the order round to day/month/year and shows the widened year,
            // without leading zeros: month 2, day 29, year 0 is reported as 29/2/1900.
            EXPECT_EQ(error.toStdString(),
                      QString("Sample 2, line 6: the date %1/%2/%3 (day/month/year) does not exist")
                          .arg(c.day)
                          .arg(c.month)
                          .arg(year)
                          .toStdString());
        }
    }
}

TEST_F(ImportTest, ImportOfMonth13RefusedByLine)
{
    // The first sample is dated 15/13/1987: month 13.
    const QString source = writeText("month13.txt", "sp,id,cm\n1\n2 10 50\n2 10 13 15 87\n1\n2\n");
    const QString destination = path("new.lfq");
    frmImport window;
    window.show();
    // The responder and the scripted dialogs have to exist before the first click, so that message
    // boxes and file choices are handled without a user.
    ScopedScriptedResponder r;
    ScopedScriptedFileDialog dialogs;
    chooseFiles(window, dialogs, source, destination);
    QTest::mouseClick(window.cmdImport[0], Qt::LeftButton);
    ASSERT_EQ(r->messages().size(), 1u);
    EXPECT_EQ(r->messages()[0].text,
              QString(kReadFailed) + "\n\nSample 1, line 4: the date 15/13/1987 (day/month/year) does not exist.");
    EXPECT_EQ(r->messages()[0].title, "Invalid Data");
    EXPECT_EQ(r->messages()[0].icon, MsgIcon::Exclamation);
    // Nothing is written and the window stays open for another try.
    EXPECT_FALSE(QFile::exists(destination));
    EXPECT_EQ(folderFiles(), QStringList{"month13.txt"});
    EXPECT_TRUE(window.isVisible());
    // The caption tells the outcomes apart: it stays "&Cancel" after a failure and becomes
    // "&Close" after a completed import.
    EXPECT_EQ(window.cmdImport[1]->text(), "&Cancel");
    EXPECT_EQ(window.grdData->MaxCols(), 0);
    EXPECT_FALSE(DialogOK);
}

TEST_F(ImportTest, ImportWritesANewGroupedFile)
{
    const QString source = writeText("old.lfq", kGoodFile);
    const QString destination = path("new.lfq");
    frmImport window;
    window.show();
    ScopedScriptedResponder r;
    ScopedScriptedFileDialog dialogs;
    chooseFiles(window, dialogs, source, destination);
    EXPECT_EQ(window.txtImport[0]->text(), source);
    EXPECT_EQ(window.txtImport[1]->text(), destination);
    EXPECT_FALSE(QFile::exists(destination)); // nothing is written before the import
    ASSERT_EQ(dialogs->requests().size(), 2u);
    EXPECT_EQ(dialogs->requests()[0].title, "Open...");
    // The source dialog offers old text files, not the grouped databases.
    EXPECT_TRUE(dialogs->requests()[0].filter.startsWith("Old Tanvo L/F files (*.txt)"));
    EXPECT_TRUE(dialogs->requests()[0].filter.contains("(*.*)"));
    EXPECT_FALSE(dialogs->requests()[0].filter.contains("*.lfq"));
    EXPECT_EQ(dialogs->requests()[1].title, "Save As");

    window.cmdImport[0]->click();
    ASSERT_EQ(r->messages().size(), 1u);
    EXPECT_EQ(r->messages()[0].text, "Import completed successfully.");
    EXPECT_EQ(r->messages()[0].title, "Importing Done");
    EXPECT_EQ(r->messages()[0].icon, MsgIcon::Information);
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(window.cmdImport[1]->text(), "&Close");
    EXPECT_TRUE(DialogOK);

    // The new file is read back with the regular reader, so the checks below see what was stored
    // and not what the window still holds. ReadLFQ reports failure through ReadError, which is
    // tested before the shared header is used.
    ReadLFQ(destination);
    ASSERT_FALSE(ReadError);
    EXPECT_EQ(ActiveDataHeader.SpeciesName, "Lutjanus, red");
    EXPECT_EQ(ActiveDataHeader.Unit, "cm");
    // The old text has no measurement type or remarks; the import supplies both.
    EXPECT_EQ(ActiveDataHeader.MeasurementType, "Total length (TL)");
    EXPECT_EQ(ActiveDataHeader.Remarks, "Imported from Tanvo (DOS ver.)");
    EXPECT_EQ(ActiveDataHeader.NumSamples, 2);
    EXPECT_EQ(ActiveDataHeader.NumClasses, 21);
    EXPECT_EQ(SampleYear(1), 1987);
    EXPECT_EQ(SampleMonth(1), 3);
    EXPECT_EQ(SampleDay(1), 15);
    EXPECT_EQ(LFFrequencies(1, 3), 1.0);
    EXPECT_EQ(LFFrequencies(1, 7), 5.0);
    EXPECT_EQ(LFFrequencies(2, 3), 9.5);
    // Sample 2 has values for classes 1 to 3 only, so its last class must read back as a zero.
    EXPECT_EQ(LFFrequencies(2, 21), 0.0);
    // Only the source and the new file are left in the folder.
    EXPECT_EQ(folderFiles(), (QStringList{"new.lfq", "old.lfq"}));
}

TEST_F(ImportTest, AFailedImportLeavesTheDestinationAsItWas)
{
    const QString good = writeText("good.txt", kGoodFile);
    const QString bad = writeText("bad.txt", "sp,id,cm\n2\n2 10 50\n3 10 1 1 90\n1\n2\n");
    // The destination holds plain text that no import would produce, so a later comparison shows
    // whether it was touched.
    const QString destination = writeText("existing.lfq", "previous content");
    frmImport window;
    window.show();
    ScopedScriptedResponder r;

    // A good read first fills grid and header; a failed read clears both.
    DialogOK = true;
    // ReadData is called directly, without the import button, to look at grid and header between
    // reading and writing. A successful read leaves DialogOK true, a failed one sets it to false.
    window.ReadData(good, window.grdData);
    ASSERT_TRUE(DialogOK);
    EXPECT_EQ(window.grdData->MaxCols(), 2);
    // Samples are columns and classes are rows. Row 0 shows the date with day and month padded to
    // two digits, and row 3 is the class of midlength 14, where the first frequency belongs.
    EXPECT_EQ(window.grdData->Text(1, 0), "15/03/1987");
    EXPECT_EQ(window.grdData->Text(1, 3), "1");
    window.ReadData(bad, window.grdData);
    EXPECT_FALSE(DialogOK);
    // Without this clearing, the samples of the good file would stay in the grid although the
    // latest source could not be read.
    EXPECT_EQ(window.grdData->MaxCols(), 0);
    EXPECT_EQ(window.header().SpeciesName, "");

    // The boxes are filled directly from here on, which skips the file dialogs. The same window
    // serves several attempts, so it has to stay usable after a failure.
    window.txtImport[0]->setText(bad);
    window.txtImport[1]->setText(destination);
    window.cmdImport[0]->click();
    ASSERT_EQ(r->messages().size(), 1u);
    // The message says where reading stopped: sample 1, in the frequencies
    // that the last line (6) leaves short.
    EXPECT_EQ(r->messages()[0].text, QString(kReadFailed) + "\n\nSample 1, line 6: the file ends inside the sample, "
                                                          "after 2 of its 3 frequencies.");
    EXPECT_EQ(r->messages()[0].title, "Invalid Data");
    EXPECT_EQ(r->messages()[0].icon, MsgIcon::Exclamation);
    EXPECT_FALSE(r->saw("successfully"));
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(window.cmdImport[1]->text(), "&Cancel");
    QFile f(destination);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("previous content"));
    EXPECT_EQ(folderFiles(), (QStringList{"bad.txt", "existing.lfq", "good.txt"}));

    // A missing source gives the same message, naming the file.
    window.txtImport[0]->setText(path("missing.txt"));
    window.cmdImport[0]->click();
    // Messages add up in the responder over these attempts, so the latest one is checked instead
    // of the first.
    EXPECT_EQ(r->lastText(), QString(kReadFailed) + "\n\nCannot read " + path("missing.txt") + ".");

    // A grouped file of this version picked as the source is refused with its
    // own message, and nothing is written.
    const QString database = CopyTemplateTo("LFQ", dir_.path(), "current");
    window.txtImport[0]->setText(database);
    window.txtImport[1]->setText(destination);
    window.cmdImport[0]->click();
    EXPECT_TRUE(r->lastText().contains("is a data file of this version (a database), not an old Tanvo L/F text file"))
        << r->lastText().toStdString();
    EXPECT_EQ(r->messages().back().title, "Invalid Data");
    // A second QFile is opened because f is still open and has already been read to its end.
    QFile kept(destination);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray("previous content"));

    // A destination in a folder that does not exist: no success either, and
    // the message says why.
    window.txtImport[0]->setText(good);
    // The source is the good file again, so reading succeeds and the failure can come from writing
    // alone.
    window.txtImport[1]->setText(path("no/such/folder/x.lfq"));
    window.cmdImport[0]->click();
    EXPECT_FALSE(r->saw("successfully"));
    EXPECT_TRUE(r->lastText().startsWith("The destination file could not be written. Import of data failed.\n\n"))
        << r->lastText().toStdString();
    // The check of the opening would also pass with nothing behind it; the greater length proves
    // that a reason follows.
    EXPECT_GT(r->lastText().size(), QStringLiteral("The destination file could not be written. Import of data failed.\n\n").size());
    EXPECT_TRUE(window.isVisible());
}

TEST_F(ImportTest, StartNeedsBothPaths)
{
    frmImport window;
    ScopedScriptedResponder r;
    // The destination box stays empty, which must stop the import before the source is looked at:
    // x.txt does not exist, yet the message asks for the inputs.
    window.txtImport[0]->setText(path("x.txt"));
    window.cmdImport[0]->click();
    ASSERT_EQ(r->messages().size(), 1u);
    EXPECT_EQ(r->messages()[0].text, "Please complete the inputs before proceeding.");
    EXPECT_EQ(r->messages()[0].title, "Invalid Action");
    EXPECT_EQ(r->messages()[0].icon, MsgIcon::Exclamation);
    EXPECT_EQ(window.windowTitle(), "Import...");
    EXPECT_TRUE(window.windowFlags() & Qt::WindowStaysOnTopHint);

    // Cancelling a file dialog leaves the box as it was.
    ScopedScriptedFileDialog dialogs;
    // An empty path is how the scripted dialog plays a cancelled one.
    dialogs->queuePath(QString());
    window.cmdBrowse[0]->click();
    EXPECT_EQ(window.txtImport[0]->text(), path("x.txt"));
}

// The import takes at most kMaxOldLFCells frequencies (samples times
// classes): 500 samples of 500 classes are imported whole; 89 samples of
// 2,809 classes (one frequency more) are refused as too large, not as
// invalid, with the limit named, and no destination is written.
TEST_F(ImportTest, AnOldFileAtTheCellLimitIsImportedAndOneCellMoreIsRefused)
{
    // These two checks tie the cases to the limit: 500 x 500 = 250,000 is exactly at it and 89 x
    // 2,809 = 250,001 is one above. If the limit changes, the test stops here and the cases need
    // new sizes.
    ASSERT_EQ(kMaxOldLFCells, 500 * 500);
    ASSERT_EQ(89 * 2809, kMaxOldLFCells + 1);
    // Builds a valid old file of any size. The classes have interval 1 and run from 5 to 4 +
    // classes, which gives exactly the wanted number: for 500, (504 - 5) / 1 + 1.
    auto oldFile = [](int samples, int classes) {
        QByteArray text = "Wide,Lake,Centimetres\n" + QByteArray::number(samples) + "\n1 5 " +
                          QByteArray::number(4 + classes) + "\n";
        for (int s = 1; s <= samples; ++s) {
            // Samples are one month apart from 15 January 1950 on, so no date repeats; sample 500
            // falls in August 1991. The years have four digits, so none is widened.
            text += QByteArray::number(classes) + " 5 " + QByteArray::number((s - 1) % 12 + 1) + " 15 " +
                    QByteArray::number(1950 + (s - 1) / 12) + "\n";
            // Values run from 1 to 50 and are never zero, so a lost cell would show. A line ends
            // after twenty values and also after the last class; without that second break, the
            // next sample line would be glued to the last frequency.
            for (int c = 1; c <= classes; ++c)
                text += QByteArray::number((s * 7 + c * 13) % 50 + 1) + (c % 20 == 0 || c == classes ? "\n" : ",");
        }
        return text;
    };
    struct Case {
        int samples, classes;
        bool imported;
    } cases[] = {{500, 500, true}, {89, 2809, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.samples);
        const QString source = writeText(QStringLiteral("old%1.txt").arg(c.samples), oldFile(c.samples, c.classes));
        const QString destination = path(QStringLiteral("new%1.lfq").arg(c.samples));
        frmImport window;
        window.show();
        ScopedScriptedResponder r;
        ScopedScriptedFileDialog dialogs;
        chooseFiles(window, dialogs, source, destination);
        window.cmdImport[0]->click();
        ASSERT_EQ(r->messages().size(), 1u);
        if (c.imported) {
            EXPECT_EQ(r->messages()[0].text, "Import completed successfully.");
            ReadLFQ(destination);
            ASSERT_FALSE(ReadError);
            EXPECT_EQ(ActiveDataHeader.NumSamples, 500);
            EXPECT_EQ(ActiveDataHeader.NumClasses, 500);
            EXPECT_EQ(LFFrequencies(500, 500), (500 * 7 + 500 * 13) % 50 + 1);
            // A cell inside the matrix guards against swapped indices: sample 37, class 211 gives
            // 3002 % 50 + 1 = 3, while sample 211, class 37 would give 9. The corner cell 500, 500
            // alone could not show a swap.
            EXPECT_EQ(LFFrequencies(37, 211), (37 * 7 + 211 * 13) % 50 + 1);
        } else {
            EXPECT_EQ(r->messages()[0].title, "File Too Large");
            const QString text = r->messages()[0].text;
            EXPECT_TRUE(text.startsWith(source + " is too large to be imported: ")) << text.toStdString();
            EXPECT_TRUE(text.contains("more than 250,000 frequencies")) << text.toStdString();
            EXPECT_TRUE(text.endsWith("The import takes at most 250,000 frequencies (samples times classes)."))
                << text.toStdString();
            EXPECT_FALSE(QFile::exists(destination));
            EXPECT_TRUE(window.isVisible());
        }
    }
}
