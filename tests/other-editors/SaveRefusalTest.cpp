// What the probabilities, value and growth-increment editors refuse to save:
// a class without its midlength or its value (no empty cell becomes 0, no
// class is dropped from the middle of the series) and a length at or below 0
// read from a file. The save names the cell, writes nothing and leaves the
// window unsaved; once the cell is filled, the file holds what was typed.
#include "OtherEditorFixture.h"

#include "core/MessageService.h"
#include "editors/other/frmGIN.h"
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
        {"a probability without its midlength", "PRB", {{"", "0.5"}}, nullptr, emptyCell(1, "'Midlength'"), 1, 1, "10",
         {{10, 0.5}}},
        {"a midlength inside the classes without its probability", "PRB",
         {{"10", "0.1"}, {"12", ""}, {"", "0.4"}}, nullptr, emptyCell(2, "'Probability'"), 2, 2, "0.2",
         {{10, 0.1}, {12, 0.2}, {14, 0.4}}},
        {"the row the series ran on to after the last probability is left out", "PRB",
         {{"10", "0.1"}, {"12", "0.2"}, {}}, nullptr, {}, 0, 0, nullptr, {{10, 0.1}, {12, 0.2}}},
        {"a value without its midlength", "VAL", {{"", "100"}}, nullptr, emptyCell(1, "'Midlength'"), 1, 1, "0", {{0, 100}}},
        {"a typed midlength without its value", "VAL", {{"10", ""}, {"12", "120"}}, nullptr, emptyCell(1, "'Value'"), 2, 1,
         "0", {{10, 0}, {12, 120}}},
        {"a length at tagging of 0", "GIN", {}, "(1, 1, 2000, 0, 1, 6, 2000, 12)",
         outOfRange("4 ('Length')", 1, "0.01", "99999999.99"), 4, 1, "10", {{1, 1, 2000, 10, 1, 6, 2000, 12}}},
        {"a negative length at recapture", "GIN", {}, "(1, 1, 2000, 10, 1, 6, 2000, 12), (1, 1, 2000, 10, 1, 6, 2000, -3)",
         outOfRange("8 ('Length')", 2, "0.01", "99999999.99"), 8, 2, "15",
         {{1, 1, 2000, 10, 1, 6, 2000, 12}, {1, 1, 2000, 10, 1, 6, 2000, 15}}},
        {"a year before 1800", "GIN", {}, "(1, 1, 1799, 10, 1, 6, 2000, 12)",
         outOfRange("3 ('Year')", 1, "1800", "2100"), 3, 1, "1999", {{1, 1, 1999, 10, 1, 6, 2000, 12}}},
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
        const QByteArray before = bytes(w->Caption());

        ScopedScriptedResponder responder;
        if (!c.message.isEmpty()) {
            EXPECT_FALSE(w->SaveFile());
            ASSERT_EQ(responder->messages().size(), 1u);
            const MessageRecord& said = responder->messages()[0];
            EXPECT_EQ(said.text, c.message);
            // A value out of range is told as typing tells it.
            EXPECT_EQ(said.icon, type == "GIN" ? MsgIcon::Exclamation : MsgIcon::None);
            EXPECT_EQ(bytes(w->Caption()), before);
            EXPECT_FALSE(w->IsSaved());
            EXPECT_EQ(w->grdData()->ActiveCol(), c.col);
            EXPECT_EQ(w->grdData()->ActiveRow(), c.row);
            ASSERT_TRUE(typeCell(*w, c.col, c.row, QString::fromLatin1(c.fill)));
            responder->clear();
        }
        ASSERT_TRUE(w->SaveFile()) << responder->lastText().toStdString();
        EXPECT_TRUE(w->IsSaved());
        for (const MessageRecord& m : responder->messages())
            ADD_FAILURE() << m.text.toStdString();
        const auto stored = rows(w->Caption(), QStringLiteral("SELECT * FROM \"%1_Measures\" ORDER BY rowid").arg(type));
        ASSERT_EQ(stored.size(), c.records.size());
        for (std::size_t r = 0; r < stored.size(); ++r) {
            ASSERT_EQ(static_cast<std::size_t>(stored[r].size()), c.records[r].size());
            // The editors write 32-bit numbers.
            for (std::size_t f = 0; f < c.records[r].size(); ++f)
                EXPECT_EQ(stored[r][static_cast<qsizetype>(f)].toDouble(), static_cast<double>(static_cast<float>(c.records[r][f])))
                    << "record " << r << ", field " << f;
        }
    }
}
