/*
 * Adds Shift+click ranges to an item view through an event filter on its viewport, which sees
 * mouse events before the view does. A plain left press records the index under it and goes on to
 * the view; a later left press with Shift selects the rows between the two, and the Shift events
 * are swallowed.
 */
#include "common/ListRangeSelection.h"

#include <QAbstractItemView>
#include <QEvent>
#include <QItemSelection>
#include <QMouseEvent>
#include <QPersistentModelIndex>

#include <algorithm>

namespace {
class ShiftClickRanges : public QObject {
public:
    explicit ShiftClickRanges(QAbstractItemView* view) : QObject(view), view_(view) {}

    bool eventFilter(QObject*, QEvent* event) override
    {
        const QEvent::Type type = event->type();
        if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonRelease &&
            type != QEvent::MouseButtonDblClick)
            return false;
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() != Qt::LeftButton)
            return false;
        const QModelIndex at = view_->indexAt(mouse->position().toPoint());
        const bool shift = mouse->modifiers().testFlag(Qt::ShiftModifier);
        if (type == QEvent::MouseButtonPress && !shift) {
            // After a press on empty space this is invalid, and Shift+clicks go to the view as
            // usual.
            anchor_ = at; // the start of the next range
            return false;
        }
        if (!shift || !at.isValid() || !anchor_.isValid() || !view_->selectionModel())
            return false;
        if (type == QEvent::MouseButtonPress) {
            const int first = std::min(anchor_.row(), at.row());
            const int last = std::max(anchor_.row(), at.row());
            QAbstractItemModel* model = view_->model();
            const QItemSelection range(model->index(first, at.column(), at.parent()),
                                       model->index(last, at.column(), at.parent()));
            // NoUpdate moves only the current index; Select then adds rows 2 to 5 for an anchor at
            // 2 and a click at 5, deselecting nothing.
            view_->selectionModel()->setCurrentIndex(at, QItemSelectionModel::NoUpdate);
            view_->selectionModel()->select(range, QItemSelectionModel::Select);
        }
        // The view's own handling would toggle the row clicked.
        return true;
    }

private:
    QAbstractItemView* view_;
    QPersistentModelIndex anchor_;
};
} // namespace

void AllowShiftClickRanges(QAbstractItemView* view)
{
    view->viewport()->installEventFilter(new ShiftClickRanges(view));
}
