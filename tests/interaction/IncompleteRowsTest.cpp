// A row typed half-way in the XY, catch-at-age and probabilities editors:
// Ctrl+S names the empty cell, puts the cursor on it and writes nothing; once
// the value is typed there, Ctrl+S saves every row as typed.
#include "InteractionFixture.h"

#include "EditorTestSupport.h"
#include "datafiles/DataReaders.h"
#include "datafiles/SharedData.h"
#include "editors/other/Regression.h"

#include <QAction>
#include <QTest>

TEST_F(InteractionTest, CtrlSRefusesAPointOrAnAgeRowWithAnEmptyCellAndWritesNothing)
{
    // Ctrl+S on the editor of the file: one message naming the empty cell,
    // which becomes the active cell, and the file as it was.
    auto expectRefused = [this](EditorWindow* editor, const QString& file, int col, int row, const char* title) {
        const QByteArray before = FileBytes(file);
        (*messages_)->clear();
        key(Qt::Key_S, Qt::ControlModifier);
        settle();
        ASSERT_EQ((*messages_)->messages().size(), 1u);
        EXPECT_EQ((*messages_)->lastText(),
                  QStringLiteral("The cell in row %1, column '%2' is empty. Please correct the input.")
                      .arg(row)
                      .arg(QLatin1String(title)));
        EXPECT_EQ(FileBytes(file), before);
        EXPECT_TRUE(editor->HasUnsavedChanges());
        EXPECT_EQ(gridOf(editor)->ActiveCol(), col);
        EXPECT_EQ(gridOf(editor)->ActiveRow(), row);
    };

    // XY: the header, a full point, then an X without its Y.
    EditorWindow* xy = newXYFileWithAPoint(QStringLiteral("points.xyf"), QStringLiteral("Growth"));
    ASSERT_NE(xy, nullptr);
    SpreadGrid* grid = gridOf(xy);
    type(QStringLiteral("3")); // the X of the new row Enter moved on to
    key(Qt::Key_Tab);
    expectRefused(xy, path(QStringLiteral("points.xyf")), 2, 2, "Y");

    // The Y typed where the cursor stands, then Ctrl+S: both points, as typed.
    ASSERT_TRUE(hasFocusInside(grid));
    type(QStringLiteral("20"));
    key(Qt::Key_Return);
    EXPECT_TRUE(saveShowsNothing()) << (*messages_)->lastText().toStdString();
    XYPoints saved;
    QString why;
    ASSERT_TRUE(ReadXYPoints(path(QStringLiteral("points.xyf")), saved, &why)) << why.toStdString();
    EXPECT_EQ(saved.x, (std::vector<float>{2.0F, 3.0F}));
    EXPECT_EQ(saved.y, (std::vector<float>{14.5F, 20.0F}));

    // Catch at age: a second row holding its age only.
    EditorWindow* caa = newFile(QStringLiteral("catch.caa"));
    ASSERT_NE(caa, nullptr);
    type(QStringLiteral("Sardinella"));
    grid = gridOf(caa);
    ASSERT_NE(grid, nullptr);
    clickCell(grid, 1, 1);
    type(QStringLiteral("1"));
    key(Qt::Key_Tab);
    type(QStringLiteral("1500"));
    key(Qt::Key_Tab);
    type(QStringLiteral("2"));
    key(Qt::Key_Return); // on to the age of a new row
    type(QStringLiteral("2"));
    clickCell(grid, 1, 1);
    expectRefused(caa, path(QStringLiteral("catch.caa")), 2, 2, "Catch");
    // The reader of the analyses still refuses the never-saved file: no invented zeros reached it.
    ReadCAA(path(QStringLiteral("catch.caa")));
    EXPECT_TRUE(ReadError);
}

TEST_F(InteractionTest, CtrlSRefusesAProbabilityWithoutItsMidlengthAndLeavesOutTheRowAfterTheLastClass)
{
    const QString file = path(QStringLiteral("capture.prb"));
    EditorWindow* prb = newFile(QStringLiteral("capture.prb"));
    ASSERT_NE(prb, nullptr);
    ASSERT_TRUE(hasFocusInside(prb));
    // Enter after the second probability goes past the last class: row 3 at
    // 14, its probability active.
    SpreadGrid* grid = typeProbabilities(prb, {{QStringLiteral("10"), QStringLiteral("0.1")},
                                               {QStringLiteral("12"), QStringLiteral("0.3")}});
    ASSERT_NE(grid, nullptr);
    ASSERT_EQ(grid->MaxRows(), 3);
    EXPECT_EQ(grid->Text(1, 3).toDouble(), 14.0);
    EXPECT_EQ(grid->ActiveCol(), 2);
    EXPECT_EQ(grid->ActiveRow(), 3);

    // The midlength of row 1 deleted: Ctrl+S names it and writes nothing.
    clickCell(grid, 1, 1);
    key(Qt::Key_Delete);
    const QByteArray before = FileBytes(file);
    (*messages_)->clear();
    key(Qt::Key_S, Qt::ControlModifier);
    settle();
    ASSERT_EQ((*messages_)->messages().size(), 1u);
    EXPECT_EQ((*messages_)->lastText(), QStringLiteral("The cell in row 1, column 'Midlength' is empty. Please correct the input."));
    EXPECT_EQ(FileBytes(file), before);
    EXPECT_TRUE(prb->HasUnsavedChanges());
    EXPECT_EQ(grid->ActiveCol(), 1);
    EXPECT_EQ(grid->ActiveRow(), 1);

    // Typed again where the cursor stands, Ctrl+S while the cell is still
    // being typed into: two classes saved, the row the series added after
    // them left out.
    ASSERT_TRUE(hasFocusInside(grid));
    type(QStringLiteral("10"));
    ASSERT_TRUE(grid->IsEditing());
    EXPECT_TRUE(saveShowsNothing()) << (*messages_)->lastText().toStdString();
    EXPECT_FALSE(prb->HasUnsavedChanges());
    ReadPRB(file);
    ASSERT_FALSE(ReadError);
    EXPECT_EQ(ActiveDataHeader.NumClasses, 2);
    EXPECT_DOUBLE_EQ(ActiveDataHeader.SmallestML, 10.0);
    EXPECT_DOUBLE_EQ(ActiveDataHeader.ClassInterval, 2.0);
    EXPECT_FLOAT_EQ(PRBTable(2, 1), 0.1F);
    EXPECT_FLOAT_EQ(PRBTable(2, 2), 0.3F);

    // A probability still being typed when the window is closed is an edit:
    // the question is asked, and Yes saves it.
    clickCell(grid, 2, 2);
    type(QStringLiteral("0.35"));
    ASSERT_TRUE(grid->IsEditing());
    const QString caption = prb->Caption();
    (*messages_)->clear();
    (*messages_)->queueAnswer(MsgResult::Yes);
    main().action(QStringLiteral("mnuFileClose"))->trigger();
    settle();
    ASSERT_EQ((*messages_)->messages().size(), 1u);
    EXPECT_EQ((*messages_)->lastText(), QStringLiteral("Do you want to save changes you made to ") + caption);
    EXPECT_EQ(main().activeEditor(), nullptr);
    ReadPRB(file);
    ASSERT_FALSE(ReadError);
    EXPECT_FLOAT_EQ(PRBTable(2, 2), 0.35F);
}
