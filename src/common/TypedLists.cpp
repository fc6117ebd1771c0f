#include "common/TypedLists.h"

#include <QComboBox>
#include <QLineEdit>

void TakeTypedText(QComboBox& list)
{
    list.setEditable(true);
    list.setInsertPolicy(QComboBox::NoInsert);
}

void ChooseTypedEntry(QComboBox& list)
{
    TakeTypedText(list);
    // After the list's own handling of the same signal, which chooses the
    // entry a text names (the list connected it first): whatever is left is
    // a text that names no entry.
    QObject::connect(list.lineEdit(), &QLineEdit::editingFinished, &list, [&list] {
        const QString chosen = ChosenEntryText(list);
        if (list.lineEdit()->text() != chosen)
            list.setEditText(chosen);
    });
}

QString ChosenEntryText(const QComboBox& list)
{
    const int index = list.currentIndex();
    return index >= 0 ? list.itemText(index) : QString();
}
