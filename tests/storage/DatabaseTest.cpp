#include "TestEnvironment.h"

#include "storage/Database.h"

using DatabaseTest = TempDirTest;

TEST_F(DatabaseTest, NumberFieldsRefuseTextThatDoesNotConvertAndNullStaysDistinct)
{
    Database db(CopyTemplateTo("XYF", dir_.path()));
    db.execute("INSERT INTO \"XYF_Measures\" VALUES (?1, ?2)", {QString("12.5"), 3});
    EXPECT_THROW(db.execute("INSERT INTO \"XYF_Measures\" VALUES (?1, 1)", {QString("abc")}), DatabaseError);
    EXPECT_THROW(db.execute("INSERT INTO \"XYF_Measures\" VALUES (?1, 1)", {QString("")}), DatabaseError);
    db.execute("INSERT INTO \"XYF\" VALUES (?1, ?2, ?3, ?4)", {QVariant(), QString(""), QString("y"), QVariant()});
    const auto rows = db.rows("SELECT * FROM \"XYF\"");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_FALSE(rows[0][0].isValid());
    EXPECT_TRUE(rows[0][1].isValid());
    EXPECT_EQ(rows[0][1].toString(), "");
    const auto measures = db.rows("SELECT \"X\" FROM \"XYF_Measures\"");
    ASSERT_EQ(measures.size(), 1u);
    EXPECT_DOUBLE_EQ(measures[0][0].toDouble(), 12.5);
}

TEST_F(DatabaseTest, TransactionRollsBackUnlessCommittedAndIdentifiersAreQuoted)
{
    Database db(CopyTemplateTo("SPC", dir_.path()));
    {
        Transaction t(db);
        db.execute("INSERT INTO " + QuoteIdentifier("F-array") + " VALUES (1, 0.5)");
    }
    EXPECT_EQ(db.scalar("SELECT count(*) FROM \"F-array\"").toInt(), 0);
    {
        Transaction t(db);
        db.execute("INSERT INTO " + QuoteIdentifier("F-array") + " VALUES (1, 0.5)");
        t.commit();
    }
    EXPECT_EQ(db.scalar("SELECT count(*) FROM \"F-array\"").toInt(), 1);
    EXPECT_EQ(QuoteIdentifier("a\"b"), "\"a\"\"b\"");
    EXPECT_TRUE(db.hasTable("Header"));
    EXPECT_FALSE(db.hasTable("Nothing"));
    EXPECT_EQ(db.fieldNames("F-array"), QStringList({"Length Class", "F"}));
}
