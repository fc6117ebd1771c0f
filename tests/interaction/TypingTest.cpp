// Typing into the data editors as a user does: File New by its shortcut, a
// name into the first header box, then rows of values into the grid with
// Tab and Enter. Every value typed is kept, the grid keeps the focus, and
// nothing typed reaches another open file.
#include "InteractionFixture.h"

#include "core/SettingsStore.h"

#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTest>

#include <functional>
#include <vector>

namespace {
struct TypingCase {
    const char* file;
    int firstCol;  // the column typed into first in each row
    int cols;      // values typed per row, from firstCol to the right
    int withinRow; // the key between two values of a row; Enter ends each row
    // The text typed into a cell (row from 1, col the grid column).
    std::function<QString(int row, int col)> value;
    // Typed after the species name, '\n' for Enter: the other header boxes a save needs.
    const char* header = "";
};

QString n(double x) { return QString::number(x); }

const std::vector<TypingCase>& typingCases()
{
    static const std::vector<TypingCase> cases = {
        // One frequency a length class; the grid starts with ten classes.
        // Other identifier, unit, type, then the smallest midlength and the class interval.
        {"grouped.lfq", 1, 1, Qt::Key_Return, [](int r, int) { return n(r * 3); }, "\n\n\n\n10\n2\n"},
        {"single.ulf", 1, 1, Qt::Key_Return, [](int r, int) { return n(20 + r + 0.5); }},
        // From, To, Frequency of each class.
        {"classes.vlf", 1, 3, Qt::Key_Return,
         [](int r, int c) { return c == 1 ? n(2 * r) : c == 2 ? n(2 * r + 1) : n(r); }},
        // Day, Month, Year, Mean.
        {"means.msd", 1, 4, Qt::Key_Return,
         [](int r, int c) { return c == 1 ? n(r) : c == 2 ? n(6) : c == 3 ? n(1998) : n(10 + r * 1.5); }},
        // Age, length, weighting factor.
        {"ages.laa", 1, 3, Qt::Key_Tab, [](int r, int c) { return c == 1 ? n(r) : c == 2 ? n(10 * r + 0.5) : n(1); }},
        {"catch.caa", 1, 3, Qt::Key_Tab, [](int r, int c) { return c == 1 ? n(r) : c == 2 ? n(100 * r) : n(2); }},
        // Tagging: day, month, year, length; recapture: the same.
        {"tags.gin", 1, 8, Qt::Key_Tab,
         [](int r, int c) {
             const int k = (c - 1) % 4;
             const bool recapture = c > 4;
             return k == 0 ? n(r) : k == 1 ? n(recapture ? 9 : 3) : k == 2 ? n(recapture ? 2001 : 2000)
                                                                            : n(10 + r + (recapture ? 4 : 0));
         }},
    };
    return cases;
}
} // namespace

TEST_F(InteractionTest, TwelveRowsTypedWithEnterAreKeptSavedAndReopenedInEveryEditorAndNoKeyReachesAnotherFile)
{
    constexpr int kRows = 12;
    std::vector<QPointer<EditorWindow>> editors;
    for (const TypingCase& c : typingCases()) {
        SCOPED_TRACE(c.file);
        EditorWindow* previous = main().activeEditor();
        EditorWindow* editor = newFile(QString::fromLatin1(c.file));
        ASSERT_NE(editor, nullptr);
        ASSERT_NE(editor, previous) << "the new window is not the active one";
        EXPECT_EQ(editor->Caption(), path(QString::fromLatin1(c.file)));
        EXPECT_EQ(ActiveFilePath(), path(QString::fromLatin1(c.file)));
        // The keyboard is in the new window's first header box: the species name.
        ASSERT_TRUE(hasFocusInside(editor));
        auto* first = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        ASSERT_NE(first, nullptr);
        type(QStringLiteral("Species %1").arg(editors.size() + 1));
        EXPECT_EQ(first->text(), QStringLiteral("Species %1").arg(editors.size() + 1));
        for (const char* ch = c.header; *ch; ++ch) {
            if (*ch == '\n')
                key(Qt::Key_Return);
            else
                type(QString(QChar(*ch)));
        }

        SpreadGrid* grid = gridOf(editor);
        ASSERT_NE(grid, nullptr);
        if (grid->MaxCols() == 0) {
            // A grouped file starts without samples: Add Sample, and its header answered with OK.
            QPushButton* add = nullptr;
            for (QPushButton* b : editor->findChildren<QPushButton*>())
                if (b->text().remove('&') == QLatin1String("Add Sample"))
                    add = b;
            ASSERT_NE(add, nullptr);
            QTest::mouseClick(add, Qt::LeftButton);
            settle();
            ASSERT_EQ(grid->MaxCols(), 1);
        }
        clickCell(grid, c.firstCol, 1);
        for (int r = 1; r <= kRows; ++r) {
            for (int k = 0; k < c.cols; ++k) {
                type(c.value(r, c.firstCol + k));
                key(k + 1 < c.cols ? c.withinRow : Qt::Key_Return);
            }
            ASSERT_TRUE(hasFocusInside(grid)) << "row " << r << ": the focus left the grid";
        }
        for (int r = 1; r <= kRows; ++r)
            for (int k = 0; k < c.cols; ++k)
                EXPECT_EQ(grid->Text(c.firstCol + k, r), c.value(r, c.firstCol + k))
                    << "row " << r << ", column " << c.firstCol + k;
        (*messages_)->clear();
        key(Qt::Key_S, Qt::ControlModifier);
        for (const auto& m : (*messages_)->messages())
            ADD_FAILURE() << "save said: " << m.text.toStdString();
        editors.emplace_back(editor);
    }
    EXPECT_EQ(warningsContaining("does not belong to this view"), QStringList());

    // No file got keys meant for another: each still has its own name and rows.
    for (std::size_t i = 0; i < editors.size(); ++i) {
        ASSERT_FALSE(editors[i].isNull());
        SCOPED_TRACE(typingCases()[i].file);
        const auto boxes = editors[i]->findChildren<QLineEdit*>();
        QStringList names;
        for (QLineEdit* box : boxes)
            if (box->text().startsWith(QLatin1String("Species")))
                names << box->text();
        EXPECT_EQ(names, QStringList{QStringLiteral("Species %1").arg(i + 1)});
        const TypingCase& c = typingCases()[i];
        EXPECT_EQ(gridOf(editors[i])->Text(c.firstCol, kRows), c.value(kRows, c.firstCol));
    }

    // Closed and opened again, each file comes back in front with its twelve
    // rows, and what is typed next goes into it.
    while (!main().mdiArea()->subWindowList().isEmpty()) {
        const auto before = main().mdiArea()->subWindowList().size();
        main().action(QStringLiteral("mnuFileClose"))->trigger();
        settle();
        ASSERT_LT(main().mdiArea()->subWindowList().size(), before) << "a saved window did not close";
    }
    for (const TypingCase& c : typingCases()) {
        SCOPED_TRACE(c.file);
        const QString file = path(QString::fromLatin1(c.file));
        EditorWindow* before = main().activeEditor();
        EditorWindow* editor = openFile(file);
        ASSERT_NE(editor, nullptr) << (*messages_)->lastText().toStdString();
        ASSERT_NE(editor, before);
        EXPECT_EQ(editor->Caption(), file);
        EXPECT_EQ(ActiveFilePath(), file);
        EXPECT_EQ(main().mdiArea()->activeSubWindow()->widget(), editor);
        ASSERT_TRUE(hasFocusInside(editor));
        auto* box = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        ASSERT_NE(box, nullptr);
        box->selectAll();
        type(QStringLiteral("Typed"));
        EXPECT_EQ(box->text(), QStringLiteral("Typed"));
        SpreadGrid* grid = gridOf(editor);
        for (int r = 1; r <= kRows; ++r)
            for (int k = 0; k < c.cols; ++k)
                EXPECT_EQ(grid->Text(c.firstCol + k, r).toDouble(), c.value(r, c.firstCol + k).toDouble())
                    << "row " << r << ", column " << c.firstCol + k;
    }
    // Only the window in front took the typing.
    int typed = 0;
    for (QMdiSubWindow* sub : main().mdiArea()->subWindowList())
        for (QLineEdit* box : sub->widget()->findChildren<QLineEdit*>())
            typed += box->text() == QLatin1String("Typed");
    EXPECT_EQ(typed, static_cast<int>(typingCases().size()));
}
