// Cut, Copy and Paste by their keys, the toolbar buttons and the menu items:
// each acts once, on the control with the keyboard focus.
#include "InteractionFixture.h"

#include <QClipboard>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QToolBar>

namespace {
void clickToolbar(frmMain& main, const QString& key)
{
    QWidget* button = main.tbMain()->widgetForAction(main.toolbarButton(key));
    ASSERT_NE(button, nullptr) << key.toStdString();
    QTest::mouseClick(button, Qt::LeftButton);
}
} // namespace

TEST_F(InteractionTest, GridBlocksGoThroughTheClipboardOnceAsTabDelimitedText)
{
    EditorWindow* editor = newFile(QStringLiteral("copy.laa"));
    ASSERT_NE(editor, nullptr);
    SpreadGrid* grid = gridOf(editor);
    clickCell(grid, 1, 1);
    const QStringList rows[3] = {{"1", "12.5", "1"}, {"2", "20.25", "1"}, {"3", "27", "2"}};
    for (const QStringList& row : rows) {
        type(row[0]);
        key(Qt::Key_Tab);
        type(row[1]);
        key(Qt::Key_Tab);
        type(row[2]);
        key(Qt::Key_Return);
    }
    ASSERT_EQ(grid->Text(2, 3), "27");

    QClipboard* clipboard = QApplication::clipboard();
    clipboard->clear();
    QSignalSpy changes(clipboard, &QClipboard::dataChanged);
    // Ctrl+C on a block of two rows and two columns.
    clickCell(grid, 2, 1);
    clickCell(grid, 3, 2, Qt::ShiftModifier);
    key(Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(clipboard->text(), "12.5\t1\n20.25\t1\n");
    EXPECT_EQ(changes.size(), 1);

    // Ctrl+V into the fourth row: the block lands once, from the clicked cell.
    clickCell(grid, 2, 4);
    key(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(grid->Text(2, 4), "12.5");
    EXPECT_EQ(grid->Text(3, 4), "1");
    EXPECT_EQ(grid->Text(2, 5), "");

    // The toolbar's Copy and the Edit menu's Paste act on the grid that has the focus.
    clickCell(grid, 1, 1);
    clickCell(grid, 1, 3, Qt::ShiftModifier);
    clickToolbar(main(), QStringLiteral("Copy"));
    EXPECT_EQ(clipboard->text(), "1\n2\n3\n");
    EXPECT_EQ(changes.size(), 2);
    ASSERT_TRUE(hasFocusInside(grid));
    clickCell(grid, 1, 4);
    main().action(QStringLiteral("mnuEditPaste"))->trigger();
    EXPECT_EQ(grid->Text(1, 4), "1");

    // Ctrl+X empties the block it copies.
    clickCell(grid, 3, 1);
    clickCell(grid, 3, 3, Qt::ShiftModifier);
    key(Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(clipboard->text(), "1\n1\n2\n");
    EXPECT_EQ(changes.size(), 3);
    EXPECT_EQ(grid->Text(3, 1) + grid->Text(3, 2) + grid->Text(3, 3), "");
}

TEST_F(InteractionTest, TextBoxesCutCopyAndPasteTheirOwnTextOnce)
{
    EditorWindow* editor = newFile(QStringLiteral("text.ulf"));
    ASSERT_NE(editor, nullptr);
    auto* species = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_NE(species, nullptr);
    type(QStringLiteral("Haddock"));
    QClipboard* clipboard = QApplication::clipboard();
    clipboard->clear();
    QSignalSpy changes(clipboard, &QClipboard::dataChanged);

    key(Qt::Key_A, Qt::ControlModifier);
    key(Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(clipboard->text(), "Haddock");
    EXPECT_EQ(changes.size(), 1);

    // The next box: Ctrl+V pastes once; the toolbar's Paste once more.
    key(Qt::Key_Return);
    auto* other = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_NE(other, nullptr);
    ASSERT_NE(other, species);
    key(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(other->text(), "Haddock");
    clickToolbar(main(), QStringLiteral("Paste"));
    EXPECT_EQ(other->text(), "HaddockHaddock");
    ASSERT_EQ(QApplication::focusWidget(), other);

    // The toolbar's Copy and Cut take the box's selection.
    other->setSelection(0, 3);
    clickToolbar(main(), QStringLiteral("Copy"));
    EXPECT_EQ(clipboard->text(), "Had");
    other->setSelection(7, 7);
    clickToolbar(main(), QStringLiteral("Cut"));
    EXPECT_EQ(clipboard->text(), "Haddock");
    EXPECT_EQ(other->text(), "Haddock");
    EXPECT_EQ(species->text(), "Haddock");
}
