#pragma once
// The cells of a spreadsheet grid and every operation on them, addressed as
// the program's windows address them: rows and columns count from 1, row 0
// is the column-header row, column 0 the row-header column, and -1 in a range
// stands for all rows or all columns. Header column i of several is also
// reachable as column -1000 + i.
//
// A cell holds the text it was given; a number written into a cell is kept
// as its shortest exact text in the user's format, so reading the cell gives
// the number back unchanged. How a cell is shown (decimals, alignment,
// colours) is its format. The model is also the Qt item model of the grid
// widget: Qt row r and column c are grid row r + 1 and column c + 1.
#include <QAbstractTableModel>
#include <QColor>
#include <QFont>
#include <QHash>
#include <QString>
#include <QStringView>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

enum class CellType : std::uint8_t { Edit = 1, Float = 2, Static = 5, Number = 13 };
// Horizontal alignment codes: 1 right, 2 centred, 0 the type's default, 3 left.
enum class CellAlign : std::uint8_t { Default = 0, Right = 1, Center = 2, Left = 3 };
enum class SortOrder { None = 0, Ascending = 1, Descending = 2 };

struct CellFormat {
    CellType type = CellType::Edit;
    CellAlign align = CellAlign::Default;
    bool locked = false;
    std::int8_t decimals = 2;       // Float and Number cells
    double minimum = -99999999.999; // Float and Number cells: the accepted range of typed values
    double maximum = 99999999.999;
    QRgb backColor = 0;             // 0: the default colour
    bool hasBackColor = false;
    bool operator==(const CellFormat&) const = default;
};

// The text of one grid cell in eight bytes: Null, a text of up to seven
// ASCII characters held in place (the frequencies, midlengths and most
// numbers of a data file), or a longer text held whole on the heap. A grid of
// five million cells would spend about 70 bytes a cell on QStrings alone.
// Null and the empty text stay distinct, as they are in a QString.
class CellText {
public:
    CellText() = default;
    explicit CellText(const QString& text) { assign(text); }
    CellText(const CellText& other) : bits_(other.isHeld() ? hold(*other.held()) : other.bits_) {}
    CellText(CellText&& other) noexcept : bits_(std::exchange(other.bits_, 0)) {}
    CellText& operator=(const CellText& other)
    {
        if (this != &other)
            assign(other.toString());
        return *this;
    }
    CellText& operator=(CellText&& other) noexcept
    {
        if (this != &other) {
            release();
            bits_ = std::exchange(other.bits_, 0);
        }
        return *this;
    }
    CellText& operator=(const QString& text)
    {
        assign(text);
        return *this;
    }
    ~CellText() { release(); }
    friend void swap(CellText& a, CellText& b) noexcept { std::swap(a.bits_, b.bits_); }

    bool isNull() const { return bits_ == 0; }
    bool isEmpty() const { return bits_ == 0 || bits_ == kEmpty || (isHeld() && held()->isEmpty()); }
    void clear() { release(); }
    QString toString() const;
    // f(QStringView of the text), without making a QString of a text held in place.
    template <class F>
    decltype(auto) withView(F&& f) const
    {
        if (isHeld())
            return f(QStringView(*held()));
        char16_t chars[7] = {};
        const int n = bits_ == 0 ? 0 : static_cast<int>((bits_ >> 1) & 7);
        for (int i = 0; i < n; ++i)
            chars[i] = static_cast<char16_t>((bits_ >> (8 * (i + 1))) & 0x7f);
        return f(QStringView(chars, n));
    }
    // Bytes this text holds beyond its eight: the heap string of a long text.
    std::size_t heapBytes() const;

private:
    static constexpr std::uint64_t kEmpty = 1; // in place, length 0
    bool isHeld() const { return bits_ != 0 && (bits_ & 1) == 0; }
    const QString* held() const { return reinterpret_cast<const QString*>(static_cast<std::uintptr_t>(bits_)); }
    static std::uint64_t hold(const QString& text);
    void assign(const QString& text);
    void release()
    {
        if (isHeld())
            delete held();
        bits_ = 0;
    }
    // 0: Null. Low bit 1: in place, length in bits 1-3, characters in bytes 1-7.
    // Otherwise: a QString* (aligned, so its low bit is 0).
    std::uint64_t bits_ = 0;
};

// How wide the texts of rows built away from a grid are, measured where they
// were built, so that the grid adopting them need not pass over every row on
// its own thread to fit its columns: for each column and each block of
// kBlockRows rows, the widest text as TextWidths estimates it in one font and
// the first row holding it. They stand for the cells that show their texts
// as they are (no number format); the grid passes over the rows of its number
// cells itself.
struct RowBlockWidths {
    static constexpr int kBlockRows = 1024;
    struct Widest {
        double width = 0; // pixels
        int row = 0;      // 0: no text in the block
    };
    QFont font;
    int rows = 0, cols = 0;
    std::vector<Widest> widest; // column c (from 1), block b (from 0, rows b * kBlockRows + 1 ..): (c - 1) * blocks() + b
    int blocks() const { return (rows + kBlockRows - 1) / kBlockRows; }
    const Widest& of(int col, int block) const
    {
        return widest[static_cast<std::size_t>(col - 1) * static_cast<std::size_t>(blocks()) +
                      static_cast<std::size_t>(block)];
    }
};

// The data cells of a grid of `rows` rows and `cols` columns, built where no
// model may be touched (on a worker thread) and then moved into a model
// whole by SpreadGridModel::AdoptRows: a million rows cost the model's thread
// an exchange instead of a million cell writes, and the room for their
// formats is made here too. Cells of different rows may be set from several
// threads at once.
class SpreadGridRows {
public:
    SpreadGridRows() : SpreadGridRows(0, 0) {}
    SpreadGridRows(int rows, int cols);
    int rows() const { return rows_; }
    int cols() const { return cols_; }
    // A data cell (col and row from 1); outside the rows it is ignored.
    void SetText(int col, int row, const QString& text);
    QString Text(int col, int row) const;
    // Measures how wide the texts are in a grid of `font` (RowBlockWidths),
    // spread over workers: a grid in that font adopting the rows then fits
    // its columns without passing over them. Call it once every text is
    // set: a text set afterwards is not measured.
    void MeasureWidths(const QFont& font);

private:
    friend class SpreadGridModel;
    int rows_ = 0;
    int cols_ = 0;
    std::vector<CellText> cells_; // (rows_ + 1) x (cols_ + 1), row-major, as the model's
    std::vector<std::uint32_t> formatOf_; // beside cells_: every cell the default format (0)
    // Shared, not held: a QFont moves only by a copy that may throw, and rows
    // that move only by copying would be copied whole out of a worker's result.
    std::shared_ptr<const RowBlockWidths> widths_;
};
static_assert(std::is_nothrow_move_constructible_v<SpreadGridRows>);

class SpreadGridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit SpreadGridModel(QObject* parent = nullptr);

    // ---- size
    int MaxRows() const { return maxRows_; }
    int MaxCols() const { return maxCols_; }
    // Growing adds empty cells, shrinking drops the cells beyond.
    void SetMaxRows(int rows);
    void SetMaxCols(int cols);
    // The last data row / column (from 1) holding any text; 0 when none.
    int DataRowCnt() const;
    int DataColCnt() const;
    // Numbers of header rows and header columns (0 hides them).
    int ColHeaderRows() const { return colHeaderRows_; }
    int RowHeaderCols() const { return rowHeaderCols_; }
    void SetColHeaderRows(int n);
    void SetRowHeaderCols(int n);

    // ---- content; a cell outside the grid reads empty and ignores writes
    QString Text(int col, int row) const;
    // Without making a QString of the text (saves ask it of every row).
    bool IsCellEmpty(int col, int row) const;
    void SetText(int col, int row, const QString& text);
    // The texts of col from row first on, one a row, each as SetText sets
    // it (those past the last row are ignored); the views are told once, of
    // all these rows (a column of a quarter of a million labels is not
    // announced row by row).
    void SetColumnTexts(int col, int first, const QStringList& texts);
    void SetNumber(int col, int row, double value);
    // A number as a file stores it, shown as `text`; the cell keeps the
    // number until its text changes (typing the same text again keeps it), so
    // an editor saves an untouched cell as the number stored, not as its text
    // read in the precision of a typed value.
    void SetStoredNumber(int col, int row, double value, const QString& text);
    // The number given to SetStoredNumber while the cell holds its text untouched.
    std::optional<double> StoredNumber(int col, int row) const;
    bool IsInside(int col, int row) const;
    // The row count and every data cell's text from `content`, as SetMaxRows
    // followed by SetText on each of its cells: the headers and the formats of
    // the rows kept stay, rows added have the default format. Returns the
    // cells it replaced, so that the caller chooses where to free them.
    SpreadGridRows AdoptRows(SpreadGridRows&& content);
    // The widths measured with the rows being adopted (SpreadGridRows::
    // MeasureWidths), while the views are told of the adoption (modelReset);
    // null at any other time.
    const RowBlockWidths* AdoptedWidths() const { return adoptedWidths_.get(); }
    // True when no cell of col in rows first..last has a number format: each
    // shows its text as it stands.
    bool TextsShownAsStored(int col, int first, int last) const;

    // ---- format; the range follows the -1 rule
    CellFormat Format(int col, int row) const;
    template <class F>
    void ChangeFormat(int col, int row, int col2, int row2, F&& change);
    void SetCellType(int col, int row, int col2, int row2, CellType type);
    void SetDecimals(int col, int row, int col2, int row2, int decimals);
    void SetNumberRange(int col, int row, int col2, int row2, double minimum, double maximum);
    void SetAlign(int col, int row, int col2, int row2, CellAlign align);
    void SetBackColor(int col, int row, int col2, int row2, const QColor& color);
    void SetLocked(int col, int row, int col2, int row2, bool locked);
    QColor LockBackColor() const { return lockBackColor_; }
    void SetLockBackColor(const QColor& color);
    // True when a cell can be typed into.
    bool IsEditable(int col, int row) const;
    // True when the cell's format takes the text as typed: a Float or Number
    // cell takes an empty text or a number within its limits.
    bool AcceptsText(int col, int row, const QString& text) const;

    // ---- structure: MaxRows and MaxCols stay as they are
    void InsertRows(int row, int count);
    void DeleteRows(int row, int count);
    void InsertCols(int col, int count);
    void DeleteCols(int col, int count);
    // Clears the texts of the range; with dataOnly false the formats too.
    void ClearRange(int col, int row, int col2, int row2, bool dataOnly);
    // Sorts the rows (byRows) or columns of the block by the key columns
    // (rows) with their orders; number cells (Float, Number) compare as
    // numbers, others as texts; empty keys go last; equal keys keep their order.
    void Sort(int col, int row, int col2, int row2, bool byRows, const std::vector<int>& keys,
              const std::vector<SortOrder>& orders);
    // Swaps the columns col..col2 with the same number of columns starting at dest.
    void SwapColRange(int col, int col2, int dest);

    // Many changes in a row: signals are held back until EndUpdate, which
    // refreshes the views once.
    void BeginUpdate();
    void EndUpdate();

    // ---- output
    // Tab-delimited text of the data area, one line per row (rows 1 .. data
    // row count, columns 1 .. data column count); with headers, row 0 and
    // column 0 as well.
    QString TabText(bool withHeaders = false) const;
    // Writes TabText into path through the one export routine (ExportFile.h):
    // an existing file nobody asked about, or one open in an editor, is asked
    // about first. false with the reason in error (IsDeclinedWrite after No),
    // the user told why as every export is.
    bool SaveTabFile(const QString& path, bool withHeaders = false, QString* error = nullptr) const;

    // ---- Qt model
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // Text shown for a cell (decimals of number cells applied).
    QString DisplayText(int col, int row) const;

    // Calls f(row, text, format) for every cell of the column from firstRow to
    // lastRow (clipped to the grid) that holds a text, without copying it:
    // for passes over whole grids (fitting columns, reading frequencies).
    template <class F>
    void ForEachText(int col, int firstRow, int lastRow, F&& f) const;

    // Bytes the cells take: texts, format numbers, the distinct formats and
    // the heap strings of long texts (the cells' own accounting, not the
    // allocator's).
    std::size_t StoreBytes() const;

signals:
    // A cell's content was changed by typing or pasting (not by the program).
    void cellChanged(int col, int row);

private:
    // A cell is a text and the number of its format among the distinct
    // formats the grid holds: 12 bytes, where a text and a whole format took 64.
    std::size_t stride() const { return static_cast<std::size_t>(maxCols_) + 1; }
    std::size_t at(int col, int row) const
    {
        return static_cast<std::size_t>(row) * stride() + static_cast<std::size_t>(col);
    }
    bool holds(int col, int row) const { return col >= 0 && row >= 0 && col <= maxCols_ && row <= maxRows_; }
    // The number of a format, added to the distinct formats when new.
    std::uint32_t formatNumber(const CellFormat& format);
    // Drops the distinct formats no cell uses any more, once they are many.
    void dropUnusedFormats();
    void resize(int rows, int cols);
    // Expands -1 to the data range and clips to the grid; false when empty.
    bool normalize(int& col, int& row, int& col2, int& row2) const;
    void refresh();
    // The views told of the block col..col2, row..row2 (as normalize leaves
    // it), and the headers: a grid refits the columns of those rows only, so
    // that a format given to a few rows of a million is not a pass over all.
    void refresh(int col, int row, int col2, int row2);
    // Drops the texts of header columns 1.. of rows beyond `rows`.
    void dropExtraHeadersBeyond(int rows);
    // Moves the texts of header columns 1.. with rows inserted (delta > 0) or deleted at row.
    void shiftExtraHeaders(int row, int delta);
    // Moves cell `from` into cell `to`, or empties `to` with the default format when from is npos.
    void moveCell(std::size_t to, std::size_t from);

    struct FormatHash {
        std::size_t operator()(const CellFormat& f) const;
    };

    int maxRows_ = 0;
    int maxCols_ = 0;
    int colHeaderRows_ = 1;
    int rowHeaderCols_ = 1;
    // (maxRows_ + 1) x (maxCols_ + 1), row-major, header row and column included
    std::vector<CellText> texts_;
    std::vector<std::uint32_t> formatOf_;
    // The numbers kept by SetStoredNumber, beside texts_ (NaN where a cell
    // keeps none: a file cannot store a NaN); empty until the first one, so
    // a grid no file fills spends nothing on them.
    std::vector<double> stored_;
    static const double kNoStoredNumber;
    std::vector<CellFormat> formats_{CellFormat{}}; // the distinct formats; 0 the default
    std::unordered_map<CellFormat, std::uint32_t, FormatHash> formatIndex_{{CellFormat{}, 0}};
    std::size_t formatsKept_ = 1024; // distinct formats tolerated before the unused are dropped
    QHash<qint64, QString> extraHeaders_; // header columns 1.. beyond column 0: key (i << 32) | row
    QColor lockBackColor_ = QColor(0xE0, 0xE0, 0xE0);
    int updating_ = 0;
    std::shared_ptr<const RowBlockWidths> adoptedWidths_; // AdoptedWidths()
};

template <class F>
void SpreadGridModel::ChangeFormat(int col, int row, int col2, int row2, F&& change)
{
    if (!normalize(col, row, col2, row2))
        return;
    // A change is a function of the format alone: each distinct format is
    // changed once, and the cells that shared it share the result.
    std::vector<std::uint32_t> changed(formats_.size(), UINT32_MAX);
    for (int r = row; r <= row2; ++r)
        for (int c = col; c <= col2; ++c) {
            std::uint32_t& number = formatOf_[at(c, r)];
            if (number >= changed.size())
                changed.resize(formats_.size(), UINT32_MAX);
            if (changed[number] == UINT32_MAX) {
                CellFormat f = formats_[number];
                change(f);
                changed[number] = formatNumber(f);
            }
            number = changed[number];
        }
    dropUnusedFormats();
    refresh(col, row, col2, row2);
}

template <class F>
void SpreadGridModel::ForEachText(int col, int firstRow, int lastRow, F&& f) const
{
    if (col < 0 || col > maxCols_)
        return;
    firstRow = std::max(firstRow, 0);
    lastRow = std::min(lastRow, maxRows_);
    for (int r = firstRow; r <= lastRow; ++r) {
        const std::size_t i = at(col, r);
        if (!texts_[i].isEmpty())
            f(r, texts_[i].toString(), formats_[formatOf_[i]]);
    }
}
