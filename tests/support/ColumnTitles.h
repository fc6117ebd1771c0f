#pragma once
// Whether a grid's column title shows whole, as its header draws it.
#include "common/SpreadGrid.h"

#include <QFontMetrics>
#include <QHeaderView>
#include <QStyle>
#include <QStyleOptionHeader>

#include <algorithm>

// True when the title of column col (from 1) fits inside the label area the
// style leaves in its header section, unshortened, also when drawn bold as
// the header draws the title of the column that holds the current cell.
inline bool ColumnTitleShowsWhole(const SpreadGrid& grid, int col)
{
    QHeaderView* header = grid.horizontalHeader();
    QStyleOptionHeader option;
    option.initFrom(header);
    option.rect = QRect(0, 0, header->sectionSize(col - 1), std::max(header->height(), header->sizeHint().height()));
    option.section = col - 1;
    option.text = grid.model()->headerData(col - 1, Qt::Horizontal, Qt::DisplayRole).toString();
    option.textAlignment = Qt::AlignCenter;
    const QRect label = header->style()->subElementRect(QStyle::SE_HeaderLabel, &option, header);
    QFont bold = header->font();
    bold.setBold(true);
    return QFontMetrics(bold).horizontalAdvance(option.text) <= label.width();
}
