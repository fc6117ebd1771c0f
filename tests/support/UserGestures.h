#pragma once
// What a user does to a list and to check boxes and options, as QTest events
// on a shown window (the test program links Qt6::Test).
#include <QAbstractButton>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>

// A click on a row of the list.
inline void ClickListRow(QListWidget& list, int row)
{
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, list.visualItemRect(list.item(row)).center());
}

// The focus to the list, the cursor to the row without selecting, then Space:
// in a multiple-selection list that selects or deselects the row.
inline void ToggleListRowByKeyboard(QListWidget& list, int row)
{
    list.setFocus();
    list.setCurrentItem(list.item(row), QItemSelectionModel::NoUpdate);
    QTest::keyClick(&list, Qt::Key_Space);
}

// A click on the box of a check box or option button: a click far to the
// right of its caption would miss it.
inline void ClickCheckable(QAbstractButton& button)
{
    QTest::mouseClick(&button, Qt::LeftButton, {}, QPoint(8, button.height() / 2));
}

// The box's text replaced by typing: the focus to the box, all of its text
// selected, and the new text typed over it (Delete for no text).
inline void TypeOver(QLineEdit* box, const QString& text)
{
    box->setFocus();
    box->selectAll();
    if (text.isEmpty())
        QTest::keyClick(box, Qt::Key_Delete);
    else
        QTest::keyClicks(box, text);
}
