// The files the linking of means writes open in their own editors and save
// there as they were written: the growth increments and the lengths at age
// of fish of a few millimetres kept in metres, centimetres or millimetres
// show the digits the means editor shows the same means with, save with
// nothing typed as written, and take a length typed down to the finest step
// those digits write.
#include "InteractionFixture.h"
#include "WindowWaits.h"

#include "EditorTestSupport.h"
#include "FileContents.h"

#include "analyses/mpa/frmLinking.h"
#include "datafiles/MSDWriter.h"
#include "graphics/PictureArea.h"
#include "storage/Database.h"
#include "storage/TemplateFileSave.h"

#include <QAction>
#include <QLocale>
#include <QPushButton>
#include <QTest>

namespace {
// Two cohorts of fish of a few millimetres (the means in millimetres): 0.91
// on 1 March 2001, 1.50 on 1 September, 1.84 on 1 March 2002; 1.97 on
// 1 March 2001, 2.31 a year later. Growth slows with length, so Gulland and
// Holt's regression gives Loo (about 2.5 mm) above every mean, and each
// linked mean has a relative age.
struct Mean {
    int day, month, year;
    double mm;
};
const Mean kMeans[] = {
    {1, 3, 2001, 0.91}, {1, 9, 2001, 1.5}, {1, 3, 2002, 1.84}, {1, 3, 2001, 1.97}, {1, 3, 2002, 2.31}};

QString WriteMeans(const QString& file, const char* unit, double perMm)
{
    MSDFileContents c;
    c.species = QStringLiteral("Stolephorus");
    c.otherId = QStringLiteral("Larvae");
    c.unit = QString::fromLatin1(unit);
    for (const Mean& m : kMeans) {
        const auto length = static_cast<float>(m.mm * perMm);
        c.rows.push_back({m.day, m.month, m.year, length, 0.1f * length, {}});
    }
    QString error;
    EXPECT_TRUE(WriteFileFromTemplate(
        file, QStringLiteral("MSD"), [&c](Database& db) { WriteMSDContents(db, c); }, &error))
        << error.toStdString();
    return file;
}

QString Decimal(const char* number)
{
    return QString::fromLatin1(number).replace(QLatin1Char('.'), QLocale().decimalPoint());
}
} // namespace

TEST_F(InteractionTest, TheFilesTheLinkingWritesShowTheirDigitsAndSaveInTheirOwnEditors)
{
    const struct {
        const char* unit;
        double perMm;
        const char* firstIncrement; // the first length of each file as its editor shows it
        const char* firstAge;
        const char* typed;   // a length typed over the second length of the first increment
        const char* tooFine; // finer than the digits write: refused
        const char* finest;
    } cases[] = {
        {"m", 0.001, "0.00091", "0.00091", "0.00152", "0.000009", "0.00001"},
        {"cm", 0.1, "0.091", "0.091", "0.152", "0.0009", "0.001"},
        {"mm", 1, "0.91", "0.910", "1.52", "0.009", "0.01"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.unit);
        const QString name = QStringLiteral("larvae_") + QString::fromLatin1(c.unit);
        const QString means = WriteMeans(path(name + ".msd"), c.unit, c.perMm);
        ASSERT_NE(openFile(means), nullptr) << (*messages_)->lastText().toStdString();
        main().action(QStringLiteral("MPAMenu(2)"))->trigger();
        settle();
        auto* linking = qobject_cast<frmLinking*>(main().analysisWindow(QStringLiteral("frmLinking")));
        ASSERT_NE(linking, nullptr) << (*messages_)->lastText().toStdString();
        ASSERT_TRUE(WaitExposed(linking->picLinking));
        ASSERT_EQ(linking->plot().x.size(), 5u);

        // Sorted, the means are 0.91 and 1.97 (March 2001), 1.50, then 1.84
        // and 2.31 (March 2002): two series, 0.91 -> 1.50 -> 1.84 and 1.97 -> 2.31.
        const auto at = [linking](int mean) {
            const LinkPlot& p = linking->plot();
            return linking->picLinking
                ->toDevice(p.x[static_cast<std::size_t>(mean - 1)], p.y[static_cast<std::size_t>(mean - 1)])
                .toPoint();
        };
        const auto click = [&](int mean) {
            QTest::mouseMove(linking->picLinking, at(mean));
            QTest::mouseClick(linking->picLinking, Qt::LeftButton, {}, at(mean));
        };
        const auto doubleClick = [&](int mean) {
            click(mean);
            QTest::mouseDClick(linking->picLinking, Qt::LeftButton, {}, at(mean));
        };
        click(1);
        click(3);
        doubleClick(4);
        click(2);
        doubleClick(5);
        ASSERT_EQ(linking->session().links().size(), 3u);

        const QString gin = path(name + ".gin"), laa = path(name + ".laa");
        (*files_)->queuePath(gin);
        (*files_)->queuePath(laa);
        (*messages_)->clear();
        for (const MsgResult answer : {MsgResult::Yes, MsgResult::OK, MsgResult::Yes, MsgResult::OK})
            (*messages_)->queueAnswer(answer);
        QTest::mouseClick(linking->cmdLinking[frmLinking::kSaveLinks], Qt::LeftButton);
        settle();
        ASSERT_TRUE((*messages_)->saw("The length-at-(relative)age file " + laa + " was successfully created."))
            << (*messages_)->lastText().toStdString();
        QTest::mouseClick(linking->cmdLinking[frmLinking::kClose], Qt::LeftButton);
        settle();

        // Each file opened in its editor: its first length shown with the
        // means' digits, and saved with nothing typed as it was written. The
        // editor's grid; none, the fault reported, when it did not open so.
        const auto openedAndSaved = [this](const QString& file, int rows, int col, const QString& shown) {
            const QByteArray written = BytesApartFromCommitCounters(file);
            EditorWindow* editor = openFile(file);
            SpreadGrid* grid = editor ? gridOf(editor) : nullptr;
            if (!grid || grid->MaxRows() != rows) {
                ADD_FAILURE() << file.toStdString()
                              << " not opened with its rows: " << (*messages_)->lastText().toStdString();
                return static_cast<SpreadGrid*>(nullptr);
            }
            EXPECT_EQ(grid->model()->DisplayText(col, 1), shown);
            EXPECT_TRUE(saveShowsNothing()) << (*messages_)->lastText().toStdString();
            EXPECT_FALSE(editor->HasUnsavedChanges());
            EXPECT_EQ(BytesApartFromCommitCounters(file), written);
            return grid;
        };
        SpreadGrid* grid = openedAndSaved(gin, 3, 4, Decimal(c.firstIncrement));
        ASSERT_NE(grid, nullptr);

        // A length finer than the digits write is refused as it is typed,
        // naming the finest they write; one they write is taken and saved.
        clickCell(grid, 8, 1);
        type(Decimal(c.tooFine));
        key(Qt::Key_Return);
        settle();
        ASSERT_EQ((*messages_)->messages().size(), 1u);
        EXPECT_EQ((*messages_)->lastText(),
                  QStringLiteral("The input in column 8 ('Length'), row 1 is invalid. Please enter a number from %1 "
                                 "to 99999999.99.")
                      .arg(Decimal(c.finest)));
        clickCell(grid, 8, 1);
        type(Decimal(c.typed));
        key(Qt::Key_Return);
        settle();
        const std::vector<QVariantList> before =
            FileRows(gin, QStringLiteral("SELECT Length1, Length2 FROM GIN_Measures ORDER BY rowid"));
        EXPECT_TRUE(saveShowsNothing()) << (*messages_)->lastText().toStdString();
        std::vector<QVariantList> after =
            FileRows(gin, QStringLiteral("SELECT Length1, Length2 FROM GIN_Measures ORDER BY rowid"));
        ASSERT_EQ(after.size(), 3u);
        EXPECT_EQ(after[0][1].toFloat(), QString::fromLatin1(c.typed).toFloat());
        after[0][1] = before[0][1];
        EXPECT_EQ(after, before) << "the other lengths as written";

        // The lengths at age: the same digits (at least the editor's three).
        EXPECT_NE(openedAndSaved(laa, 5, 2, Decimal(c.firstAge)), nullptr);
    }
}
