// Every data-file editor keeps the numbers it was given: a file holding
// values with more digits than the editor shows (0.004 shown as "0.00",
// 6205.43896 as "6205.44", 1.25e-5 as "0.00001"), and values that a 32-bit
// float cannot hold as other programs write them (0.1, 23.456789012345),
// opened, its remarks typed over and saved, holds every other value exactly
// as before.
#include "TestEnvironment.h"

#include "core/MessageService.h"
#include "editors/lf/frmLFQ.h"
#include "editors/lf/frmMSD.h"
#include "editors/lf/frmULF.h"
#include "editors/lf/frmVLF.h"
#include "editors/other/frmCAA.h"
#include "editors/other/frmFLT.h"
#include "editors/other/frmGIN.h"
#include "editors/other/frmLAA.h"
#include "editors/other/frmPRB.h"
#include "editors/other/frmSPC.h"
#include "editors/other/frmScenario.h"
#include "editors/other/frmVAL.h"
#include "editors/other/frmXYF.h"
#include "storage/Database.h"

#include <QDir>
#include <QLineEdit>
#include <QTabWidget>
#include <QTextEdit>
#include <QtTest/QTest>

#include <functional>
#include <memory>
#include <string>

namespace {

// A value as a file of 32-bit numbers holds it.
QVariant f32(double v) { return static_cast<double>(static_cast<float>(v)); }

// Values as a writer of 64-bit numbers stores them (component separation
// writes means and s.d.s so): a float holds none of them.
const double kTenth = 0.1;
// Needs more digits than a float's roughly seven, so it shows up any save that passes a number
// through float.
const double kMean = 23.456789012345;
const double kSD = 1.23456789012;

// Used mostly through f32. Near 6205 neighbouring floats lie about 0.0005 apart, so the stored
// float still differs from the 6205.44 on screen, and a save that read the shown text back would
// change the file.
const double kLong = 6205.43896; // shown "6205.44" with two decimals
const double kSmall = 0.004;     // "0.00"
const double kTiny = 1.25e-5;    // "0.00001" with five decimals, "0.00" with two

// The rows to insert into one table. The test's INSERT names no columns, so each row must give a
// value for every column of the template's table, in the table's own order.
struct TableRows {
    const char* table;
    std::vector<QVariantList> rows;
};

// One editor with the data it is tested on. The cases are filled by position, so the order of
// these fields matters; the last two have defaults, and a case that needs neither ends at
// remarksTable.
struct StoredCase {
    // Names the template to copy and labels failures. It need not be unique: SPC appears twice.
    const char* type;
    // A factory, so that an editor is built only when its case runs; the caller owns the result.
    std::function<EditorFrame*()> make;
    // Fills the file; `folder` holds the files a scenario names.
    std::function<std::vector<TableRows>(const QString& folder)> rows;
    // Must have a "Remarks" column: FileContents leaves that column out of the comparison, and the
    // test reads the typed text back from it.
    const char* remarksTable; // the table whose "Remarks" the test types over
    // What the user opens before typing (the scenario's selection page,
    // which shows the pair's stored selection lengths with two decimals).
    std::function<void(EditorFrame&)> look = {};
    // Null means that a save must show no message at all.
    const char* saidOnSave = nullptr; // the message every save of the type shows
};

// Every table of the file, row by row in stored order, as text that tells
// every stored number apart (17 digits); the typed-over remarks left out.
std::vector<std::string> FileContents(const QString& file, const QString& remarksTable)
{
    Database db(file, Database::Mode::ReadOnly);
    std::vector<std::string> lines;
    // Tables are listed from the file itself, so rows that turn up in a table the case did not
    // fill count as a difference too. Sorting by name keeps the order independent of when a table
    // was created.
    for (const QVariantList& t :
         db.rows(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name"))) {
        const QString table = t[0].toString();
        // Rows come in stored order, so a save that sorts or reorders them fails the comparison.
        // Names such as F-array hold a hyphen and work in SQL only when quoted.
        Statement st = db.prepare(QStringLiteral("SELECT * FROM %1 ORDER BY rowid").arg(QuoteIdentifier(table)));
        while (st.step()) {
            QString line = table + QLatin1Char(':');
            for (int c = 0; c < st.columnCount(); ++c) {
                // Both conditions are needed: a column called Remarks in another table is still
                // compared.
                if (table == remarksTable && st.columnName(c) == QLatin1String("Remarks"))
                    continue;
                const QVariant v = st.value(c);
                // Each kind of value gets its own form, so a change of type shows as well as a
                // change of number: integer 15 reads 15i, real 15 reads 15, text reads '15'. At 17
                // digits 0.1 gives 0.10000000000000001, but after a trip through float it gives
                // 0.10000000149011612.
                line += QLatin1Char(' ') + st.columnName(c) + QLatin1Char('=') +
                        (v.isNull()                                 ? QStringLiteral("<null>")
                         : v.typeId() == QMetaType::Double          ? QString::number(v.toDouble(), 'g', 17)
                         : v.typeId() == QMetaType::LongLong        ? QString::number(v.toLongLong()) + QStringLiteral("i")
                                                                    : QLatin1Char('\'') + v.toString() + QLatin1Char('\''));
            }
            lines.push_back(line.toStdString());
        }
    }
    return lines;
}

// The list is built once, on the first call. The row functions inside it run later, once per case,
// because the scenario has to create files in the folder it is given.
const std::vector<StoredCase>& storedCases()
{
    static const std::vector<StoredCase> cases = {
        {"LFQ", [] { return new frmLFQ; },
         [](const QString&) {
             // All six GLF_Measures rows carry sample number 1, the number of the single Sample_LF
             // row. The third class, for example, lies at 2 * 1.23456789012 + 10.1 =
             // 12.56913578024, which a float cannot hold.
             return std::vector<TableRows>{
                 // Classes from 10.1 by 1.23456789012, their midlengths as
                 // the writers compute them.
                 {"Grouped_LF", {{"Sp", "id", "cm", "Total length (TL)", 10.1, kSD, "r"}}},
                 {"GLF_Measures",
                  {{1, 10.1, f32(kLong)}, {1, kSD + 10.1, f32(kSmall)}, {1, 2 * kSD + 10.1, f32(kTiny)},
                   {1, 3 * kSD + 10.1, kTenth}, {1, 4 * kSD + 10.1, kMean}, {1, 5 * kSD + 10.1, kSD}}},
                 {"Sample_LF",
                  {{1, 15, 6, 1998, "F", "10:00", "Bay", "12N", "120E", f32(kLong), "mud", f32(kTiny), f32(3.004),
                    "commercial", f32(kSmall), kMean, f32(100.001), kTenth, "boat", "trawl", kSD,
                    "chars", "sample remarks"}}}};
         },
         "Grouped_LF"},
        {"ULF", [] { return new frmULF; },
         [](const QString&) {
             // The lengths are deliberately out of order (6205.44, 0.0143, 10.25, 0.1, 23.46), so
             // sorting them on save would fail the test.
             return std::vector<TableRows>{
                 {"Ungrouped_LF", {{"Sp", "id", 36526.0, "cm", "Total length (TL)", "r"}}},
                 {"ULF_Measures", {{f32(kLong)}, {f32(0.0143)}, {f32(10.25)}, {kTenth}, {kMean}}}};
         },
         "Ungrouped_LF"},
        {"VLF", [] { return new frmVLF; },
         [](const QString&) {
             // The last row holds plain doubles: 15.1 passed through float would come back as
             // about 15.1000004.
             return std::vector<TableRows>{
                 {"Variable_LF", {{"Sp", "id", 36526.0, "cm", "Total length (TL)", "r"}}},
                 {"VLF_Measures",
                  {{f32(10.0143), f32(12.5), f32(kLong)},
                   {f32(12.51), f32(15.0043), f32(0.0143)},
                   {15.1, kMean, kSD}}}};
         },
         "Variable_LF"},
        {"MSD", [] { return new frmMSD; },
         [](const QString&) {
             // The last two rows share the date 17, 8, 1998 and must come back as two rows, in
             // this order.
             return std::vector<TableRows>{
                 {"MSD", {{"Sp", "id", "cm", "Total length (TL)", "r"}}},
                 {"MSD_Measures",
                  {{15, 6, 1998, f32(kLong), f32(kTiny), f32(kLong)},
                   {16, 7, 1998, f32(10.0143), f32(kSmall), f32(kSmall)},
                   {17, 8, 1998, kMean, kSD, kTenth},
                   {17, 8, 1998, 30.1, kTenth, 12.5}}}};
         },
         "MSD"},
        {"LAA", [] { return new frmLAA; },
         [](const QString&) {
             return std::vector<TableRows>{
                 {"LAA", {{"Sp", "id", 36526.0, "cm", "Total length (TL)", "years", "r"}}},
                 {"LAA_Measures",
                  {{f32(0.0043), f32(kLong), f32(kTiny)}, {f32(1.0043), f32(10.0043), f32(kSmall)}, {kTenth, kMean, kSD}}}};
         },
         "LAA"},
        {"CAA", [] { return new frmCAA; },
         [](const QString&) {
             // Every column has two float-rounded numbers and then a double, so a column that
             // passes through float on its way to the file fails at its third row.
             return std::vector<TableRows>{
                 {"CAA", {{"Sp", "id", 36526.0, "kg", "years", "r"}}},
                 {"CAA_Measures",
                  {{f32(0.0043), f32(kLong), f32(kTiny)}, {f32(1.0043), f32(10.0043), f32(kSmall)}, {kSD, kMean, kTenth}}}};
         },
         "CAA"},
        {"GIN", [] { return new frmGIN; },
         [](const QString&) {
             // The date parts are integers, which FileContents marks with an i, so they must also
             // come back as integers.
             return std::vector<TableRows>{{"GIN", {{"Sp", "id", "cm", "Total length (TL)", "r"}}},
                                           {"GIN_Measures",
                                            {{15, 6, 1998, f32(kLong), 16, 7, 1999, f32(6210.0143)},
                                             {17, 8, 1998, kSD, 18, 9, 1999, kMean}}}};
         },
         "GIN"},
        {"PRB", [] { return new frmPRB; },
         [](const QString&) {
             // The two lengths are one kSD apart: 23.456789012345 and 24.691357902465.
             return std::vector<TableRows>{{"PRB", {{"Sp", "id", "cm", "r"}}},
                                           {"PRB_Measures", {{kMean, f32(kTiny)}, {kMean + kSD, kTenth}}}};
         },
         "PRB"},
        {"XYF", [] { return new frmXYF; },
         [](const QString&) {
             // The x values run 6205.44, 0.0043, 0.1, 1.23, so the points must keep the order they
             // were stored in.
             return std::vector<TableRows>{{"XYF", {{"title", "x", "y", "r"}}},
                                           {"XYF_Measures",
                                            {{f32(kLong), f32(0.0043)}, {f32(0.0043), f32(kLong)}, {kTenth, kMean}, {kSD, kTenth}}}};
         },
         "XYF"},
        {"VAL", [] { return new frmVAL; },
         [](const QString&) {
             // Each row pairs a float-rounded length with a double, so the two columns cannot be
             // treated alike by rounding to float.
             return std::vector<TableRows>{{"VAL", {{"Sp", "id", "cm", "USD", "r"}}},
                                           {"VAL_Measures", {{f32(kLong), kMean}, {f32(kLong + 0.5), kTenth}}}};
         },
         "VAL"},
        {"SPC", [] { return new frmSPC; },
         [](const QString&) {
             // Three groups and a plus group after them, as the
             // length-structured VPA stores it; a recruitment of 0.004.
             return std::vector<TableRows>{
                 {"Header",
                  {{"Sp", "r", f32(10.0043), 2.0, 3, f32(0.5004), f32(0.3), f32(kLong), f32(0.0043), f32(kSmall),
                    f32(kTiny), 3.0}}},
                 {"F-array",
                  {{f32(10.0043), f32(0.00437)}, {f32(12.0043), 0.3}, {f32(14.0043), f32(0.6)}, {16.0043, kTenth}}},
                 {"Value",
                  {{f32(10.0043), f32(kLong)}, {f32(12.0043), f32(kSmall)}, {f32(14.0043), kSD}, {16.0043, 1.0}}}};
         },
         "Header"},
        {"SPC", [] { return new frmSPC; },
         [](const QString&) {
             // The recruitment a length-structured VPA writes.
             return std::vector<TableRows>{
                 {"Header", {{"Sp", "r", 10.5, 1.0, 1, 0.5, 0.3, 60.0, 0.5, f32(kLong), 0.01, 3.0}}},
                 {"F-array", {{10.5, 0.5}}},
                 {"Value", {{10.5, 1.0}}}};
         },
         "Header"},
        {"FLT", [] { return new frmFLT; },
         [](const QString&) { return std::vector<TableRows>{{"Header", {{"Trawlers", "r"}}}}; }, "Header"},
        {"SCE", [] { return new frmScenario; },
         [](const QString& folder) {
             // The Species and Fleet rows below store these two paths, so both files are made
             // before the rows are returned.
             const QString species = CopyTemplateTo(QStringLiteral("SPC"), folder, QStringLiteral("stock"));
             const QString fleet = CopyTemplateTo(QStringLiteral("FLT"), folder, QStringLiteral("fleet"));
             {
                 // The inner block ends both connections before the scenario that names these
                 // files is opened.
                 Database spc(species);
                 // The 10, 2, 2 here agree with the rows below: a first length of 10, a step of 2
                 // and two groups, hence 10 and 12. The scenario's Catches use the same two
                 // lengths.
                 spc.execute(QStringLiteral("INSERT INTO \"Header\" VALUES ('Sp', '', 10, 2, 2, 0.5, 0.3, 60, 0.5, "
                                            "1000, 0.01, 3)"));
                 spc.execute(QStringLiteral("INSERT INTO \"F-array\" VALUES (10, 0.5), (12, 0.5)"));
                 spc.execute(QStringLiteral("INSERT INTO \"Value\" VALUES (10, 1), (12, 1)"));
                 Database flt(fleet);
                 flt.execute(QStringLiteral("INSERT INTO \"Header\" VALUES ('Trawlers', '')"));
             }
             return std::vector<TableRows>{
                 {"Header", {{"title", "r"}}},
                 {"Species", {{"Sp", species}}},
                 {"Fleet", {{"Trawlers", fleet}}},
                 {"Selection", {{"Trawlers", "Sp", 10.0043, f32(12.0043), kMean, f32(kLong)}}},
                 {"Catches", {{"Trawlers", "Sp", 10.0, f32(kLong)}, {"Trawlers", "Sp", 12.0, kTenth}}}};
         },
         "Header",
         [](EditorFrame& w) {
             // The cast holds because this case's factory makes a frmScenario.
             auto& sce = static_cast<frmScenario&>(w);
             sce.tabSCE->setCurrentIndex(1);
             // Stored as 10.0043. Seeing 10.00 proves that the page has been filled with rounded
             // text before the save, which is the situation this case is about.
             ASSERT_EQ(sce.txtSCE[2]->text(), QStringLiteral("10.00"));
         },
         "File saved successfully."},
    };
    return cases;
}

class StoredValuesTest : public TempDirTest {
protected:
    // Collects what the editors say, so the test can count the messages and quote the last one
    // when opening or saving fails.
    ScopedScriptedResponder messages;
};

} // namespace

TEST_F(StoredValuesTest, EveryEditorSavesTheValuesItWasGivenAsStored)
{
    int n = 0;
    for (const StoredCase& c : storedCases()) {
        SCOPED_TRACE(c.type);
        // Numbered rather than named by type, since the two SPC cases would otherwise share a
        // folder.
        const QString folder = path(QStringLiteral("case%1").arg(++n));
        ASSERT_TRUE(QDir().mkpath(folder));
        const QString file = CopyTemplateTo(QString::fromLatin1(c.type), folder);
        {
            Database db(file);
            for (const TableRows& t : c.rows(folder))
                for (const QVariantList& row : t.rows) {
                    // One placeholder per value, so a row of three gives "?, ?, ?". Binding hands
                    // the doubles over as they are, with no rounding through SQL text.
                    QStringList marks;
                    for (int i = 0; i < row.size(); ++i)
                        marks << QStringLiteral("?");
                    db.execute(QStringLiteral("INSERT INTO %1 VALUES (%2)")
                                   .arg(QuoteIdentifier(QLatin1String(t.table)), marks.join(QStringLiteral(", "))),
                               row);
                }
        }
        // Taken from the file rather than from the case's rows, since SQLite may convert a value
        // to suit its column when it is inserted.
        const std::vector<std::string> before = FileContents(file, QLatin1String(c.remarksTable));

        // Drops the messages of earlier cases, so that the count after the save covers this case
        // alone.
        messages->clear();
        std::unique_ptr<EditorFrame> w(c.make());
        // OpenFile takes no path; the editor gets it from the caption, which therefore has to be
        // set first.
        w->SetCaption(file);
        ASSERT_TRUE(w->OpenFile()) << messages->lastText().toStdString();
        w->show();
        if (c.look)
            c.look(*w);
        w->rtxt->setFocus();
        // With everything selected, the typing replaces the stored remarks instead of adding to
        // them.
        w->rtxt->selectAll();
        QTest::keyClicks(w->rtxt, QStringLiteral("changed"));
        // The typing must register as a change, or the save that follows would prove nothing.
        ASSERT_FALSE(w->IsSaved());
        ASSERT_TRUE(w->SaveFile()) << messages->lastText().toStdString();
        // Nothing is said but what the editor says of every save.
        EXPECT_EQ(messages->messages().size(), c.saidOnSave ? 1u : 0u) << messages->lastText().toStdString();
        if (c.saidOnSave) {
            EXPECT_EQ(messages->lastText(), QLatin1String(c.saidOnSave));
        }

        EXPECT_EQ(FileContents(file, QLatin1String(c.remarksTable)), before);
        Database db(file, Database::Mode::ReadOnly);
        // Shows that the save really reached the file; without this check, a save that wrote
        // nothing would pass the comparison above.
        EXPECT_EQ(db.scalar(QStringLiteral("SELECT \"Remarks\" FROM %1").arg(QuoteIdentifier(QLatin1String(c.remarksTable))))
                      .toString(),
                  QStringLiteral("changed"));
        w->close();
    }
}
