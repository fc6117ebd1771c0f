// What the probabilities, value, growth-increment and length-at-age editors
// refuse to save: a class without its midlength or its value (no empty cell
// becomes 0, no class is dropped from the middle of the series), a length at
// or below 0 and a value the analyses' readers refuse, read from a file. The
// save names the cell, writes nothing and leaves the window unsaved; once the
// cell is filled, the file holds what was typed.
#include "OtherEditorFixture.h"

#include "core/MessageService.h"
#include "datafiles/DataReaders.h"
#include "datafiles/LAAReader.h"
#include "datafiles/SharedData.h"
#include "editors/other/frmGIN.h"
#include "editors/other/frmLAA.h"
#include "editors/other/frmPRB.h"
#include "editors/other/frmVAL.h"
#include "storage/Database.h"

#include <QLineEdit>

namespace {
// The column as the message names it, by its title: "'Midlength'".
QString emptyCell(int row, const char* column)
{
    return QStringLiteral("The cell in row %1, column %2 is empty. Please correct the input.")
        .arg(row)
        .arg(QLatin1String(column));
}
QString outOfRange(const char* column, int row, const char* from, const char* to)
{
    return QStringLiteral("The input in column %1, row %2 is invalid. Please enter a number from %3 to %4.")
        .arg(QLatin1String(column))
        .arg(row)
        .arg(QLatin1String(from), QLatin1String(to));
}
} // namespace

TEST_F(OtherEditorTest, AClassWithAnEmptyCellOrALengthBelowTheLimitIsNotSaved)
{
    struct Case {
        const char* name;
        const char* type;
        std::vector<QStringList> typed; // typed from row 1 ({} moves on to a new row)
        const char* stored;             // GIN: the measure records of the file opened
        QString message;                // empty: saved at once
        int col, row;                   // the cell named, then filled
        const char* fill;
        std::vector<std::vector<double>> records; // the measure table once saved
    };
    const std::vector<Case> cases = {
        {"a probability without its midlength",
         "PRB",
         {{"", "0.5"}},
         nullptr,
         emptyCell(1, "'Midlength'"),
         1,
         1,
         "10",
         {{10, 0.5}}},
        {"a midlength inside the classes without its probability",
         "PRB",
         {{"10", "0.1"}, {"12", ""}, {"", "0.4"}},
         nullptr,
         emptyCell(2, "'Probability'"),
         2,
         2,
         "0.2",
         {{10, 0.1}, {12, 0.2}, {14, 0.4}}},
        {"the row the series ran on to after the last probability is left out",
         "PRB",
         {{"10", "0.1"}, {"12", "0.2"}, {}},
         nullptr,
         {},
         0,
         0,
         nullptr,
         {{10, 0.1}, {12, 0.2}}},
        {"a value without its midlength",
         "VAL",
         {{"", "100"}},
         nullptr,
         emptyCell(1, "'Midlength'"),
         1,
         1,
         "0",
         {{0, 100}}},
        {"a typed midlength without its value",
         "VAL",
         {{"10", ""}, {"12", "120"}},
         nullptr,
         emptyCell(1, "'Value'"),
         2,
         1,
         "0",
         {{10, 0}, {12, 120}}},
        {"a length at tagging of 0",
         "GIN",
         {},
         "(1, 1, 2000, 0, 1, 6, 2000, 12)",
         outOfRange("4 ('Length')", 1, "0.01", "99999999.99"),
         4,
         1,
         "10",
         {{1, 1, 2000, 10, 1, 6, 2000, 12}}},
        {"a negative length at recapture",
         "GIN",
         {},
         "(1, 1, 2000, 10, 1, 6, 2000, 12), (1, 1, 2000, 10, 1, 6, 2000, -3)",
         outOfRange("8 ('Length')", 2, "0.01", "99999999.99"),
         8,
         2,
         "15",
         {{1, 1, 2000, 10, 1, 6, 2000, 12}, {1, 1, 2000, 10, 1, 6, 2000, 15}}},
        {"a year before 1800",
         "GIN",
         {},
         "(1, 1, 1799, 10, 1, 6, 2000, 12)",
         outOfRange("3 ('Year')", 1, "1800", "2100"),
         3,
         1,
         "1999",
         {{1, 1, 1999, 10, 1, 6, 2000, 12}}},
    };
    int k = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString type = QString::fromLatin1(c.type);
        EditorFrame* w = nullptr;
        if (type == "PRB") {
            auto& prb = newEditor<frmPRB>(type, QStringLiteral("case%1").arg(++k));
            typeInto(prb.txtPRB[0], "Upeneus");
            typeInto(prb.txtPRB[1], "Trawl");
            w = &prb;
        } else if (type == "VAL") {
            auto& val = newEditor<frmVAL>(type, QStringLiteral("case%1").arg(++k));
            typeInto(val.txtVAL[0], "Lutjanus");
            typeInto(val.txtVAL[2], "PHP");
            w = &val;
        } else {
            // Typing refuses these values: they come from a file written elsewhere.
            const QString file = CopyTemplateTo(type, dir_.path(), QStringLiteral("case%1").arg(++k));
            {
                Database db(file);
                db.execute("INSERT INTO \"GIN\" VALUES ('Lutjanus', '', 'cm', 'Total length (TL)', '')");
                db.execute(QStringLiteral("INSERT INTO \"GIN_Measures\" VALUES %1").arg(QLatin1String(c.stored)));
            }
            auto& gin = openEditor<frmGIN>(file);
            typeInto(gin.txtGIN[1], "Recaptured in 2000");
            w = &gin;
        }
        for (std::size_t r = 0; r < c.typed.size(); ++r)
            typeRow(*w, static_cast<int>(r) + 1, c.typed[r]);
        ASSERT_FALSE(w->IsSaved());

        ScopedScriptedResponder responder;
        if (!c.message.isEmpty()) {
            const MessageRecord said =
                expectSaveRefused(*w, *responder, c.message, c.col, c.row, QString::fromLatin1(c.fill));
            // A value out of range is told as typing tells it.
            EXPECT_EQ(said.icon, type == "GIN" ? MsgIcon::Exclamation : MsgIcon::None);
        }
        ASSERT_TRUE(w->SaveFile()) << responder->lastText().toStdString();
        EXPECT_TRUE(w->IsSaved());
        for (const MessageRecord& m : responder->messages())
            ADD_FAILURE() << m.text.toStdString();
        const auto stored =
            rows(w->Caption(), QStringLiteral("SELECT * FROM \"%1_Measures\" ORDER BY rowid").arg(type));
        ASSERT_EQ(stored.size(), c.records.size());
        for (std::size_t r = 0; r < stored.size(); ++r) {
            ASSERT_EQ(static_cast<std::size_t>(stored[r].size()), c.records[r].size());
            // The editors write 32-bit numbers.
            for (std::size_t f = 0; f < c.records[r].size(); ++f)
                EXPECT_EQ(stored[r][static_cast<qsizetype>(f)].toDouble(),
                          static_cast<double>(static_cast<float>(c.records[r][f])))
                    << "record " << r << ", field " << f;
        }
    }
}

TEST_F(OtherEditorTest, AValueTheAnalysesRefuseIsNotSavedAndWhatIsSavedIsRead)
{
    // Files written elsewhere with a value beyond what the program writes:
    // the editors open them for repair, refuse to save the value naming its
    // cell, and save once it is mended; the readers of the analyses then
    // take what the editor saved. A summed gillnet probability of 1.5 and a
    // catch curve's ratio of 2.37 are saved as they came.
    struct Case {
        const char* name;
        const char* type;
        const char* rows; // VALUES of the measures table
        QString message;  // empty: saved at once
        int col, row;     // the cell named, then mended
        const char* mend;
    };
    const auto beyond = [](int row, const char* column, const char* value, const char* range) {
        return QStringLiteral("The cell in row %1, column '%2' holds %3, outside the range %4 that the analyses read. "
                              "Please correct the input.")
            .arg(QString::number(row), QLatin1String(column), QLatin1String(value), QLatin1String(range));
    };
    const Case cases[] = {
        {"a probability of 1e30", "PRB", "(10, 0.1), (12, 1e30), (14, 0.9)",
         beyond(2, "Probability", "1e+30", "0 to 1e+15"), 2, 2, "0.5"},
        // With the digits that place it beyond the bound, which seven would show as 1e+15.
        {"a probability just above 1e15", "PRB", "(10, 0.1), (12, 1.0000001e15), (14, 0.9)",
         beyond(2, "Probability", "1.0000001e+15", "0 to 1e+15"), 2, 2, "0.5"},
        {"a probability of -0.1", "PRB", "(10, 0.1), (12, -0.1), (14, 0.9)",
         beyond(2, "Probability", "-0.1", "0 to 1e+15"), 2, 2, "0.5"},
        {"a summed gillnet probability and a catch curve's ratio", "PRB", "(10, 0.1), (12, 1.5), (14, 2.37)", {}, 0,
         0, nullptr},
        {"a length at age of 1e35", "LAA", "(1, 10, 1), (2, 1e35, 1), (3, 30, 1)",
         beyond(2, "Length", "1e+35", "0 to 1e+08"), 2, 2, "20"},
        {"a weighting factor of 5000", "LAA", "(1, 10, 1), (2, 20, 5000)", beyond(2, "W.F.", "5000", "0 to 999"), 3, 2,
         "5"},
        // Each column checked on its own value: a midlength and an age beyond theirs.
        {"a midlength of 1e12", "PRB", "(10, 0.1), (1e12, 0.5), (14, 0.9)",
         beyond(2, "Midlength", "1e+12", "0 to 1e+08"), 1, 2, "12"},
        {"an age of 1e12", "LAA", "(1, 10, 1), (1e12, 20, 1)", beyond(2, "Age", "1e+12", "0 to 1e+08"), 1, 2, "2"},
    };
    int k = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString type = QString::fromLatin1(c.type);
        const QString file = CopyTemplateTo(type, dir_.path(), QStringLiteral("beyond%1").arg(++k));
        {
            Database db(file);
            if (type == "PRB")
                db.execute("INSERT INTO \"PRB\" VALUES ('Sardinella', 'Gillnet', 'cm', '')");
            else
                db.execute("INSERT INTO \"LAA\" (\"Speciesname\", \"Other_ID\", \"Sampling_Date\", "
                           "\"Unit_Of_Length_Measurement\", \"Type_Of_Measurement\", \"Unit_Of_Age_Measurement\", "
                           "\"Remarks\") VALUES ('Sardinella', 'Coast', 36000, 'cm', 'Others/Unknown', 'years', '')");
            db.execute(QStringLiteral("INSERT INTO \"%1_Measures\" VALUES %2").arg(type, QLatin1String(c.rows)));
        }
        EditorFrame* w = nullptr;
        if (type == "PRB") {
            auto& prb = openEditor<frmPRB>(file);
            typeInto(prb.txtPRB[1], "Gillnet, mended");
            w = &prb;
        } else {
            auto& laa = openEditor<frmLAA>(file);
            typeInto(laa.txtLAA[1], "Coast, mended");
            w = &laa;
        }
        ScopedScriptedResponder responder;
        if (!c.message.isEmpty()) {
            const MessageRecord said =
                expectSaveRefused(*w, *responder, c.message, c.col, c.row, QString::fromLatin1(c.mend));
            EXPECT_EQ(said.title, "Invalid Data");
        }
        ASSERT_TRUE(w->SaveFile()) << responder->lastText().toStdString();
        EXPECT_TRUE(responder->messages().empty()) << responder->lastText().toStdString();
        // The reader of the analyses takes the file as saved.
        if (type == "PRB") {
            ReadPRB(file);
            EXPECT_FALSE(ReadError) << responder->lastText().toStdString();
        } else {
            LAAFile read;
            LAAReadFailure failure;
            EXPECT_TRUE(ReadLAA(file, read, &failure)) << failure.message.toStdString();
        }
    }
}
