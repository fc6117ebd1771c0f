#include "common/SpreadGridModel.h"

#include "common/ExportFile.h"
#include "common/NumericInput.h"

#include <QBrush>

#include <algorithm>
#include <numeric>

namespace {
constexpr int kHeaderBase = -1000;
// Header column i (from 0) is addressed as -1000 + i.
bool isHeaderAddress(int col) { return col >= kHeaderBase && col < kHeaderBase + 100; }

bool isNumberType(CellType type) { return type == CellType::Float || type == CellType::Number; }
} // namespace

SpreadGridModel::SpreadGridModel(QObject* parent) : QAbstractTableModel(parent) { cells_.resize(1); }

// ------------------------------------------------------------------ storage

SpreadGridModel::Cell* SpreadGridModel::cell(int col, int row)
{
    if (col < 0 || row < 0 || col > maxCols_ || row > maxRows_)
        return nullptr;
    return &cells_[static_cast<std::size_t>(row) * stride() + col];
}

const SpreadGridModel::Cell* SpreadGridModel::cell(int col, int row) const
{
    return const_cast<SpreadGridModel*>(this)->cell(col, row);
}

void SpreadGridModel::resize(int rows, int cols)
{
    rows = std::max(rows, 0);
    cols = std::max(cols, 0);
    if (rows == maxRows_ && cols == maxCols_)
        return;
    if (!updating_)
        beginResetModel();
    // Sizes in std::size_t: rows + 1 of the largest int must not wrap.
    const std::size_t newStride = static_cast<std::size_t>(cols) + 1;
    const std::size_t newCells = (static_cast<std::size_t>(rows) + 1) * newStride;
    if (cols == maxCols_) {
        cells_.resize(newCells);
    } else {
        std::vector<Cell> next(newCells);
        const int keepRows = std::min(rows, maxRows_);
        const int keepCols = std::min(cols, maxCols_);
        for (int r = 0; r <= keepRows; ++r)
            for (int c = 0; c <= keepCols; ++c)
                next[static_cast<std::size_t>(r) * newStride + static_cast<std::size_t>(c)] = std::move(*cell(c, r));
        cells_ = std::move(next);
    }
    if (rows < maxRows_)
        dropExtraHeadersBeyond(rows);
    maxRows_ = rows;
    maxCols_ = cols;
    if (!updating_)
        endResetModel();
}

void SpreadGridModel::dropExtraHeadersBeyond(int rows)
{
    for (auto it = extraHeaders_.begin(); it != extraHeaders_.end();)
        it = (it.key() & 0xffffffff) > rows ? extraHeaders_.erase(it) : std::next(it);
}

SpreadGridRows SpreadGridModel::AdoptRows(SpreadGridRows&& content)
{
    if (content.cols_ != maxCols_) {
        // Another column count: cell by cell, in one update.
        BeginUpdate();
        SetMaxRows(content.rows_);
        for (int r = 1; r <= content.rows_; ++r)
            for (int c = 1; c <= std::min(content.cols_, maxCols_); ++c)
                SetText(c, r, content.Text(c, r));
        EndUpdate();
        return {};
    }
    if (!updating_)
        beginResetModel();
    // The rows kept keep their formats and headers; the data cells take the content's texts.
    const std::size_t width = stride();
    const int keep = std::min(maxRows_, content.rows_);
    for (int r = 0; r <= keep; ++r) {
        Cell* from = &cells_[static_cast<std::size_t>(r) * width];
        Cell* to = &content.cells_[static_cast<std::size_t>(r) * width];
        for (std::size_t c = 0; c < width; ++c) {
            to[c].format = from[c].format;
            if (r == 0 || c == 0)
                to[c].text = std::move(from[c].text);
        }
    }
    if (content.rows_ < maxRows_)
        dropExtraHeadersBeyond(content.rows_);
    cells_.swap(content.cells_);
    std::swap(maxRows_, content.rows_);
    if (!updating_)
        endResetModel();
    return std::move(content);
}

SpreadGridRows::SpreadGridRows(int rows, int cols)
    : rows_(std::max(rows, 0)), cols_(std::max(cols, 0)),
      // Sizes in std::size_t: rows + 1 of the largest int must not wrap.
      cells_((static_cast<std::size_t>(rows_) + 1) * (static_cast<std::size_t>(cols_) + 1))
{
}

void SpreadGridRows::SetText(int col, int row, QString text)
{
    if (col < 1 || row < 1 || col > cols_ || row > rows_)
        return;
    cells_[static_cast<std::size_t>(row) * (static_cast<std::size_t>(cols_) + 1) + static_cast<std::size_t>(col)].text =
        std::move(text);
}

const QString& SpreadGridRows::Text(int col, int row) const
{
    static const QString none;
    if (col < 1 || row < 1 || col > cols_ || row > rows_)
        return none;
    return cells_[static_cast<std::size_t>(row) * (static_cast<std::size_t>(cols_) + 1) + static_cast<std::size_t>(col)]
        .text;
}

void SpreadGridModel::SetMaxRows(int rows) { resize(rows, maxCols_); }
void SpreadGridModel::SetMaxCols(int cols) { resize(maxRows_, cols); }

void SpreadGridModel::SetColHeaderRows(int n)
{
    colHeaderRows_ = std::max(n, 0);
    if (!updating_)
        emit headerDataChanged(Qt::Horizontal, 0, std::max(maxCols_ - 1, 0));
}

void SpreadGridModel::SetRowHeaderCols(int n)
{
    rowHeaderCols_ = std::max(n, 0);
    if (!updating_)
        emit headerDataChanged(Qt::Vertical, 0, std::max(maxRows_ - 1, 0));
}

int SpreadGridModel::DataRowCnt() const
{
    for (int r = maxRows_; r >= 1; --r)
        for (int c = 1; c <= maxCols_; ++c)
            if (!cell(c, r)->text.isEmpty())
                return r;
    return 0;
}

int SpreadGridModel::DataColCnt() const
{
    int last = 0;
    for (int r = 1; r <= maxRows_; ++r)
        for (int c = maxCols_; c > last; --c)
            if (!cell(c, r)->text.isEmpty()) {
                last = c;
                break;
            }
    return last;
}

bool SpreadGridModel::IsInside(int col, int row) const
{
    return col >= 0 && row >= 0 && col <= maxCols_ && row <= maxRows_;
}

// ------------------------------------------------------------------ content

QString SpreadGridModel::Text(int col, int row) const
{
    if (isHeaderAddress(col)) {
        const int i = col - kHeaderBase;
        if (i == 0)
            return Text(0, row);
        if (row < 0 || row > maxRows_)
            return QString();
        return extraHeaders_.value((static_cast<qint64>(i) << 32) | row);
    }
    const Cell* c = cell(col, row);
    return c ? c->text : QString();
}

void SpreadGridModel::SetText(int col, int row, const QString& text)
{
    if (isHeaderAddress(col)) {
        const int i = col - kHeaderBase;
        if (i == 0) {
            SetText(0, row, text);
        } else if (row >= 0 && row <= maxRows_) {
            const qint64 key = (static_cast<qint64>(i) << 32) | row;
            if (text.isEmpty())
                extraHeaders_.remove(key);
            else
                extraHeaders_.insert(key, text);
            if (!updating_ && row >= 1)
                emit headerDataChanged(Qt::Vertical, row - 1, row - 1);
        }
        return;
    }
    Cell* c = cell(col, row);
    if (!c)
        return;
    c->text = text;
    c->stored.reset();
    if (updating_)
        return;
    if (row == 0 && col >= 1)
        emit headerDataChanged(Qt::Horizontal, col - 1, col - 1);
    else if (col == 0 && row >= 1)
        emit headerDataChanged(Qt::Vertical, row - 1, row - 1);
    else if (row >= 1 && col >= 1)
        emit dataChanged(index(row - 1, col - 1), index(row - 1, col - 1));
}

void SpreadGridModel::SetNumber(int col, int row, double value) { SetText(col, row, NumberToText(value)); }

void SpreadGridModel::SetStoredNumber(int col, int row, double value, const QString& text)
{
    SetText(col, row, text);
    if (Cell* c = row >= 1 && col >= 1 ? cell(col, row) : nullptr)
        c->stored = value;
}

std::optional<double> SpreadGridModel::StoredNumber(int col, int row) const
{
    const Cell* c = row >= 1 && col >= 1 ? cell(col, row) : nullptr;
    return c ? c->stored : std::nullopt;
}

QString SpreadGridModel::DisplayText(int col, int row) const
{
    const Cell* c = cell(col, row);
    if (!c || c->text.isEmpty())
        return QString();
    if (isNumberType(c->format.type)) {
        bool ok = false;
        const double value = ConvertTextToDouble(c->text, &ok);
        if (ok) {
            QString pattern = QStringLiteral("0");
            if (c->format.decimals > 0)
                pattern += QLatin1Char('.') + QString(c->format.decimals, QLatin1Char('0'));
            return FormatNumber(value, pattern);
        }
    }
    return c->text;
}

void SpreadGridModel::BeginUpdate()
{
    if (updating_++ == 0)
        beginResetModel();
}

void SpreadGridModel::EndUpdate()
{
    if (updating_ > 0 && --updating_ == 0)
        endResetModel();
}

void SpreadGridModel::refresh()
{
    if (updating_)
        return;
    if (maxRows_ > 0 && maxCols_ > 0)
        emit dataChanged(index(0, 0), index(maxRows_ - 1, maxCols_ - 1));
    emit headerDataChanged(Qt::Horizontal, 0, std::max(maxCols_ - 1, 0));
    emit headerDataChanged(Qt::Vertical, 0, std::max(maxRows_ - 1, 0));
}

// ------------------------------------------------------------------- format

bool SpreadGridModel::normalize(int& col, int& row, int& col2, int& row2) const
{
    if (col == -1) {
        col = 1;
        col2 = maxCols_;
    }
    if (row == -1) {
        row = 1;
        row2 = maxRows_;
    }
    if (col2 == -1)
        col2 = maxCols_;
    if (row2 == -1)
        row2 = maxRows_;
    if (col2 < col)
        std::swap(col, col2);
    if (row2 < row)
        std::swap(row, row2);
    col = std::max(col, 0);
    row = std::max(row, 0);
    col2 = std::min(col2, maxCols_);
    row2 = std::min(row2, maxRows_);
    return col <= col2 && row <= row2;
}

CellFormat SpreadGridModel::Format(int col, int row) const
{
    const Cell* c = cell(col, row);
    return c ? c->format : CellFormat{};
}

void SpreadGridModel::SetCellType(int col, int row, int col2, int row2, CellType type)
{
    ChangeFormat(col, row, col2, row2, [type](CellFormat& f) { f.type = type; });
}

void SpreadGridModel::SetDecimals(int col, int row, int col2, int row2, int decimals)
{
    ChangeFormat(col, row, col2, row2,
                 [decimals](CellFormat& f) { f.decimals = static_cast<std::int8_t>(std::clamp(decimals, 0, 15)); });
}

void SpreadGridModel::SetNumberRange(int col, int row, int col2, int row2, double minimum, double maximum)
{
    ChangeFormat(col, row, col2, row2, [=](CellFormat& f) {
        f.minimum = minimum;
        f.maximum = maximum;
    });
}

void SpreadGridModel::SetAlign(int col, int row, int col2, int row2, CellAlign align)
{
    ChangeFormat(col, row, col2, row2, [align](CellFormat& f) { f.align = align; });
}

void SpreadGridModel::SetBackColor(int col, int row, int col2, int row2, const QColor& color)
{
    ChangeFormat(col, row, col2, row2, [&color](CellFormat& f) {
        f.hasBackColor = color.isValid();
        f.backColor = color.rgba();
    });
}

void SpreadGridModel::SetLocked(int col, int row, int col2, int row2, bool locked)
{
    ChangeFormat(col, row, col2, row2, [locked](CellFormat& f) { f.locked = locked; });
}

void SpreadGridModel::SetLockBackColor(const QColor& color)
{
    lockBackColor_ = color;
    refresh();
}

bool SpreadGridModel::IsEditable(int col, int row) const
{
    const Cell* c = cell(col, row);
    return c && row >= 1 && col >= 1 && !c->format.locked && c->format.type != CellType::Static;
}

// ---------------------------------------------------------------- structure

void SpreadGridModel::shiftExtraHeaders(int row, int delta)
{
    if (extraHeaders_.isEmpty())
        return;
    QHash<qint64, QString> moved;
    for (auto it = extraHeaders_.cbegin(); it != extraHeaders_.cend(); ++it) {
        const qint64 i = it.key() >> 32;
        const int r = static_cast<int>(it.key() & 0xffffffff);
        int target = r;
        if (r >= row)
            target = r + delta;
        if (delta < 0 && r >= row && r < row - delta)
            continue; // a deleted row
        if (target >= 1 && target <= maxRows_)
            moved.insert((i << 32) | target, it.value());
        else if (r == 0)
            moved.insert(it.key(), it.value());
    }
    extraHeaders_ = std::move(moved);
}

void SpreadGridModel::InsertRows(int row, int count)
{
    if (count <= 0 || row < 1 || row > maxRows_)
        return;
    shiftExtraHeaders(row, count);
    for (int r = maxRows_; r >= row; --r)
        for (int c = 0; c <= maxCols_; ++c) {
            Cell* target = cell(c, r);
            if (r - count >= row)
                *target = std::move(*cell(c, r - count));
            else
                *target = Cell{};
        }
    refresh();
}

void SpreadGridModel::DeleteRows(int row, int count)
{
    if (count <= 0 || row < 1 || row > maxRows_)
        return;
    shiftExtraHeaders(row, -count);
    for (int r = row; r <= maxRows_; ++r)
        for (int c = 0; c <= maxCols_; ++c) {
            Cell* target = cell(c, r);
            if (r + count <= maxRows_)
                *target = std::move(*cell(c, r + count));
            else
                *target = Cell{};
        }
    refresh();
}

void SpreadGridModel::InsertCols(int col, int count)
{
    if (count <= 0 || col < 1 || col > maxCols_)
        return;
    for (int r = 0; r <= maxRows_; ++r)
        for (int c = maxCols_; c >= col; --c) {
            Cell* target = cell(c, r);
            if (c - count >= col)
                *target = std::move(*cell(c - count, r));
            else
                *target = Cell{};
        }
    refresh();
}

void SpreadGridModel::DeleteCols(int col, int count)
{
    if (count <= 0 || col < 1 || col > maxCols_)
        return;
    for (int r = 0; r <= maxRows_; ++r)
        for (int c = col; c <= maxCols_; ++c) {
            Cell* target = cell(c, r);
            if (c + count <= maxCols_)
                *target = std::move(*cell(c + count, r));
            else
                *target = Cell{};
        }
    refresh();
}

void SpreadGridModel::ClearRange(int col, int row, int col2, int row2, bool dataOnly)
{
    if (!normalize(col, row, col2, row2))
        return;
    for (int r = row; r <= row2; ++r)
        for (int c = col; c <= col2; ++c) {
            Cell* x = cell(c, r);
            x->text.clear();
            x->stored.reset();
            if (!dataOnly)
                x->format = CellFormat{};
        }
    refresh();
}

void SpreadGridModel::Sort(int col, int row, int col2, int row2, bool byRows, const std::vector<int>& keys,
                           const std::vector<SortOrder>& orders)
{
    if (!normalize(col, row, col2, row2))
        return;
    // Lines are the rows (byRows) or columns being ordered; a key names a column (or row).
    const int first = byRows ? row : col;
    const int last = byRows ? row2 : col2;
    auto keyCell = [&](int line, int key) -> const Cell* { return byRows ? cell(key, line) : cell(line, key); };

    std::vector<int> order(static_cast<std::size_t>(last - first + 1));
    std::iota(order.begin(), order.end(), first);
    auto compare = [&](int a, int b) {
        for (std::size_t k = 0; k < keys.size(); ++k) {
            const SortOrder direction = k < orders.size() ? orders[k] : SortOrder::Ascending;
            if (direction == SortOrder::None)
                continue;
            const Cell* ca = keyCell(a, keys[k]);
            const Cell* cb = keyCell(b, keys[k]);
            const QString ta = ca ? ca->text : QString();
            const QString tb = cb ? cb->text : QString();
            if (ta.isEmpty() || tb.isEmpty()) {
                if (ta.isEmpty() != tb.isEmpty())
                    return tb.isEmpty(); // empty keys last in either direction
                continue;
            }
            int cmp = 0;
            bool okA = false, okB = false;
            double na = 0, nb = 0;
            if (ca && isNumberType(ca->format.type)) {
                na = ConvertTextToDouble(ta, &okA);
                nb = ConvertTextToDouble(tb, &okB);
            }
            if (okA && okB)
                cmp = na < nb ? -1 : (na > nb ? 1 : 0);
            else if (okA != okB)
                cmp = okA ? -1 : 1; // numbers before texts
            else
                cmp = QString::compare(ta, tb, Qt::CaseInsensitive);
            if (cmp != 0)
                return direction == SortOrder::Ascending ? cmp < 0 : cmp > 0;
        }
        return false;
    };
    std::stable_sort(order.begin(), order.end(), compare);

    const int crossFirst = byRows ? col : row;
    const int crossLast = byRows ? col2 : row2;
    std::vector<std::pair<QString, std::optional<double>>> moved(order.size());
    for (int x = crossFirst; x <= crossLast; ++x) {
        for (std::size_t i = 0; i < order.size(); ++i) {
            Cell* from = byRows ? cell(x, order[i]) : cell(order[i], x);
            moved[i] = {std::move(from->text), from->stored};
        }
        for (std::size_t i = 0; i < order.size(); ++i) {
            const int line = first + static_cast<int>(i);
            Cell* to = byRows ? cell(x, line) : cell(line, x);
            to->text = std::move(moved[i].first);
            to->stored = moved[i].second;
        }
    }
    refresh();
}

void SpreadGridModel::SwapColRange(int col, int col2, int dest)
{
    if (col2 < col)
        std::swap(col, col2);
    const int width = col2 - col + 1;
    if (col < 0 || dest < 0 || col2 > maxCols_ || dest + width - 1 > maxCols_ || dest == col)
        return;
    for (int i = 0; i < width; ++i)
        for (int r = 0; r <= maxRows_; ++r)
            std::swap(*cell(col + i, r), *cell(dest + i, r));
    refresh();
}

// ------------------------------------------------------------------- output

QString SpreadGridModel::TabText(bool withHeaders) const
{
    const int rows = DataRowCnt();
    const int cols = DataColCnt();
    const int firstRow = withHeaders ? 0 : 1;
    const int firstCol = withHeaders ? 0 : 1;
    QString out;
    for (int r = firstRow; r <= rows; ++r) {
        for (int c = firstCol; c <= cols; ++c) {
            if (c > firstCol)
                out += QLatin1Char('\t');
            out += DisplayText(c, r);
        }
        out += QLatin1String("\r\n");
    }
    return out;
}

bool SpreadGridModel::SaveTabFile(const QString& path, bool withHeaders, QString* error) const
{
    return WriteExportFile(path, TabText(withHeaders).toUtf8(), error);
}

// ----------------------------------------------------------------- Qt model

int SpreadGridModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : maxRows_; }

int SpreadGridModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : maxCols_; }

QVariant SpreadGridModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    const int col = index.column() + 1;
    const int row = index.row() + 1;
    const Cell* c = cell(col, row);
    if (!c)
        return {};
    switch (role) {
    case Qt::DisplayRole: return DisplayText(col, row);
    case Qt::EditRole: return c->text;
    case Qt::TextAlignmentRole: {
        CellAlign align = c->format.align;
        if (align == CellAlign::Default)
            align = isNumberType(c->format.type) ? CellAlign::Right : CellAlign::Left;
        const Qt::Alignment h = align == CellAlign::Right    ? Qt::AlignRight
                                : align == CellAlign::Center ? Qt::AlignHCenter
                                                             : Qt::AlignLeft;
        return QVariant::fromValue(h | Qt::AlignVCenter);
    }
    case Qt::BackgroundRole:
        if (c->format.locked && lockBackColor_.isValid())
            return QBrush(lockBackColor_);
        if (c->format.hasBackColor)
            return QBrush(QColor::fromRgba(c->format.backColor));
        return {};
    default: return {};
    }
}

bool SpreadGridModel::AcceptsText(int col, int row, const QString& text) const
{
    const CellFormat f = Format(col, row);
    if (!isNumberType(f.type) || text.isEmpty())
        return true;
    bool ok = false;
    const double number = ConvertTextToDouble(text, &ok);
    return ok && number >= f.minimum && number <= f.maximum;
}

bool SpreadGridModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid() || role != Qt::EditRole)
        return false;
    const int col = index.column() + 1;
    const int row = index.row() + 1;
    if (!IsEditable(col, row))
        return false;
    const QString text = value.toString().trimmed();
    if (!AcceptsText(col, row, text))
        return false;
    // The same text again (an edit undone, a value retyped) changes nothing,
    // so a stored number stays the number stored.
    if (text != Text(col, row))
        SetText(col, row, text);
    emit cellChanged(col, row);
    return true;
}

QVariant SpreadGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole && role != Qt::TextAlignmentRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    if (orientation == Qt::Horizontal) {
        if (role == Qt::TextAlignmentRole)
            return QVariant::fromValue(Qt::Alignment(Qt::AlignCenter));
        const QString text = Text(section + 1, 0);
        return text.isEmpty() ? QString::number(section + 1) : text;
    }
    if (role == Qt::TextAlignmentRole) {
        const CellAlign align = Format(0, section + 1).align;
        return QVariant::fromValue((align == CellAlign::Right    ? Qt::AlignRight
                                    : align == CellAlign::Left   ? Qt::AlignLeft
                                                                 : Qt::AlignHCenter) |
                                   Qt::AlignVCenter);
    }
    QStringList parts;
    for (int i = 0; i < std::max(rowHeaderCols_, 1); ++i) {
        const QString text = Text(kHeaderBase + i, section + 1);
        if (!text.isEmpty())
            parts << text;
    }
    return parts.isEmpty() ? QString::number(section + 1) : parts.join(QStringLiteral("  "));
}

Qt::ItemFlags SpreadGridModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (IsEditable(index.column() + 1, index.row() + 1))
        f |= Qt::ItemIsEditable;
    return f;
}
