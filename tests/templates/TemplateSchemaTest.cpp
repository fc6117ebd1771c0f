// The empty template databases that File > New copies: each type holds
// exactly its tables, with their fields in order and of the right storage
// class, as plain rowid tables (rows come back in insertion order) declared
// STRICT (a text that does not convert to a number is refused), and no rows.
#include "TestEnvironment.h"

#include <QFileInfo>

#include <sqlite3.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace {

// Both members are compared as text with what SQLite reports, so spelling and case must match the
// template's declaration.
struct Field {
    const char* name;
    const char* type;
};

// The fields stand in the order of their declaration, because the test compares them as a
// sequence.
struct Table {
    const char* name;
    std::vector<Field> fields;
};

// The type picks the template file through TemplatePath and also ends the test's name, so it must
// be unique and made of letters, digits or underscores.
struct TemplateSchema {
    const char* type;
    std::vector<Table> tables;
};

constexpr const char* T = "TEXT";
constexpr const char* R = "REAL";
constexpr const char* I = "INTEGER";

// Names the parameter by its type in test output.
void PrintTo(const TemplateSchema& schema, std::ostream* os)
{
    *os << schema.type;
}

// Serves both the parameterised test and the check that the list is complete. The order of the
// tables within a type is free, since the test sorts them; the order of the fields is not. Some
// names hold spaces or a hyphen, such as "Length Class" and "F-array", and work in SQL only when
// quoted.
const std::vector<TemplateSchema>& ExpectedSchemas()
{
    static const std::vector<TemplateSchema> schemas = {
        {"LFQ",
         {{"Grouped_LF",
           {{"Speciesname", T}, {"Other_ID", T}, {"Unit_Of_Measurement", T}, {"Type_Of_Measurement", T},
            {"Smallest_ML", R}, {"Class_Interval", R}, {"Remarks", T}}},
          {"GLF_Measures", {{"SampleNo", I}, {"Midlength", R}, {"Frequency", R}}},
          {"Sample_LF",
           {{"SampleNo", I},      {"Sampling_Day", I}, {"Sampling_Month", I}, {"Sampling_Year", I},
            {"Sex", T},           {"Sampling_Time", T}, {"Area", T},          {"Latitude", T},
            {"Longitude", T},     {"Depth", R},        {"Bottom_Type", T},    {"LW_a", R},
            {"LW_b", R},          {"Catch_Type", T},   {"Wt_Sample", R},      {"TWt_Species", R},
            {"TWt_Catch", R},     {"Effort", R},       {"Vessel", T},         {"Gear_Type", T},
            {"Mesh_Size", R},     {"Gear_Characteristics", T}, {"Remarks", T}}}}},
        {"ULF",
         {{"Ungrouped_LF",
           {{"Speciesname", T}, {"Other_ID", T}, {"Sampling_Date", R}, {"Unit_Of_Measurement", T},
            {"Type_Of_Measurement", T}, {"Remarks", T}}},
          {"ULF_Measures", {{"Measure", R}}}}},
        {"VLF",
         {{"Variable_LF",
           {{"Speciesname", T}, {"Other_ID", T}, {"Sampling_Date", R}, {"Unit_Of_Measurement", T},
            {"Type_Of_Measurement", T}, {"Remarks", T}}},
          {"VLF_Measures", {{"Length1", R}, {"Length2", R}, {"Frequency", R}}}}},
        {"MSD",
         {{"MSD",
           {{"Speciesname", T}, {"Other_ID", T}, {"Unit_Of_Measurement", T}, {"Type_Of_Measurement", T},
            {"Remarks", T}}},
          {"MSD_Measures",
           {{"DateDay", I}, {"DateMonth", I}, {"DateYear", I}, {"Length", R}, {"SD", R}, {"Population", R}}}}},
        {"LAA",
         {{"LAA",
           {{"Speciesname", T}, {"Other_ID", T}, {"Sampling_Date", R}, {"Unit_Of_Length_Measurement", T},
            {"Type_Of_Measurement", T}, {"Unit_Of_Age_Measurement", T}, {"Remarks", T}}},
          {"LAA_Measures", {{"Age", R}, {"Length", R}, {"WF", R}}}}},
        {"CAA",
         {{"CAA",
           {{"Speciesname", T}, {"Other_ID", T}, {"Sampling_Date", R}, {"Unit_Of_Weight_Measurement", T},
            {"Unit_Of_Age_Measurement", T}, {"Remarks", T}}},
          {"CAA_Measures", {{"Age", R}, {"Catch", R}, {"WF", R}}}}},
        {"GIN",
         {{"GIN",
           {{"Speciesname", T}, {"Other_ID", T}, {"Unit_Of_Measurement", T}, {"Type_Of_Measurement", T},
            {"Remarks", T}}},
          {"GIN_Measures",
           {{"Day1", I}, {"Month1", I}, {"Year1", I}, {"Length1", R},
            {"Day2", I}, {"Month2", I}, {"Year2", I}, {"Length2", R}}}}},
        {"XYF",
         {{"XYF", {{"Graph_Title", T}, {"X_axis", T}, {"Y_axis", T}, {"Remarks", T}}},
          {"XYF_Measures", {{"X", R}, {"Y", R}}}}},
        {"PRB",
         {{"PRB", {{"Speciesname", T}, {"Other_ID", T}, {"Unit_Of_Measurement", T}, {"Remarks", T}}},
          {"PRB_Measures", {{"Length", R}, {"Probability", R}}}}},
        {"VAL",
         {{"VAL",
           {{"Speciesname", T}, {"Other_ID", T}, {"Unit_Of_Measurement", T}, {"Currency", T}, {"Remarks", T}}},
          {"VAL_Measures", {{"Length", R}, {"Value", R}}}}},
        {"SPC",
         {{"Header",
           {{"Species Name", T}, {"Remarks", T}, {"Lower Limit", R}, {"Class Size", R}, {"NoGroups", I},
            {"Ft", R}, {"M", R}, {"Loo", R}, {"K", R}, {"Recruit", R}, {"a", R}, {"b", R}}},
          {"F-array", {{"Length Class", R}, {"F", R}}},
          {"Value", {{"Length Class", R}, {"Value", R}}}}},
        {"SCE",
         {{"Header", {{"Title", T}, {"Remarks", T}}},
          {"Species", {{"Species Name", T}, {"Filename", T}}},
          {"Fleet", {{"Fleet Name", T}, {"Filename", T}}},
          {"Selection",
           {{"Fleet", T}, {"Species", T}, {"L50", R}, {"L75", R}, {"R75", R}, {"R50", R}}},
          {"Catches", {{"Fleet", T}, {"Species", T}, {"Length Group", R}, {"Catch", R}}}}},
        {"FLT", {{"Header", {{"Fleet Name", T}, {"Remarks", T}}}}},
    };
    return schemas;
}

// Makes any name usable as an SQL identifier: F-array becomes "F-array" in double quotes, where
// the bare name would read as F minus array. A double quote inside the name is doubled, so that it
// does not end the identifier.
std::string Quoted(const std::string& identifier)
{
    std::string out = "\"";
    for (char c : identifier) {
        out += c;
        if (c == '"')
            out += '"';
    }
    return out + "\"";
}

// sqlite3_close() refuses to close a connection that still has statements. A Stmt must therefore
// go before its Db, which the tests get by declaring the Db first: locals are destroyed in reverse
// order.
struct DbCloser {
    void operator()(sqlite3* db) const { sqlite3_close(db); }
};
using Db = std::unique_ptr<sqlite3, DbCloser>;

// Finalizing also ends a read that was not stepped to its end, as with the queries here that take
// one row only.
struct StmtFinalizer {
    void operator()(sqlite3_stmt* s) const { sqlite3_finalize(s); }
};
using Stmt = std::unique_ptr<sqlite3_stmt, StmtFinalizer>;

// Returns null after recording a failure, so a caller must check the result before using it.
// Without SQLITE_OPEN_CREATE in flags a missing file is an error and is not created empty.
Db OpenDb(const QString& path, int flags)
{
    sqlite3* raw = nullptr;
    const int rc = sqlite3_open_v2(path.toUtf8().constData(), &raw, flags, nullptr);
    // SQLite usually hands out a connection even when opening fails, and it has to be closed as
    // well. Taking ownership before rc is looked at covers both ways out; raw is null only when
    // there was no memory for it.
    Db db(raw);
    if (rc != SQLITE_OK) {
        ADD_FAILURE() << "cannot open " << path.toStdString() << ": " << (raw ? sqlite3_errmsg(raw) : "");
        return nullptr;
    }
    return db;
}

// Records a failure with the SQL text and returns a null Stmt. It uses ADD_FAILURE because the
// ASSERT macros work only in functions returning void; the callers assert on the result.
Stmt Prepare(sqlite3* db, const std::string& sql)
{
    sqlite3_stmt* raw = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &raw, nullptr) != SQLITE_OK)
        ADD_FAILURE() << sql << ": " << sqlite3_errmsg(db);
    return Stmt(raw);
}

// Copies the text, since SQLite's pointer holds only until the next step or conversion. A NULL
// comes back as an empty text, so a caller who must tell them apart has to ask for the column
// type.
std::string ColumnText(sqlite3_stmt* s, int column)
{
    const auto* text = sqlite3_column_text(s, column);
    return text ? reinterpret_cast<const char*>(text) : "";
}

class TemplateSchemaTest : public ::testing::TestWithParam<TemplateSchema> {};

TEST_P(TemplateSchemaTest, HoldsExactlyItsEmptyStrictRowidTables)
{
    const TemplateSchema& expected = GetParam();
    const QString path = TemplatePath(QString::fromLatin1(expected.type));
    ASSERT_TRUE(QFileInfo::exists(path)) << path.toStdString();
    // Opened for reading only, so that the check cannot alter the template the other tests copy.
    Db db = OpenDb(path, SQLITE_OPEN_READONLY);
    ASSERT_TRUE(db);

    // Nothing but the expected tables: no index, view or trigger.
    std::vector<std::string> objects;
    {
        // The schema table also lists what SQLite adds by itself, such as the index behind a
        // UNIQUE field, so a constraint of that kind shows up here as an extra object.
        Stmt s = Prepare(db.get(), "SELECT type, name FROM sqlite_schema ORDER BY name");
        ASSERT_TRUE(s);
        while (sqlite3_step(s.get()) == SQLITE_ROW)
            objects.push_back(ColumnText(s.get(), 0) + " " + ColumnText(s.get(), 1));
    }
    std::vector<std::string> expectedObjects;
    for (const Table& table : expected.tables)
        expectedObjects.push_back(std::string("table ") + table.name);
    // The query sorts by name, byte by byte, and so does this sort, as all the texts share the
    // prefix "table ". For LFQ the list above starts with Grouped_LF, but both sides compare with
    // GLF_Measures first.
    std::sort(expectedObjects.begin(), expectedObjects.end());
    EXPECT_EQ(objects, expectedObjects);

    for (const Table& table : expected.tables) {
        SCOPED_TRACE(table.name);

        // wr is 1 for a table declared WITHOUT ROWID. The name is bound as a value here, so it
        // needs no quoting.
        Stmt list = Prepare(db.get(), "SELECT type, wr, strict FROM pragma_table_list WHERE schema = 'main' AND name = ?1");
        ASSERT_TRUE(list);
        // SQLITE_STATIC lets SQLite keep the pointer without a copy; the name is a string literal
        // and outlives the statement.
        sqlite3_bind_text(list.get(), 1, table.name, -1, SQLITE_STATIC);
        // Has to stop the test: without a row the columns read below mean nothing.
        ASSERT_EQ(sqlite3_step(list.get()), SQLITE_ROW) << "table missing";
        EXPECT_EQ(ColumnText(list.get(), 0), "table");
        EXPECT_EQ(sqlite3_column_int(list.get(), 1), 0) << "must keep its rowid";
        EXPECT_EQ(sqlite3_column_int(list.get(), 2), 1) << "must be STRICT";

        // cid is the field's position in the declaration, so this order makes the comparison check
        // the order of the fields too.
        Stmt info = Prepare(db.get(), "SELECT name, type, pk FROM pragma_table_info(?1) ORDER BY cid");
        ASSERT_TRUE(info);
        sqlite3_bind_text(info.get(), 1, table.name, -1, SQLITE_STATIC);
        std::vector<std::string> fields;
        std::vector<std::string> expectedFields;
        while (sqlite3_step(info.get()) == SQLITE_ROW) {
            fields.push_back(ColumnText(info.get(), 0) + " " + ColumnText(info.get(), 1));
            // pk is 0 for a field outside the primary key. An INTEGER PRIMARY KEY would become the
            // rowid itself, and rows would then come back by that field's value instead of in the
            // order written.
            EXPECT_EQ(sqlite3_column_int(info.get(), 2), 0) << ColumnText(info.get(), 0) << " must not be a key";
        }
        // Name and type are joined, as in "SampleNo INTEGER", so one comparison shows a field
        // missing, added, moved or of another type.
        for (const Field& field : table.fields)
            expectedFields.push_back(std::string(field.name) + " " + field.type);
        EXPECT_EQ(fields, expectedFields);

        // A table name in FROM cannot be a bound parameter, so it goes into the text, quoted.
        Stmt count = Prepare(db.get(), "SELECT count(*) FROM " + Quoted(table.name));
        ASSERT_TRUE(count);
        ASSERT_EQ(sqlite3_step(count.get()), SQLITE_ROW);
        EXPECT_EQ(sqlite3_column_int(count.get(), 0), 0) << "template must ship empty";
    }
}

// The last argument names each test by its type, giving
// AllTypes/TemplateSchemaTest.HoldsExactlyItsEmptyStrictRowidTables/LFQ instead of a number at the
// end.
INSTANTIATE_TEST_SUITE_P(AllTypes, TemplateSchemaTest, ::testing::ValuesIn(ExpectedSchemas()),
                         [](const ::testing::TestParamInfo<TemplateSchema>& info) { return info.param.type; });

// Guards the list the parameterised test runs over: a type dropped from it would otherwise just go
// untested. An entry listed twice fails here as well.
TEST(TemplateSchema, CoversEveryTypeThatCanBeCreated)
{
    std::vector<std::string> types;
    for (const TemplateSchema& schema : ExpectedSchemas())
        types.emplace_back(schema.type);
    std::sort(types.begin(), types.end());
    // Written out by hand and kept in alphabetical order, since it is compared with the sorted
    // types. A new type is added here and in ExpectedSchemas().
    const std::vector<std::string> creatable = {"CAA", "FLT", "GIN", "LAA", "LFQ", "MSD", "PRB",
                                                "SCE", "SPC", "ULF", "VAL", "VLF", "XYF"};
    EXPECT_EQ(types, creatable);
}

// A copy of a template accepts number texts that convert exactly, refuses the
// rest, keeps empty texts in text fields and returns rows in insertion order.
class TemplateValuesTest : public TempDirTest {};

TEST_F(TemplateValuesTest, NumberFieldsRefuseTextsThatDoNotConvert)
{
    // One text written to one field of an otherwise unfilled row, and what should become of it.
    struct Case {
        const char* type;
        const char* table;
        const char* field;
        const char* text;
        bool accepted;
        // Not read for a refused text, where the cases give 0.
        int storedClass; // SQLite storage class after a successful write
    };
    // A whole number is accepted by a REAL field and stored as a float ("7"), but a fraction is
    // refused by an INTEGER field ("1.5"), since converting it would lose something. A decimal
    // comma, a date with slashes and an empty text are no numbers; the same empty text is a valid
    // value for a TEXT field.
    const Case cases[] = {
        {"LFQ", "GLF_Measures", "Midlength", "12.5", true, SQLITE_FLOAT},
        {"LFQ", "GLF_Measures", "Frequency", "7", true, SQLITE_FLOAT},
        {"LFQ", "GLF_Measures", "Frequency", "abc", false, 0},
        {"LFQ", "GLF_Measures", "Frequency", "12,5", false, 0},
        {"LFQ", "GLF_Measures", "SampleNo", "3", true, SQLITE_INTEGER},
        {"LFQ", "GLF_Measures", "SampleNo", "1.5", false, 0},
        {"LFQ", "Grouped_LF", "Smallest_ML", "", false, 0},
        {"LFQ", "Grouped_LF", "Remarks", "", true, SQLITE_TEXT},
        {"SPC", "F-array", "Length Class", "10.5", true, SQLITE_FLOAT},
        {"SPC", "Header", "NoGroups", "x", false, 0},
        {"SCE", "Catches", "Catch", "250.75", true, SQLITE_FLOAT},
        {"SCE", "Selection", "R50", "99999", true, SQLITE_FLOAT},
        {"ULF", "Ungrouped_LF", "Sampling_Date", "10/07/2000", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.type) + " " + c.table + "." + c.field + " <- '" + c.text + "'");
        const QString file = CopyTemplateTo(QString::fromLatin1(c.type), dir_.path(), QStringLiteral("values"));
        Db db = OpenDb(file, SQLITE_OPEN_READWRITE);
        ASSERT_TRUE(db);
        // Only the field under test is named; the others take their defaults.
        Stmt insert = Prepare(db.get(), "INSERT INTO " + Quoted(c.table) + " (" + Quoted(c.field) + ") VALUES (?1)");
        ASSERT_TRUE(insert);
        // Bound as text even for number fields, so that the conversion is left to SQLite's rules
        // for the field.
        sqlite3_bind_text(insert.get(), 1, c.text, -1, SQLITE_STATIC);
        const int rc = sqlite3_step(insert.get());
        if (!c.accepted) {
            // The plain code would be SQLITE_CONSTRAINT for any broken constraint; the extended
            // one tells a refused type from, say, a missing value.
            EXPECT_EQ(sqlite3_extended_errcode(db.get()), SQLITE_CONSTRAINT_DATATYPE) << "rc " << rc;
            continue;
        }
        ASSERT_EQ(rc, SQLITE_DONE) << sqlite3_errmsg(db.get());
        // There is no WHERE: the first row read is taken to be the one just written.
        Stmt read = Prepare(db.get(), "SELECT " + Quoted(c.field) + " FROM " + Quoted(c.table));
        ASSERT_TRUE(read);
        ASSERT_EQ(sqlite3_step(read.get()), SQLITE_ROW);
        // The type must be asked before the value is read, because reading it as a double or a
        // text may convert it, and the reported type is undefined after that.
        EXPECT_EQ(sqlite3_column_type(read.get(), 0), c.storedClass);
        // The texts are compared as texts because std::stod throws on an empty one, which the
        // Remarks case has. A stored integer is compared as a double: "3" gives 3.0 on both sides.
        if (c.storedClass != SQLITE_TEXT)
            EXPECT_DOUBLE_EQ(sqlite3_column_double(read.get(), 0), std::stod(c.text));
        else
            EXPECT_EQ(ColumnText(read.get(), 0), c.text);
    }
}

TEST_F(TemplateValuesTest, MatrixRowsComeBackInTheOrderWritten)
{
    // LFQ, because its GLF_Measures table holds a matrix, samples against midlengths, one cell in
    // each row.
    const QString file = CopyTemplateTo(QStringLiteral("LFQ"), dir_.path());
    Db db = OpenDb(file, SQLITE_OPEN_READWRITE);
    ASSERT_TRUE(db);
    // Written sample by sample, deliberately not in key order of any field.
    const std::vector<std::pair<int, double>> written = {{2, 14.0}, {1, 10.0}, {2, 10.0}, {1, 14.0}, {1, 12.0}};
    // Prepared once and run for each row; Frequency plays no part in the order and stays 0.
    Stmt insert = Prepare(db.get(), "INSERT INTO \"GLF_Measures\" (\"SampleNo\", \"Midlength\", \"Frequency\") VALUES (?1, ?2, 0)");
    ASSERT_TRUE(insert);
    for (const auto& [sample, mid] : written) {
        sqlite3_bind_int(insert.get(), 1, sample);
        sqlite3_bind_double(insert.get(), 2, mid);
        ASSERT_EQ(sqlite3_step(insert.get()), SQLITE_DONE);
        // A statement that has run must be reset before new values can be bound to it. The old
        // values stay bound until then, and the loop replaces both.
        sqlite3_reset(insert.get());
    }
    // SQLite gives a new row the largest rowid plus one, so in a table that starts empty the five
    // rows get 1 to 5 in the order written.
    Stmt read = Prepare(db.get(), "SELECT \"SampleNo\", \"Midlength\" FROM \"GLF_Measures\" ORDER BY rowid");
    ASSERT_TRUE(read);
    std::vector<std::pair<int, double>> back;
    while (sqlite3_step(read.get()) == SQLITE_ROW)
        back.emplace_back(sqlite3_column_int(read.get(), 0), sqlite3_column_double(read.get(), 1));
    // Sorting by sample would put {1, 10.0} first where {2, 14.0} was written, so any reordering
    // by a field shows as a difference.
    EXPECT_EQ(back, written);
}

} // namespace
