/*
 * Backs a Qt table view with a grid held in row-major arrays: texts, format numbers and, once
 * needed, the numbers behind the texts. Row 0 and column 0 hold the headers and data cells count
 * from 1, while Qt's indexes count from 0, so the Qt methods shift by one. A change made outside
 * an update tells the views through its own signals; between BeginUpdate and EndUpdate the changes
 * stay silent and one model reset covers them. Large contents can be filled and measured apart in
 * SpreadGridRows and then swapped in by AdoptRows.
 */
#include "common/SpreadGridModel.h"

#include "common/ExportFile.h"
#include "common/NumericInput.h"
#include "common/TextWidths.h"
#include "numerics/ParallelFor.h"

#include <QBrush>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>

namespace {
// Address -1000 means the same cells as column 0. The addresses above it, -999 to -901, are
// further row header columns, kept in extraHeaders_ and not in the cell arrays.
constexpr int kHeaderBase = -1000;
// Header column i (from 0) is addressed as -1000 + i.
bool isHeaderAddress(int col) { return col >= kHeaderBase && col < kHeaderBase + 100; }

bool isNumberType(CellType type) { return type == CellType::Float || type == CellType::Number; }
} // namespace

// NaN marks a cell without a stored number. It never equals itself, so a test for it must use
// std::isnan and not ==.
const double SpreadGridModel::kNoStoredNumber = std::numeric_limits<double>::quiet_NaN();

// ---------------------------------------------------------------- cell texts

std::uint64_t CellText::hold(const QString& text)
{
    // The pointer to the new QString is kept as an integer. Its alignment leaves bit 0 clear,
    // while assign() sets bit 0 for texts packed into the word, so the two forms can be told
    // apart.
    return static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(new QString(text)));
}

// Null texts leave no bits, up to seven ASCII characters are packed into the 64-bit word itself,
// and the rest go to the heap through hold(). Most short cell texts can thus do without an
// allocation.
void CellText::assign(const QString& text)
{
    release();
    if (text.isNull())
        return;
    const qsizetype n = text.size();
    if (n <= 7) {
        // Bit 0 marks a packed text, bits 1 to 3 hold the length, and character i lies in byte i +
        // 1. "AB" gives (2 << 1) | 1 = 5 in the lowest byte, then 0x41 and 0x42, so 0x424105.
        // Seven characters fill the word exactly.
        std::uint64_t bits = (static_cast<std::uint64_t>(n) << 1) | 1;
        bool ascii = true;
        for (qsizetype i = 0; i < n && ascii; ++i) {
            const char16_t ch = text.at(i).unicode();
            // The loop stops at the first character that doesn't fit seven bits, or at a NUL.
            // Whatever that character put into the local bits is then thrown away and the text
            // goes to the heap.
            ascii = ch > 0 && ch < 0x80;
            bits |= static_cast<std::uint64_t>(ch) << (8 * (i + 1));
        }
        if (ascii) {
            bits_ = bits;
            return;
        }
    }
    bits_ = hold(text);
}

QString CellText::toString() const
{
    // Zero stands for a null string. An empty text that isn't null was packed as 1, so both kinds
    // come back as they were assigned.
    if (bits_ == 0)
        return QString();
    if (isHeld())
        return *held();
    const int n = static_cast<int>((bits_ >> 1) & 7);
    if (n == 0)
        return QString(QLatin1String(""));
    char chars[7];
    for (int i = 0; i < n; ++i)
        chars[i] = static_cast<char>((bits_ >> (8 * (i + 1))) & 0x7f);
    return QString::fromLatin1(chars, n);
}

std::size_t CellText::heapBytes() const
{
    // Packed and null texts use nothing outside their own word, so only held strings add to the
    // sum.
    if (!isHeld())
        return 0;
    // The QString and its shared block: a header of three words and the characters.
    return sizeof(QString) + 3 * sizeof(void*) + static_cast<std::size_t>(held()->capacity() + 1) * sizeof(QChar);
}

SpreadGridModel::SpreadGridModel(QObject* parent) : QAbstractTableModel(parent)
{
    // A grid without rows and columns still has its corner cell: (0 + 1) * (0 + 1) = 1 entry in
    // both arrays, in format 0.
    texts_.resize(1);
    formatOf_.resize(1, 0);
}

// ------------------------------------------------------------------ storage

std::size_t SpreadGridModel::FormatHash::operator()(const CellFormat& f) const
{
    // Decimals pass through an unsigned byte before they are widened. A negative value would
    // otherwise extend its sign over the bits of type and align. A field added to CellFormat's
    // equality may be left out here, but a field that equality ignores must not be hashed.
    std::size_t h = std::hash<double>()(f.minimum) * 31 + std::hash<double>()(f.maximum);
    h = h * 31 + f.backColor;
    h = h * 31 + ((static_cast<std::size_t>(f.type) << 24) | (static_cast<std::size_t>(f.align) << 16) |
                  (static_cast<std::size_t>(static_cast<std::uint8_t>(f.decimals)) << 8) |
                  (static_cast<std::size_t>(f.locked) << 1) | static_cast<std::size_t>(f.hasBackColor));
    return h;
}

// Equal formats share one number, so a cell stores four bytes instead of a whole CellFormat. The
// number proposed is the current size of formats_, which is just where push_back puts a new
// format; the index and the list must therefore grow together.
std::uint32_t SpreadGridModel::formatNumber(const CellFormat& format)
{
    const auto [it, added] = formatIndex_.try_emplace(format, static_cast<std::uint32_t>(formats_.size()));
    if (added)
        formats_.push_back(format);
    return it->second;
}

// Renumbers the formats that cells still use and forgets the others. All of formatOf_ is
// rewritten, so a format number held anywhere else is no longer valid after this call.
void SpreadGridModel::dropUnusedFormats()
{
    // Walking all cells is costly, so nothing is done until the list has outgrown the limit set by
    // the last pass.
    if (formats_.size() <= formatsKept_)
        return;
    std::vector<std::uint32_t> renumbered(formats_.size(), UINT32_MAX);
    renumbered[0] = 0; // the default stays first
    std::vector<CellFormat> kept{formats_[0]};
    for (std::uint32_t& number : formatOf_) {
        // UINT32_MAX means not met yet. Formats get new numbers in the order the cells first use
        // them: cells with 3, 0, 3, 1 become 1, 0, 1, 2, and the kept list is the old formats 0,
        // 3, 1.
        if (renumbered[number] == UINT32_MAX) {
            renumbered[number] = static_cast<std::uint32_t>(kept.size());
            kept.push_back(formats_[number]);
        }
        number = renumbered[number];
    }
    formats_ = std::move(kept);
    formatIndex_.clear();
    for (std::uint32_t i = 0; i < formats_.size(); ++i)
        formatIndex_.emplace(formats_[i], i);
    // With 300 formats left the next pass waits until there are more than 1024, with 5000 until
    // there are more than 10000. The doubling keeps a grid with many live formats from being
    // walked again after a few additions.
    formatsKept_ = std::max<std::size_t>(1024, 2 * formats_.size());
}

std::size_t SpreadGridModel::StoreBytes() const
{
    // Capacities are counted, not sizes, so spare room is included. The index is an estimate of
    // its nodes, and the extra headers are left out.
    std::size_t bytes = texts_.capacity() * sizeof(CellText) + formatOf_.capacity() * sizeof(std::uint32_t) +
                        stored_.capacity() * sizeof(double) +
                        formats_.capacity() * sizeof(CellFormat) +
                        formatIndex_.size() * (sizeof(CellFormat) + 2 * sizeof(void*) + sizeof(std::uint32_t));
    for (const CellText& t : texts_)
        bytes += t.heapBytes();
    return bytes;
}

// A source of -1 means there is none, and the target becomes an empty cell in the default format.
// The text is moved, not copied, so callers must visit cells in an order that reads a source
// before it is overwritten and must later refill or clear it.
void SpreadGridModel::moveCell(std::size_t to, std::size_t from)
{
    if (from == static_cast<std::size_t>(-1)) {
        texts_[to].clear();
        formatOf_[to] = 0;
        if (!stored_.empty())
            stored_[to] = kNoStoredNumber;
    } else {
        texts_[to] = std::move(texts_[from]);
        formatOf_[to] = formatOf_[from];
        if (!stored_.empty())
            stored_[to] = stored_[from];
    }
}

// Keeps the cells that lie in both the old and the new size, headers included, and gives new cells
// no text and format 0. Negative sizes count as 0.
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
    // With the same column count no cell changes its offset, so rows are simply added or cut at
    // the end of the arrays.
    if (cols == maxCols_) {
        texts_.resize(newCells);
        formatOf_.resize(newCells, 0);
        if (!stored_.empty())
            stored_.resize(newCells, kNoStoredNumber);
    } else {
        std::vector<CellText> texts(newCells);
        std::vector<std::uint32_t> formats(newCells, 0);
        std::vector<double> stored(stored_.empty() ? 0 : newCells, kNoStoredNumber);
        const int keepRows = std::min(rows, maxRows_);
        const int keepCols = std::min(cols, maxCols_);
        for (int r = 0; r <= keepRows; ++r)
            for (int c = 0; c <= keepCols; ++c) {
                // at() must still count with the old width here, which is why maxCols_ is set only
                // after the copy. Going from 3 to 5 columns, column 2 of row 4 moves from 4 * 4 +
                // 2 = 18 to 4 * 6 + 2 = 26.
                const std::size_t to = static_cast<std::size_t>(r) * newStride + static_cast<std::size_t>(c);
                texts[to] = std::move(texts_[at(c, r)]);
                formats[to] = formatOf_[at(c, r)];
                if (!stored.empty())
                    stored[to] = stored_[at(c, r)];
            }
        texts_ = std::move(texts);
        formatOf_ = std::move(formats);
        stored_ = std::move(stored);
    }
    // The extra headers live in a hash that doesn't shrink with the arrays. Left in place, they
    // would show up again when the grid grows back.
    if (rows < maxRows_)
        dropExtraHeadersBeyond(rows);
    maxRows_ = rows;
    maxCols_ = cols;
    if (!updating_)
        endResetModel();
}

void SpreadGridModel::dropExtraHeadersBeyond(int rows)
{
    // The low 32 bits of a key are the row. erase() returns the following entry, so the walk goes
    // on after a removal.
    for (auto it = extraHeaders_.begin(); it != extraHeaders_.end();)
        it = (it.key() & 0xffffffff) > rows ? extraHeaders_.erase(it) : std::next(it);
}

// Takes over the texts by swapping whole arrays, so the cost lies in the headers and format
// numbers and not in copying the data texts. The former rows are returned, which lets the caller
// choose when and where they are freed; after the cell by cell way the result is empty.
SpreadGridRows SpreadGridModel::AdoptRows(SpreadGridRows&& content)
{
    // The arrays can be swapped only when both sides have the same width, since offsets depend on
    // it. Otherwise the grid keeps its own column count and content columns beyond it are dropped.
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
    // The rows kept keep their formats and headers; the data cells take the
    // content's texts; rows added have the default format, whose numbers
    // came with the content (made where it was built, not on this thread).
    const std::size_t width = stride();
    const int keep = std::min(maxRows_, content.rows_);
    // Only row 0 and column 0 are exchanged here, ahead of the swap of the whole arrays below. The
    // two exchanges together leave the grid's own headers in the grid, while the data cells change
    // sides once.
    for (int r = 0; r <= keep; ++r)
        for (std::size_t c = 0; c < width; ++c)
            if (r == 0 || c == 0)
                swap(content.cells_[static_cast<std::size_t>(r) * width + c], texts_[static_cast<std::size_t>(r) * width + c]);
    content.formatOf_.resize(content.cells_.size(), 0); // as made, unless moved from
    // The format numbers of the kept rows are written over the content's, then the arrays change
    // places. keep + 1 counts the header row.
    std::copy_n(formatOf_.begin(), (static_cast<std::size_t>(keep) + 1) * width, content.formatOf_.begin());
    formatOf_.swap(content.formatOf_);
    // An empty array means that no cell has a stored number, so users of stored_ test for that
    // before indexing.
    stored_.clear(); // every data cell takes a new text
    if (content.rows_ < maxRows_)
        dropExtraHeadersBeyond(content.rows_);
    texts_.swap(content.cells_);
    std::swap(maxRows_, content.rows_);
    // Told to the views with the adoption only: any later change is measured as it comes.
    adoptedWidths_ = std::move(content.widths_);
    // Within an outer update the reset ends later, in EndUpdate, and the widths are already gone
    // by then.
    if (!updating_)
        endResetModel();
    adoptedWidths_.reset();
    // The content now holds the rows the grid had before, and the move hands them out without
    // copying the arrays.
    return std::move(content);
}

// DisplayText changes a text only for number types, so one such cell in the range is enough for
// false, whatever its text is. A column outside the grid or an empty range gives true, as nothing
// there is reformatted.
bool SpreadGridModel::TextsShownAsStored(int col, int first, int last) const
{
    first = std::max(first, 0);
    last = std::min(last, maxRows_);
    if (col < 0 || col > maxCols_)
        return true;
    for (int r = first; r <= last; ++r)
        if (isNumberType(formats_[formatOf_[at(col, r)]].type))
            return false;
    return true;
}

// The sizes of cells_ and formatOf_ are computed from members set before them, so the class must
// declare the members in this same order. The layout, with an unused row 0 and column 0, equals
// the model's and makes the swap in AdoptRows possible.
SpreadGridRows::SpreadGridRows(int rows, int cols)
    : rows_(std::max(rows, 0)), cols_(std::max(cols, 0)),
      // Sizes in std::size_t: rows + 1 of the largest int must not wrap.
      cells_((static_cast<std::size_t>(rows_) + 1) * (static_cast<std::size_t>(cols_) + 1)),
      formatOf_(cells_.size(), 0)
{
}

// Finds the widest text, and its row, for each column in each block of rows. Call it after the
// last SetText: a later change of a text doesn't update the widths.
void SpreadGridRows::MeasureWidths(const QFont& font)
{
    RowBlockWidths w;
    w.font = font;
    w.rows = rows_;
    w.cols = cols_;
    const auto blocks = static_cast<std::size_t>(w.blocks());
    w.widest.resize(static_cast<std::size_t>(cols_) * blocks);
    const std::size_t stride = static_cast<std::size_t>(cols_) + 1;
    // Some ten character advances a text.
    constexpr double kWorkPerText = 10.0;
    const double work = kWorkPerText * static_cast<double>(rows_) * cols_;
    // Blocks are shared out among the workers, and an entry of w.widest belongs to one column and
    // one block. No two workers write the same entry, so no lock is needed; the cells are only
    // read.
    ParallelForRange(blocks, ParallelRangeWorkers(blocks, work), [&](std::size_t begin, std::size_t end) {
        TextWidths widths(font); // one a thread: it keeps the advances it has measured
        for (std::size_t b = begin; b < end; ++b) {
            // Block 0 starts at row 1, since row 0 is the header. The last block may be shorter
            // and is cut at rows_.
            const int first = static_cast<int>(b) * RowBlockWidths::kBlockRows + 1;
            const int last = std::min(first + RowBlockWidths::kBlockRows - 1, rows_);
            for (int c = 1; c <= cols_; ++c) {
                // The first of the widest, as the grid's own pass takes it.
                RowBlockWidths::Widest& widest = w.widest[static_cast<std::size_t>(c - 1) * blocks + b];
                for (int r = first; r <= last; ++r) {
                    const CellText& text = cells_[static_cast<std::size_t>(r) * stride + static_cast<std::size_t>(c)];
                    if (text.isEmpty())
                        continue;
                    const double width = text.withView([&widths](QStringView view) { return widths.estimate(view); });
                    // The strict comparison keeps the earlier row when two texts are equally wide.
                    if (width > widest.width) {
                        widest.width = width;
                        widest.row = r;
                    }
                }
            }
        }
    });
    widths_ = std::make_shared<const RowBlockWidths>(std::move(w));
}

// Row 0 and column 0 are refused along with cells outside, because AdoptRows keeps the grid's own
// headers anyway.
void SpreadGridRows::SetText(int col, int row, const QString& text)
{
    if (col < 1 || row < 1 || col > cols_ || row > rows_)
        return;
    cells_[static_cast<std::size_t>(row) * (static_cast<std::size_t>(cols_) + 1) + static_cast<std::size_t>(col)] = text;
}

QString SpreadGridRows::Text(int col, int row) const
{
    if (col < 1 || row < 1 || col > cols_ || row > rows_)
        return QString();
    return cells_[static_cast<std::size_t>(row) * (static_cast<std::size_t>(cols_) + 1) + static_cast<std::size_t>(col)]
        .toString();
}

void SpreadGridModel::SetMaxRows(int rows) { resize(rows, maxCols_); }
void SpreadGridModel::SetMaxCols(int cols) { resize(maxRows_, cols); }

void SpreadGridModel::SetColHeaderRows(int n)
{
    colHeaderRows_ = std::max(n, 0);
    if (!updating_)
        emit headerDataChanged(Qt::Horizontal, 0, std::max(maxCols_ - 1, 0));
}

// The count tells headerData how many header columns to join into one row heading; no cells are
// added or removed.
void SpreadGridModel::SetRowHeaderCols(int n)
{
    rowHeaderCols_ = std::max(n, 0);
    if (!updating_)
        emit headerDataChanged(Qt::Vertical, 0, std::max(maxRows_ - 1, 0));
}

// Expects a range already ordered and cut to the grid, as normalize() leaves it.
void SpreadGridModel::refresh(int col, int row, int col2, int row2)
{
    if (updating_)
        return;
    // Header cells (row or column 0) are told through the headers.
    col = std::max(col, 1);
    row = std::max(row, 1);
    // A range that lies wholly in the headers, such as col2 = 0, ends up with col = 1 > col2 and
    // sends no dataChanged.
    if (col <= col2 && row <= row2)
        emit dataChanged(index(row - 1, col - 1), index(row2 - 1, col2 - 1));
    emit headerDataChanged(Qt::Horizontal, 0, std::max(maxCols_ - 1, 0));
    emit headerDataChanged(Qt::Vertical, 0, std::max(maxRows_ - 1, 0));
}

int SpreadGridModel::DataRowCnt() const
{
    // Searches from the bottom up, so the first row with a text is the answer. Texts in the header
    // column don't count.
    for (int r = maxRows_; r >= 1; --r)
        for (int c = 1; c <= maxCols_; ++c)
            if (!texts_[at(c, r)].isEmpty())
                return r;
    return 0;
}

int SpreadGridModel::DataColCnt() const
{
    int last = 0;
    for (int r = 1; r <= maxRows_; ++r)
        for (int c = maxCols_; c > last; --c)
            if (!texts_[at(c, r)].isEmpty()) {
                last = c;
                break;
            }
    return last;
}

bool SpreadGridModel::IsInside(int col, int row) const
{
    // Header row and column 0 count as inside, but the addresses from -1000 on do not.
    return col >= 0 && row >= 0 && col <= maxCols_ && row <= maxRows_;
}

// ------------------------------------------------------------------ content

QString SpreadGridModel::Text(int col, int row) const
{
    if (isHeaderAddress(col)) {
        const int i = col - kHeaderBase;
        if (i == 0)
            return Text(0, row);
        // The row must not be negative here: widened to 64 bits, its sign would spread over the
        // upper half of the key, where the header column stands.
        if (row < 0 || row > maxRows_)
            return QString();
        // Column number above, row below: i = 2 and row 5 give 2 * 4294967296 + 5 = 8589934597. A
        // missing key yields a null string.
        return extraHeaders_.value((static_cast<qint64>(i) << 32) | row);
    }
    return holds(col, row) ? texts_[at(col, row)].toString() : QString();
}

bool SpreadGridModel::IsCellEmpty(int col, int row) const
{
    if (isHeaderAddress(col))
        return Text(col, row).isEmpty();
    // A cell outside the grid counts as empty.
    return !holds(col, row) || texts_[at(col, row)].isEmpty();
}

// Writes one cell and tells the views about it unless an update is open. Neither locks nor number
// ranges are checked here; those apply to edits that come through setData.
void SpreadGridModel::SetText(int col, int row, const QString& text)
{
    if (isHeaderAddress(col)) {
        const int i = col - kHeaderBase;
        if (i == 0) {
            SetText(0, row, text);
        } else if (row >= 0 && row <= maxRows_) {
            const qint64 key = (static_cast<qint64>(i) << 32) | row;
            // Empty texts are removed, so the hash holds only headers that have something to show.
            if (text.isEmpty())
                extraHeaders_.remove(key);
            else
                extraHeaders_.insert(key, text);
            // Row 0 of an extra header column has no section in Qt's vertical header, so there is
            // nobody to tell.
            if (!updating_ && row >= 1)
                emit headerDataChanged(Qt::Vertical, row - 1, row - 1);
        }
        return;
    }
    if (!holds(col, row))
        return;
    texts_[at(col, row)] = text;
    // The stored number belonged to the old text and would contradict the new one.
    if (!stored_.empty())
        stored_[at(col, row)] = kNoStoredNumber;
    if (updating_)
        return;
    // The corner cell (0, 0) matches none of the three cases, as Qt has no section or index for
    // it.
    if (row == 0 && col >= 1)
        emit headerDataChanged(Qt::Horizontal, col - 1, col - 1);
    else if (col == 0 && row >= 1)
        emit headerDataChanged(Qt::Vertical, row - 1, row - 1);
    else if (row >= 1 && col >= 1)
        emit dataChanged(index(row - 1, col - 1), index(row - 1, col - 1));
}

// Fills a column downwards from row first and sends one signal for the whole run instead of one
// per cell.
void SpreadGridModel::SetColumnTexts(int col, int first, const QStringList& texts)
{
    // These go one by one through SetText, which ignores rows outside. With first = -1 the first
    // text is skipped and the second lands in header row 0.
    if (isHeaderAddress(col) || first < 0) {
        for (int k = 0; k < texts.size(); ++k)
            SetText(col, first + k, texts[k]);
        return;
    }
    int last = first - 1;
    // Stops at the bottom of the grid; the remaining texts are dropped. last stays first - 1 if
    // nothing was written.
    for (int k = 0; k < texts.size() && holds(col, first + k); ++k) {
        last = first + k;
        texts_[at(col, last)] = texts[k];
        if (!stored_.empty())
            stored_[at(col, last)] = kNoStoredNumber;
    }
    if (updating_ || last < first)
        return;
    // A run that starts in row 0 touches both a heading and data. Four texts from row 0 report the
    // heading, then rows 1 to 3 as indexes 0 to 2.
    if (first == 0 && col >= 1)
        emit headerDataChanged(Qt::Horizontal, col - 1, col - 1);
    if (last < 1)
        return;
    if (col == 0)
        emit headerDataChanged(Qt::Vertical, std::max(first, 1) - 1, last - 1);
    else
        emit dataChanged(index(std::max(first, 1) - 1, col - 1), index(last - 1, col - 1));
}

void SpreadGridModel::SetNumber(int col, int row, double value) { SetText(col, row, NumberToText(value)); }

// Keeps a number beside the text that stands for it, so the value needn't be read back from a
// possibly shortened text.
void SpreadGridModel::SetStoredNumber(int col, int row, double value, const QString& text)
{
    // The text has to come first, because SetText wipes the cell's stored number.
    SetText(col, row, text);
    if (row < 1 || col < 1 || !holds(col, row) || std::isnan(value))
        return;
    // The array is made with the first number stored, so a grid that never stores one doesn't pay
    // eight bytes a cell.
    if (stored_.empty())
        stored_.assign(texts_.size(), kNoStoredNumber);
    stored_[at(col, row)] = value;
}

std::optional<double> SpreadGridModel::StoredNumber(int col, int row) const
{
    // The empty test must precede the lookup, as stored_ may not have been allocated.
    if (stored_.empty() || row < 1 || col < 1 || !holds(col, row) || std::isnan(stored_[at(col, row)]))
        return std::nullopt;
    return stored_[at(col, row)];
}

QString SpreadGridModel::DisplayText(int col, int row) const
{
    if (!holds(col, row))
        return QString();
    const std::size_t i = at(col, row);
    QString text = texts_[i].toString();
    if (text.isEmpty())
        return QString();
    const CellFormat& f = formats_[formatOf_[i]];
    // Works from the text, not from the stored number. A text that can't be read as a number is
    // shown unchanged, even in a number cell.
    if (isNumberType(f.type)) {
        bool ok = false;
        const double value = ConvertTextToDouble(text, &ok);
        if (ok) {
            // The pattern is "0" for no decimals and "0.00" for two.
            QString pattern = QStringLiteral("0");
            if (f.decimals > 0)
                pattern += QLatin1Char('.') + QString(f.decimals, QLatin1Char('0'));
            return FormatNumber(value, pattern);
        }
    }
    return text;
}

void SpreadGridModel::BeginUpdate()
{
    // Updates nest: only the outermost call starts the reset, and inner pairs just count.
    if (updating_++ == 0)
        beginResetModel();
}

void SpreadGridModel::EndUpdate()
{
    // A call without a matching BeginUpdate does nothing, so the counter can't fall below zero.
    if (updating_ > 0 && --updating_ == 0)
        endResetModel();
}

void SpreadGridModel::refresh()
{
    if (updating_)
        return;
    // Without rows or columns there is no valid index to report.
    if (maxRows_ > 0 && maxCols_ > 0)
        emit dataChanged(index(0, 0), index(maxRows_ - 1, maxCols_ - 1));
    emit headerDataChanged(Qt::Horizontal, 0, std::max(maxCols_ - 1, 0));
    emit headerDataChanged(Qt::Vertical, 0, std::max(maxRows_ - 1, 0));
}

// ------------------------------------------------------------------- format

bool SpreadGridModel::normalize(int& col, int& row, int& col2, int& row2) const
{
    // Turns a caller's range into ordered corners inside the grid; false means nothing is left. -1
    // as a start takes all data columns or rows and overrides the end given. With 5 columns and 10
    // rows, (-1, 3, 7, -1) becomes columns 1 to 5 and rows 3 to 10.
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
    // Must follow the handling of -1, or an end of -1 would be taken for the lower corner.
    if (col2 < col)
        std::swap(col, col2);
    if (row2 < row)
        std::swap(row, row2);
    col = std::max(col, 0);
    row = std::max(row, 0);
    col2 = std::min(col2, maxCols_);
    row2 = std::min(row2, maxRows_);
    // A range wholly outside fails here: columns 8 to 9 in a grid of 5 are cut to 8 and 5.
    return col <= col2 && row <= row2;
}

CellFormat SpreadGridModel::Format(int col, int row) const
{
    return holds(col, row) ? formats_[formatOf_[at(col, row)]] : CellFormat{};
}

void SpreadGridModel::SetCellType(int col, int row, int col2, int row2, CellType type)
{
    ChangeFormat(col, row, col2, row2, [type](CellFormat& f) { f.type = type; });
}

void SpreadGridModel::SetDecimals(int col, int row, int col2, int row2, int decimals)
{
    // The limit comes before the cast, so a large value can't wrap in the small field: 300 becomes
    // 15 and -1 becomes 0.
    ChangeFormat(col, row, col2, row2,
                 [decimals](CellFormat& f) { f.decimals = static_cast<std::int8_t>(std::clamp(decimals, 0, 15)); });
}

// Both limits are inclusive and are tested by AcceptsText when a user edits a number cell; texts
// set by SetText are not held to them.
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
    // An invalid colour switches the cell's own background off.
    ChangeFormat(col, row, col2, row2, [&color](CellFormat& f) {
        f.hasBackColor = color.isValid();
        f.backColor = color.rgba();
    });
}

void SpreadGridModel::SetLocked(int col, int row, int col2, int row2, bool locked)
{
    ChangeFormat(col, row, col2, row2, [locked](CellFormat& f) { f.locked = locked; });
}

// One colour serves all locked cells and wins over a cell's own background in data(), so the whole
// grid is repainted.
void SpreadGridModel::SetLockBackColor(const QColor& color)
{
    lockBackColor_ = color;
    refresh();
}

bool SpreadGridModel::IsEditable(int col, int row) const
{
    if (!holds(col, row) || row < 1 || col < 1)
        return false;
    const CellFormat& f = formats_[formatOf_[at(col, row)]];
    return !f.locked && f.type != CellType::Static;
}

// ---------------------------------------------------------------- structure

void SpreadGridModel::shiftExtraHeaders(int row, int delta)
{
    // Moves the extra headers from the given row on by delta; a negative delta first loses the
    // -delta rows starting there. With row 3 and delta -2, rows 3 and 4 go and row 5 becomes 3.
    if (extraHeaders_.isEmpty())
        return;
    // A new hash is filled because new keys written into the old one could overwrite headers that
    // have yet to move.
    QHash<qint64, QString> moved;
    for (auto it = extraHeaders_.cbegin(); it != extraHeaders_.cend(); ++it) {
        const qint64 i = it.key() >> 32;
        const int r = static_cast<int>(it.key() & 0xffffffff);
        int target = r;
        if (r >= row)
            target = r + delta;
        if (delta < 0 && r >= row && r < row - delta)
            continue; // a deleted row
        // Headers pushed below the last row are lost, like the cells. Those of row 0 are never
        // shifted and are kept by the second branch.
        if (target >= 1 && target <= maxRows_)
            moved.insert((i << 32) | target, it.value());
        else if (r == 0)
            moved.insert(it.key(), it.value());
    }
    extraHeaders_ = std::move(moved);
}

// The row count stays the same: rows pushed past the bottom are lost, so a caller that wants to
// keep them must raise it first. Column 0 moves along with the data.
void SpreadGridModel::InsertRows(int row, int count)
{
    if (count <= 0 || row < 1 || row > maxRows_)
        return;
    shiftExtraHeaders(row, count);
    // Runs from the bottom up so that a row is read before it is overwritten. With 10 rows,
    // inserting 2 at row 3 moves 8 to 10 and so on down to 3 to 5, then clears 4 and 3.
    for (int r = maxRows_; r >= row; --r)
        for (int c = 0; c <= maxCols_; ++c) {
            moveCell(at(c, r), r - count >= row ? at(c, r - count) : static_cast<std::size_t>(-1));
        }
    refresh();
}

void SpreadGridModel::DeleteRows(int row, int count)
{
    if (count <= 0 || row < 1 || row > maxRows_)
        return;
    shiftExtraHeaders(row, -count);
    // Runs from the top down, the reverse of InsertRows, for the same reason. With 10 rows,
    // deleting 2 at row 3 moves 5 to 3 and so on up to 10 to 8, then clears 9 and 10.
    for (int r = row; r <= maxRows_; ++r)
        for (int c = 0; c <= maxCols_; ++c) {
            moveCell(at(c, r), r + count <= maxRows_ ? at(c, r + count) : static_cast<std::size_t>(-1));
        }
    refresh();
}

void SpreadGridModel::InsertCols(int col, int count)
{
    if (count <= 0 || col < 1 || col > maxCols_)
        return;
    for (int r = 0; r <= maxRows_; ++r)
        for (int c = maxCols_; c >= col; --c) {
            moveCell(at(c, r), c - count >= col ? at(c - count, r) : static_cast<std::size_t>(-1));
        }
    refresh();
}

void SpreadGridModel::DeleteCols(int col, int count)
{
    if (count <= 0 || col < 1 || col > maxCols_)
        return;
    // Left to right, headings included. The columns that become free at the right are cleared, and
    // the column count doesn't change.
    for (int r = 0; r <= maxRows_; ++r)
        for (int c = col; c <= maxCols_; ++c) {
            moveCell(at(c, r), c + count <= maxCols_ ? at(c + count, r) : static_cast<std::size_t>(-1));
        }
    refresh();
}

void SpreadGridModel::ClearRange(int col, int row, int col2, int row2, bool dataOnly)
{
    // A range given with -1 starts at 1 and spares the headers; an explicit 0 clears them too.
    // Extra header columns are out of reach here.
    if (!normalize(col, row, col2, row2))
        return;
    for (int r = row; r <= row2; ++r)
        for (int c = col; c <= col2; ++c) {
            texts_[at(c, r)].clear();
            if (!stored_.empty())
                stored_[at(c, r)] = kNoStoredNumber;
            if (!dataOnly)
                formatOf_[at(c, r)] = 0;
        }
    refresh();
}

// Orders lines by their key cells and moves texts and stored numbers within the range only.
// Formats stay where they are, as do cells of the same lines outside the range. Keys are column or
// row numbers of the grid, not counted from the start of the range.
void SpreadGridModel::Sort(int col, int row, int col2, int row2, bool byRows, const std::vector<int>& keys,
                           const std::vector<SortOrder>& orders)
{
    if (!normalize(col, row, col2, row2))
        return;
    // Lines are the rows (byRows) or columns being ordered; a key names a column (or row).
    const int first = byRows ? row : col;
    const int last = byRows ? row2 : col2;
    // Each line's key cells, read once: their texts, whether their format
    // is a number's, and their values as numbers (none outside the grid).
    struct Key {
        QString text;
        bool numberType = false;
        bool isNumber = false;
        double number = 0;
    };
    const std::size_t lines = static_cast<std::size_t>(last - first + 1);
    std::vector<Key> keyCells(lines * keys.size());
    // Reading the keys beforehand spares the comparison from converting the same texts to numbers
    // again and again.
    for (std::size_t i = 0; i < lines; ++i)
        for (std::size_t k = 0; k < keys.size(); ++k) {
            const int line = first + static_cast<int>(i);
            const int c = byRows ? keys[k] : line;
            const int r = byRows ? line : keys[k];
            // A key outside the grid stays empty for all lines, so it has no effect on the order.
            if (!holds(c, r))
                continue;
            Key& key = keyCells[i * keys.size() + k];
            key.text = texts_[at(c, r)].toString();
            key.numberType = isNumberType(formats_[formatOf_[at(c, r)]].type);
            if (!key.text.isEmpty())
                key.number = ConvertTextToDouble(key.text, &key.isNumber);
        }

    std::vector<int> order(lines);
    std::iota(order.begin(), order.end(), first);
    auto compare = [&](int a, int b) {
        for (std::size_t k = 0; k < keys.size(); ++k) {
            // Keys without a direction of their own sort ascending, and None skips the key.
            const SortOrder direction = k < orders.size() ? orders[k] : SortOrder::Ascending;
            if (direction == SortOrder::None)
                continue;
            const Key& ka = keyCells[static_cast<std::size_t>(a - first) * keys.size() + k];
            const Key& kb = keyCells[static_cast<std::size_t>(b - first) * keys.size() + k];
            if (ka.text.isEmpty() || kb.text.isEmpty()) {
                if (ka.text.isEmpty() != kb.text.isEmpty())
                    return kb.text.isEmpty(); // empty keys last in either direction
                continue;
            }
            int cmp = 0;
            // The first cell's format decides whether both compare as numbers.
            const bool okA = ka.numberType && ka.isNumber;
            const bool okB = ka.numberType && kb.isNumber;
            if (okA && okB)
                cmp = ka.number < kb.number ? -1 : (ka.number > kb.number ? 1 : 0);
            else if (okA != okB)
                cmp = okA ? -1 : 1; // numbers before texts
            else
                cmp = QString::compare(ka.text, kb.text, Qt::CaseInsensitive);
            // Descending reverses the whole comparison, so texts then stand before numbers. Empty
            // keys were settled above and aren't affected.
            if (cmp != 0)
                return direction == SortOrder::Ascending ? cmp < 0 : cmp > 0;
        }
        return false;
    };
    // Lines with equal keys must keep their present order, which needs the stable sort.
    std::stable_sort(order.begin(), order.end(), compare);

    const int crossFirst = byRows ? col : row;
    const int crossLast = byRows ? col2 : row2;
    std::vector<CellText> moved(order.size());
    std::vector<double> movedStored(stored_.empty() ? 0 : order.size());
    // Goes through the range one crossing column or row at a time, collecting the cells in their
    // new order before any is written. If rows 2 to 4 hold b, c, a, the order is 4, 2, 3, and a,
    // b, c are written back to rows 2 to 4.
    for (int x = crossFirst; x <= crossLast; ++x) {
        for (std::size_t i = 0; i < order.size(); ++i) {
            const std::size_t from = byRows ? at(x, order[i]) : at(order[i], x);
            moved[i] = std::move(texts_[from]);
            if (!stored_.empty())
                movedStored[i] = stored_[from];
        }
        for (std::size_t i = 0; i < order.size(); ++i) {
            const int line = first + static_cast<int>(i);
            const std::size_t to = byRows ? at(x, line) : at(line, x);
            texts_[to] = std::move(moved[i]);
            if (!stored_.empty())
                stored_[to] = movedStored[i];
        }
    }
    refresh();
}

// Exchanges columns col to col2 with as many columns starting at dest, headings, formats and
// stored numbers included. Columns 2 to 3 with dest 6 swap 2 with 6 and 3 with 7.
void SpreadGridModel::SwapColRange(int col, int col2, int dest)
{
    if (col2 < col)
        std::swap(col, col2);
    const int width = col2 - col + 1;
    // Both blocks must lie wholly in the grid, or nothing is changed at all.
    if (col < 0 || dest < 0 || col2 > maxCols_ || dest + width - 1 > maxCols_ || dest == col)
        return;
    for (int i = 0; i < width; ++i)
        for (int r = 0; r <= maxRows_; ++r)
        {
            swap(texts_[at(col + i, r)], texts_[at(dest + i, r)]);
            std::swap(formatOf_[at(col + i, r)], formatOf_[at(dest + i, r)]);
            if (!stored_.empty())
                std::swap(stored_[at(col + i, r)], stored_[at(dest + i, r)]);
        }
    refresh();
}

// ------------------------------------------------------------------- output

QString SpreadGridModel::TabText(bool withHeaders) const
{
    // The extent follows the data cells alone, so a column with a heading but no data is left out
    // at the right edge. Without any data the result is empty, or just the corner cell's line when
    // headers are wanted.
    const int rows = DataRowCnt();
    const int cols = DataColCnt();
    const int firstRow = withHeaders ? 0 : 1;
    const int firstCol = withHeaders ? 0 : 1;
    QString out;
    for (int r = firstRow; r <= rows; ++r) {
        for (int c = firstCol; c <= cols; ++c) {
            if (c > firstCol)
                out += QLatin1Char('\t');
            // Texts go out as shown, with number cells rounded to their decimals.
            out += DisplayText(c, r);
        }
        out += QLatin1String("\r\n");
    }
    return out;
}

bool SpreadGridModel::SaveTabFile(const QString& path, bool withHeaders, QString* error) const
{
    return WriteExportFile(path, ExportKind::Export, TabText(withHeaders).toUtf8(), error);
}

// ----------------------------------------------------------------- Qt model

int SpreadGridModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : maxRows_; }

// A valid parent is a cell, and cells of a table have no children, so Qt expects 0.
int SpreadGridModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : maxCols_; }

QVariant SpreadGridModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    const int col = index.column() + 1;
    const int row = index.row() + 1;
    if (!holds(col, row))
        return {};
    const CellFormat& format = formats_[formatOf_[at(col, row)]];
    switch (role) {
    case Qt::DisplayRole: return DisplayText(col, row);
    // The editor gets the full text and not the formatted one, so opening and closing it doesn't
    // cut decimals.
    case Qt::EditRole: return texts_[at(col, row)].toString();
    case Qt::TextAlignmentRole: {
        CellAlign align = format.align;
        if (align == CellAlign::Default)
            align = isNumberType(format.type) ? CellAlign::Right : CellAlign::Left;
        const Qt::Alignment h = align == CellAlign::Right    ? Qt::AlignRight
                                : align == CellAlign::Center ? Qt::AlignHCenter
                                                             : Qt::AlignLeft;
        return QVariant::fromValue(h | Qt::AlignVCenter);
    }
    case Qt::BackgroundRole:
        // The lock colour comes first and hides the cell's own colour, but only while a valid one
        // is set.
        if (format.locked && lockBackColor_.isValid())
            return QBrush(lockBackColor_);
        if (format.hasBackColor)
            return QBrush(QColor::fromRgba(format.backColor));
        return {};
    default: return {};
    }
}

// Only number cells are checked, and an empty text passes so that a cell can be cleared. With
// limits 0 and 100, "100" is accepted while "101" and "abc" are refused.
bool SpreadGridModel::AcceptsText(int col, int row, const QString& text) const
{
    const CellFormat f = Format(col, row);
    if (!isNumberType(f.type) || text.isEmpty())
        return true;
    bool ok = false;
    const double number = ConvertTextToDouble(text, &ok);
    return ok && number >= f.minimum && number <= f.maximum;
}

// The way in for user edits: the cell must be editable, then the trimmed text must be acceptable,
// and only then is it stored. False leaves the cell as it was.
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
    // Sent even if the text stayed the same. SetText doesn't send it, so changes made by the
    // program aren't reported as edits.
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
        // A column without a heading shows its number, counted from 1.
        const QString text = Text(section + 1, 0);
        return text.isEmpty() ? QString::number(section + 1) : text;
    }
    if (role == Qt::TextAlignmentRole) {
        // Column 0's format decides the alignment for the whole row heading, and Default is
        // centred here, unlike in data cells.
        const CellAlign align = Format(0, section + 1).align;
        return QVariant::fromValue((align == CellAlign::Right    ? Qt::AlignRight
                                    : align == CellAlign::Left   ? Qt::AlignLeft
                                                                 : Qt::AlignHCenter) |
                                   Qt::AlignVCenter);
    }
    QStringList parts;
    // Column 0 is read even if the count is 0. Non-empty parts are joined with two spaces, and a
    // row without any shows its number.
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
    // Uses the same test as setData, so a view offers editing only where a text could be stored.
    if (IsEditable(index.column() + 1, index.row() + 1))
        f |= Qt::ItemIsEditable;
    return f;
}
