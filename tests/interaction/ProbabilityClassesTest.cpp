// Probabilities of capture whose midlengths stop being evenly spaced classes:
// a row inserted into the series, and a file from elsewhere with an uneven
// step. Ctrl+S names the row, puts the cursor on it and writes nothing; once the classes are even again it saves, and the reader of the
// analyses takes the file.
#include "InteractionFixture.h"

#include "EditorTestSupport.h"
#include "datafiles/DataReaders.h"
#include "datafiles/SharedData.h"
#include "storage/Database.h"

#include <QAction>
#include <QTest>

TEST_F(InteractionTest, CtrlSRefusesProbabilitiesWhoseMidlengthsAreNotEvenlySpacedClasses)
{
    // Ctrl+S on the editor of the file: one message with the text, the cursor
    // on the row (after row 2 on its probability: the series sets those
    // midlengths), the file as it was and the edits pending.
    const auto expectSaveRefused = [this](EditorWindow* editor, const QString& file, int row, const QString& text) {
        const QByteArray before = FileBytes(file);
        (*messages_)->clear();
        key(Qt::Key_S, Qt::ControlModifier);
        settle();
        ASSERT_EQ((*messages_)->messages().size(), 1u);
        EXPECT_EQ((*messages_)->lastText(), text);
        EXPECT_EQ((*messages_)->messages().back().title, "Invalid Data");
        EXPECT_EQ(FileBytes(file), before);
        EXPECT_TRUE(editor->HasUnsavedChanges());
        EXPECT_EQ(gridOf(editor)->ActiveCol(), row <= 2 ? 1 : 2);
        EXPECT_EQ(gridOf(editor)->ActiveRow(), row);
    };

    // Four classes typed along the series, then saved.
    const QString file = path(QStringLiteral("capture.prb"));
    EditorWindow* prb = newFile(QStringLiteral("capture.prb"));
    ASSERT_NE(prb, nullptr);
    SpreadGrid* grid = typeProbabilities(prb, {{QStringLiteral("10"), QStringLiteral("0.1")},
                                               {QStringLiteral("12"), QStringLiteral("0.3")},
                                               {QString(), QStringLiteral("0.6")},
                                               {QString(), QStringLiteral("0.9")}});
    ASSERT_NE(grid, nullptr);
    ASSERT_EQ(grid->Text(1, 4).toDouble(), 16.0);
    ASSERT_TRUE(saveShowsNothing()) << (*messages_)->lastText().toStdString();

    // A row inserted at row 3 takes the midlength of the row below it when
    // its midlength is entered from another cell: 10, 12, 14, 14, 16. (The
    // insert leaves the grid without a current cell: a first click only
    // sets one.)
    clickCell(grid, 2, 3);
    main().action(QStringLiteral("mnuInsertRow"))->trigger();
    settle();
    clickCell(grid, 2, 2);
    clickCell(grid, 1, 3);
    ASSERT_EQ(grid->Text(1, 3).toDouble(), 14.0);
    ASSERT_EQ(grid->Text(1, 4).toDouble(), 14.0);
    type(QStringLiteral("0.45"));
    key(Qt::Key_Return);
    expectSaveRefused(prb, file, 4,
                      QStringLiteral("The midlength of row 4, %1, is not above the midlength of row 3, %2: the "
                                     "classes must rise from row to row. Please correct the input.")
                          .arg(grid->Text(1, 4), grid->Text(1, 3)));
    ReadPRB(file); // the analyses still read the four classes saved before
    ASSERT_FALSE(ReadError);
    EXPECT_EQ(ActiveDataHeader.NumClasses, 4);

    // The duplicate deleted where the cursor stands: saved, and read as typed.
    main().action(QStringLiteral("mnuDeleteRow"))->trigger();
    settle();
    EXPECT_TRUE(saveShowsNothing()) << (*messages_)->lastText().toStdString();
    EXPECT_FALSE(prb->HasUnsavedChanges());
    ReadPRB(file);
    ASSERT_FALSE(ReadError);
    ASSERT_EQ(ActiveDataHeader.NumClasses, 4);
    const float lengths[] = {10, 12, 14, 16}, probabilities[] = {0.1F, 0.3F, 0.45F, 0.9F};
    for (int i = 1; i <= 4; ++i) {
        EXPECT_FLOAT_EQ(PRBTable(1, i), lengths[i - 1]) << i;
        EXPECT_FLOAT_EQ(PRBTable(2, i), probabilities[i - 1]) << i;
    }

    // A file from elsewhere with a class left out (10, 12, 16, 18): it opens,
    // the save names row 3, and typing the interval again in row 2 re-spaces
    // the rows after it.
    const QString other = CopyTemplateTo(QStringLiteral("PRB"), dir_.path(), QStringLiteral("gap"));
    {
        Database db(other);
        db.execute(QStringLiteral("INSERT INTO \"PRB\" VALUES ('Upeneus', 'Trawl', 'cm', '')"));
        db.execute(QStringLiteral("INSERT INTO \"PRB_Measures\" VALUES (10, 0.1), (12, 0.3), (16, 0.6), (18, 0.9)"));
    }
    EditorWindow* gap = openFile(other);
    ASSERT_NE(gap, nullptr);
    grid = gridOf(gap);
    clickCell(grid, 2, 1);
    type(QStringLiteral("0.15")); // an edit, so that Ctrl+S saves
    key(Qt::Key_Return);
    expectSaveRefused(gap, other, 3,
                      QStringLiteral("The midlength of row 3, %1, is not the midlength of row 2, %2, plus the class "
                                     "interval 2 of rows 1 and 2: the classes must be evenly spaced. Please correct "
                                     "the input.")
                          .arg(grid->Text(1, 3), grid->Text(1, 2)));
    clickCell(grid, 1, 2);
    type(QStringLiteral("12"));
    key(Qt::Key_Return);
    EXPECT_EQ(grid->Text(1, 3).toDouble(), 14.0);
    EXPECT_EQ(grid->Text(1, 4).toDouble(), 16.0);
    EXPECT_TRUE(saveShowsNothing()) << (*messages_)->lastText().toStdString();
    ReadPRB(other);
    ASSERT_FALSE(ReadError);
    EXPECT_DOUBLE_EQ(ActiveDataHeader.LargestML, 16.0);
}
