// Saving grids into tables, and the checks of the editors.
#include "common/DbGridHelpers.h"
#include "common/SpreadGrid.h"
#include "core/MessageService.h"
#include "storage/WriteHooks.h"

#include "TestEnvironment.h"

#include <QFile>
#include <QLineEdit>

#include <gtest/gtest.h>

namespace {
class DbGridTest : public TempDirTest {
protected:
    QVariantList column(const QString& file, const QString& sql)
    {
        // The file is opened anew and read-only for each query, beside the Database that the test
        // still holds open for writing.
        Database db(file, Database::Mode::ReadOnly);
        QVariantList values;
        // Only the first value of a row is kept, so the list has one entry per row, and an empty
        // list means an empty table even for SELECT *.
        for (const QVariantList& row : db.rows(sql))
            values << row.value(0);
        return values;
    }
};
} // namespace

// The save of the grids of the length-frequency editors: a rewrite, not an
// append; a grid without data empties the table; a cell that is no number
// for a number field fails and leaves the table as it was.
TEST_F(DbGridTest, NumericSaveRewritesTheTableAndBindsEveryValue)
{
    const QString file = CopyTemplateTo("VLF", dir_.path());
    Database db(file); // as a write routine opens it
    const QStringList fields{"Length1", "Length2", "Frequency"};
    SpreadGridModel g;
    g.SetMaxCols(3);
    g.SetMaxRows(3);
    for (int r = 1; r <= 3; ++r) {
        g.SetNumber(1, r, 10 * r);
        g.SetNumber(2, r, 10 * r + 10);
        g.SetNumber(3, r, 0.5 * r);
    }
    // Grid columns 1 to 3 go to the fields in the same order. Column 3, the frequency, is also the
    // key column that decides whether a row is written.
    const auto save = [&](const SpreadGridModel& grid, QString* error = nullptr) {
        return SaveGridToTableNumeric(grid, db, "VLF_Measures", {1, 2, 3}, fields, 3, true, 0.0, error);
    };
    ASSERT_TRUE(save(g));
    ASSERT_TRUE(save(g));
    EXPECT_EQ(column(file, "SELECT \"Frequency\" FROM \"VLF_Measures\" ORDER BY rowid"), (QVariantList{0.5, 1.0, 1.5}));

    SpreadGridModel empty;
    empty.SetMaxCols(3);
    empty.SetMaxRows(5);
    // All five rows have an empty key cell, so none is written, yet the save succeeds and the
    // earlier three rows are gone.
    ASSERT_TRUE(save(empty));
    EXPECT_TRUE(column(file, "SELECT * FROM \"VLF_Measures\"").isEmpty());

    // Fills the table again, so that the failing save below has three rows to preserve.
    ASSERT_TRUE(save(g));
    // The bad cell is in row 2, after a good row, so a save that stopped halfway without undoing
    // its work would not leave three rows. The text is itself SQL: counting the rows afterwards
    // also shows that it was never run as a statement.
    g.SetText(1, 2, "x'); DROP TABLE \"VLF_Measures\"; --");
    QString error;
    EXPECT_FALSE(save(g, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(column(file, "SELECT count(*) FROM \"VLF_Measures\"").value(0).toInt(), 3);

    ClearTable(db, "VLF_Measures");
    EXPECT_EQ(column(file, "SELECT count(*) FROM \"VLF_Measures\"").value(0).toInt(), 0);
}

TEST_F(DbGridTest, NumericSaveSkipsRowsByTheKeyColumn)
{
    const QString file = CopyTemplateTo("VLF", dir_.path());
    Database db(file); // as a write routine opens it
    SpreadGridModel g;
    g.SetMaxCols(3);
    g.SetMaxRows(4);
    const char* rows[4][3] = {{"10", "12", "5"}, {"12", "14", ""}, {"14", "16", "0"}, {"16", "18", "2"}};
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 3; ++c)
            g.SetText(c + 1, r + 1, rows[r][c]);
    // Row 2 has an empty key and row 3 a key equal to the skip value 0.0. Both are passed over,
    // which leaves the lengths 10 and 16.
    ASSERT_TRUE(SaveGridToTableNumeric(g, db, "VLF_Measures", {1, 2, 3}, {"Length1", "Length2", "Frequency"}, 3,
                                       true, 0.0));
    EXPECT_EQ(column(file, "SELECT \"Length1\" FROM \"VLF_Measures\" ORDER BY rowid"), (QVariantList{10.0, 16.0}));
}

TEST(DbGridHelpers, FieldValues)
{
    bool ok = true;
    // An empty result has two meanings, told apart by ok: here there is no value to write, while
    // for "abc" below the text could not be converted.
    EXPECT_FALSE(WriteFieldValue("REAL", QVariant(), &ok).has_value());
    EXPECT_TRUE(ok);
    // A null string inside a QVariant is not an invalid QVariant: number fields take it as 0,
    // whereas the invalid one gives no value at all.
    EXPECT_EQ(WriteFieldValue("REAL", QString()).value(), QVariant(0.0));
    EXPECT_EQ(WriteFieldValue("INTEGER", QString()).value(), QVariant(0LL));
    EXPECT_EQ(WriteFieldValue("TEXT", QString("")).value(), QVariant(QString("")));
    EXPECT_EQ(WriteFieldValue("INTEGER", QString("3")).value(), QVariant(3LL));
    EXPECT_FALSE(WriteFieldValue("REAL", QString("abc"), &ok).has_value());
    EXPECT_FALSE(ok);
}

TEST(DbGridHelpers, RequiredFieldsMessage)
{
    EXPECT_EQ(RequiredFieldsMessage({"Species"}), "The field Species is required. Please fill appropriate values.");
    EXPECT_EQ(RequiredFieldsMessage({"Species", "Unit"}),
              "The fields Species and Unit are required. Please fill appropriate values.");
    EXPECT_EQ(RequiredFieldsMessage({"A", "B", "C"}), "The fields A, B and C are required. Please fill appropriate values.");

    QLineEdit species, unit, other;
    // The tooltip supplies the name that the message shows for an editor.
    species.setToolTip("Species");
    unit.setToolTip("Unit");
    // Spaces alone count as not filled in.
    unit.setText("   ");
    other.setText("x");
    ScopedScriptedResponder r;
    EXPECT_FALSE(CheckRequiredFields({&species, &other, &unit}));
    EXPECT_EQ(r->lastText(), "The fields Species and Unit are required. Please fill appropriate values.");
    species.setText("Tuna");
    unit.setText("cm");
    EXPECT_TRUE(CheckRequiredFields({&species, &unit}));
    // Still the one message of the failed check: a check that passes says nothing.
    EXPECT_EQ(r->messages().size(), 1u);
}

TEST_F(DbGridTest, OfferDeleteEmptyFile)
{
    const QString file = CopyTemplateTo("ULF", dir_.path());
    QWidget window;
    // The call below is given only the window and the grid, so the path of the file to delete
    // comes from the window title.
    window.setWindowTitle(file);
    // The deletion is the window's own write into its file: the other windows
    // of the file are asked and told, by way of the write hooks.
    struct Call {
        QString path;
        const QObject* writer;
        bool operator==(const Call&) const = default;
    };
    std::vector<Call> asked, told;
    bool allow = false;
    DataFileWriteHooks hooks;
    // Both hooks refer to locals of this test, so they must be taken out again before it ends.
    hooks.mayWrite = [&](const QString& p, const QObject* w) {
        asked.push_back({p, w});
        return allow;
    };
    hooks.written = [&](const QString& p, const QObject* w) { told.push_back({p, w}); };
    InstallDataFileWriteHooks(std::move(hooks));
    SpreadGridModel g;
    g.SetMaxCols(2);
    g.SetMaxRows(2);
    ScopedScriptedResponder r;
    r->queueAnswer(MsgResult::No);
    // True means that the grid holds no data, not that the file was deleted: all three offers
    // return it, whatever the answer. After No, the other windows are not even asked.
    EXPECT_TRUE(OfferDeleteEmptyFile(&window, g));
    EXPECT_TRUE(QFile::exists(file));
    EXPECT_TRUE(asked.empty());
    // Another window keeps its unsaved changes of the file: nothing is deleted,
    // and nothing more is said.
    r->clear();
    r->queueAnswer(MsgResult::Yes);
    EXPECT_TRUE(OfferDeleteEmptyFile(&window, g));
    EXPECT_TRUE(QFile::exists(file));
    // The single message is the question itself, since clear() dropped the one from the first
    // offer.
    EXPECT_EQ(r->messages().size(), 1u);
    EXPECT_EQ(asked, (std::vector<Call>{{file, &window}}));
    EXPECT_TRUE(told.empty());
    allow = true;
    r->queueAnswer(MsgResult::Yes);
    EXPECT_TRUE(OfferDeleteEmptyFile(&window, g));
    EXPECT_FALSE(QFile::exists(file));
    // Only the deletion that took place is reported, although permission was asked twice.
    EXPECT_EQ(told, (std::vector<Call>{{file, &window}}));
    EXPECT_EQ(r->lastText(), QString("File %1 deleted.").arg(file));
    // Empty hooks replace those that refer to asked, told and allow, before these go out of scope.
    InstallDataFileWriteHooks({});
    // One filled cell is enough for the offer not to be made.
    g.SetText(2, 1, "1");
    EXPECT_FALSE(OfferDeleteEmptyFile(&window, g));
}
