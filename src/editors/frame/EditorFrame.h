#pragma once
// The window every data-file editor is built on: a "Headers" frame with the
// file's header fields, a data frame with the observation grid grdData and
// the remarks box, and a hidden report grid grdOutput that is printed or
// exported.
//
// The frame does everything that is the same for every file type: header
// boxes built from a table of field specifications, the grid's columns from
// a table of column specifications, the saved flag that every edit clears,
// opening (the whole file is read before anything is shown, so a file that
// cannot be read leaves the window as it was), the all-or-nothing save from
// the type's template, Save As, the report with its print and export, the
// unsaved-changes question on closing, inserting and deleting rows, and the
// Enter, Tab and Advance moves of the grid. An editor adds only what its
// file type has of its own: its tables, its checks before saving, its
// special cells and dialogs.
#include "common/EditorWindow.h"
#include "datafiles/RecordRanges.h"
#include "storage/FileStamp.h"

#include <QColor>
#include <QDate>
#include <QString>
#include <QStringList>

#include <array>
#include <climits>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <vector>

class Database;
class LeaveAfterPress;
class QComboBox;
class QDateEdit;
class QGridLayout;
class QGroupBox;
class QLabel;
class QLineEdit;
class QTextEdit;
class QVBoxLayout;
class SpreadGrid;
class SpreadGridModel;
class Statement;

// One header field of the "Headers" frame: a label and, beside it, a text
// box, a list of fixed items or a date picker.
struct HeaderFieldSpec {
    enum class Kind { Text, List, Date };
    Kind kind = Kind::Text;
    // The label's caption; also the box's tool tip, which names the field in
    // the required-field message.
    QString label{};
    QString objectName{};
    QStringList items{}; // List: the choices, the first chosen in a new window
    // Above 0: the field must not be blank on saving; the message names the
    // fields in rising rank.
    int requiredRank = 0;
    bool besidePrevious = false; // on the row of the field before it
    bool hidden = false;         // kept with the file, never shown or focused
    QDate date{};                // Date: a new window's date
    QDate minimumDate{};
    QDate maximumDate{};
    // Text holding a number: checked when it loses the focus; a number
    // outside [minimum, maximum] is refused with rangeMessage and cleared.
    bool numeric = false;
    float minimum = 0;
    float maximum = 0;
    QString rangeMessage{};
};

// The fields most files share: the required species name, the other
// identifier, and lists of fixed items.
HeaderFieldSpec SpeciesNameField(const QString& objectName, int requiredRank = 1);
HeaderFieldSpec OtherIdField(const QString& objectName);
// Both, named "txt<suffix>0" and "txt<suffix>1".
std::vector<HeaderFieldSpec> SpeciesFields(const QString& suffix);
HeaderFieldSpec ListField(const QString& label, const QString& objectName, const QStringList& items);
// "cm", "mm", "in".
const QStringList& LengthUnits();
// The six types of length measurement; the last one is named as given
// ("Others", or "Others/Unknown" in the files of ages and growth).
QStringList MeasurementTypes(const QString& last);

// One data column of grdData: float cells with these decimals and limits.
struct DataColumnSpec {
    QString title{};
    double width = 7; // characters
    int decimals = 2;
    double minimum = 0;
    double maximum = 0;
    bool rightAligned = true;
    QColor backColor{}; // invalid: the grid's own
    // The widest value the column is to show whole (a date's year, an s.d.
    // with its decimals); the column is made wide enough for it.
    QString widest{};
};

// Rows of a record table pass through 16-bit numbers in the files' other
// programs, so such a window holds at most this many.
inline constexpr int kMaxDataRows = 32767;

// A number field of a record as a grid cell shows it: the text, and the
// number stored (none for Null, shown as an empty cell).
struct StoredCell {
    QString text;
    std::optional<double> value;
};
using StoredRecords = std::vector<std::vector<StoredCell>>;

// How a data column stores a number the user typed: as a 32-bit float where
// the file type's writers have always written its typed values so, as typed
// otherwise. A number read from the file and left untouched is saved as
// stored either way.
enum class TypedPrecision { Single, Double };

// Thrown by an editor's reading when the file holds more records than the
// window holds: the file is sound, only too large for the editor, and the
// user is told so with both numbers.
struct TooLargeForEditor {
    long long records = 0; // in the file
    int limit = 0;         // the most the editor holds
};

enum class SaveAsKind {
    // The stored file is copied to the new name, which becomes the caption;
    // unsaved edits stay pending for the new file.
    Copy,
    // The window is saved whole into the new file, built beside it and put
    // in place in one step (never a copy of the stored file first, which a
    // kill or a refused check would leave there without the edits); the
    // caption changes only when that save succeeded, and the old file stays
    // as it was.
    Save,
};

// What tells one editor's frame from another's.
struct FrameLayout {
    QString typeCode; // "LAA": the template type and the extension Save As gives
    QString windowName; // the window's object name, "frmLAA"
    std::vector<HeaderFieldSpec> fields;
    QString dataCaption = QStringLiteral("Frequencies");
    QString cornerTitle = QStringLiteral("Obs");
    double cornerWidth = 5;
    // Empty: the editor shapes the grid itself.
    std::vector<DataColumnSpec> columns;
    int startRows = 1;
    int maxRows = kMaxDataRows;
    // The remarks in a "Remarks" frame beside the header fields instead of
    // beside the grid (the grid then takes the whole data frame).
    bool remarksInHeader = false;
    // Header boxes in light yellow.
    bool yellowBoxes = false;
    // Deleting rows leaves one row to type into.
    bool keepOneRow = false;
    // Enter that ends the typing of a cell moves on as Enter on the grid does.
    bool enterAfterTyping = false;
    // Enter in this column (0: none) moves to column 1 of the next row, or
    // adds a row at the end.
    int enterColumn = 0;
    // Enter in the other columns moves one row down (a row is added below
    // the last); without it Enter there stays in the cell.
    bool enterMovesDown = false;
    SaveAsKind saveAs = SaveAsKind::Copy;
    // Grid columns of lengths measured without classes (growth increments,
    // lengths at age) and the header list naming their unit (an index of
    // `fields`): the frame shows them with the digits the lengths need
    // (lengthDecimals, never fewer than their column's decimals) and takes
    // every length typed from the finest of those, as they change.
    std::vector<int> lengthColumns{};
    int lengthUnitField = -1;
    // A failed save is told without icon and title.
    bool plainSaveFailure = false;
    QString printJobName;
    int minimumSide = 420; // pixels: 6300 twips
};

// The layout of the editor of a type ("MSD"): window frmMSD, its header
// fields the species name, the other identifier ("txtMSD0", "txtMSD1") and then
// the fields given, and the data columns given.
FrameLayout EditorLayout(const QString& typeCode, const std::vector<HeaderFieldSpec>& moreFields,
                         std::vector<DataColumnSpec> columns = {});

class EditorFrame : public EditorWindow {
    Q_OBJECT
public:
    QString WindowTypeCode() const override { return layout_.typeCode; }

    // ---- the editor-window contract
    bool SaveFileAs(const QString& path) override;
    bool SaveFile() override;
    bool PrintFile(QPrinter& printer) override;
    void Export() override;
    bool OpenFile() override;
    bool HasUnsavedChanges() const override { return !isSaved_; }
    // What the window shows is saved in no file now: unsaved, so that closing
    // it asks first.
    void FileLost(const QString& happened) override;
    bool QueryClose() override;
    // The frame alone keeps what an agreed close leaves behind, so a closing
    // that another window cancelled leaves every editor as it was before it.
    void ForgetCloseAnswer() final;
    void InsertRow() override;
    void DeleteRow() override;
    SpreadGrid* grdData() override { return grdData_; }
    int activeColumn() const override;

    // Fills the hidden report grid; false when there is nothing to report
    // (the editor has told the user where it has something to say).
    bool GenerateOutput();

    bool IsSaved() const { return isSaved_; }
    SpreadGrid* grdOutput() const { return grdOutput_; }
    // The boxes that must not be blank on saving, in the order the message names them.
    const std::vector<QWidget*>& RequiredControls() const { return requiredControls_; }
    // The header boxes in the order of the field specifications.
    const std::vector<QWidget*>& HeaderFields() const { return fields_; }
    const std::vector<QLabel*>& HeaderLabels() const { return labels_; }
    const FrameLayout& Layout() const { return layout_; }

    // ---- controls of the frame
    // "Headers", the data frame and, with the remarks in the header, "Remarks".
    std::array<QGroupBox*, 3> fra{};
    QLabel* Label1 = nullptr; // "Remarks"
    QTextEdit* rtxt = nullptr;

    // Shows a stored list value: the item of that text, or, for a value the
    // list does not offer, the text itself added to this window's list.
    static void ShowListValue(QComboBox* list, const QString& text);
    // The shown text of a stored 32-bit number: the shortest text giving the same float.
    static QString SingleText(double value);
    // The width a line edit needs to show text whole, frame and margins included.
    static int HeaderBoxWidth(const QLineEdit& box, const QString& text);
    // Every header text box is at least this many digits wide.
    static constexpr int kHeaderBoxDigits = 12;

protected:
    EditorFrame(FrameLayout layout, QWidget* parent);

    template <class Box>
    Box* field(std::size_t index) const
    {
        return static_cast<Box*>(fields_[index]);
    }
    SpreadGrid* grdData_ = nullptr;
    SpreadGrid* grdOutput_ = nullptr;
    // The rows of the report above its table, as the report's header wrote them.
    mutable int reportFreeRows_ = 0;
    // The column of the data frame holding the grid; an editor may put its
    // own controls above the grid.
    QVBoxLayout* gridColumn = nullptr;
    QGridLayout* headerLayout() const { return headerLayout_; }

    // Enter in each box but the last moves the focus to the next one.
    void addEnterChain(const std::vector<QWidget*>& chain);
    void setRequiredControls(std::vector<QWidget*> controls) { requiredControls_ = std::move(controls); }

    // ---- the editor's file
    // Reads the whole file and returns what puts it into the window. Throws
    // FileFault (FileFault.h) naming the first fault of a file that does not
    // hold what its type promises, DatabaseError when the engine cannot read
    // it, TooLargeForEditor. Nothing of the window changes here.
    virtual std::function<void()> readFile(Database& db) = 0;
    // Checks and preparations before anything is written to path; false
    // stops the save (the editor has told the user).
    virtual bool prepareSave(const QString& path)
    {
        (void)path;
        return true;
    }
    // Writes the whole file at path from the type's template, all or nothing
    // (TemplateFileSave); false with the reason when it could not. By default
    // writeRecords fills the fresh copy in one transaction.
    virtual bool writeFile(const QString& path, QString* error);
    // The records, inside one transaction; throws DatabaseError.
    virtual void writeRecords(Database& db) { (void)db; }
    // Runs write (a write of the window into a data file) resting on what
    // the window read of its file, or last wrote into it (ReadBasis.h): a
    // file that another program changed since is written only once the user
    // agreed ("The file ... was changed by another program since it was
    // opened here. Replace it with what this window shows?"); No writes
    // nothing, the reason being KeptExistingFileReason(). What the write put
    // in place is what the next one rests on. A window that has not read its
    // file rests on the empty template of its type (File New made the file
    // so). A write inside one already under way runs as part of it.
    bool writeRestingOnRead(const std::function<bool()>& write);
    // A name for Save As that the editor refuses (it has told the user); the
    // name has its type's extension already when it had none.
    virtual bool refuseSaveAsName(const QString& path)
    {
        (void)path;
        return false;
    }

    // ---- report
    // Fills the report grid, already cleared; false when nothing can be reported.
    virtual bool fillReport(SpreadGridModel& out) = 0;
    // The standard part of every report: the three title lines, the file's
    // name in row 4, the header labels and values from row 5, and the remarks
    // in the last row. Rows 1 to the last label print as lines above the table.
    void writeReportHeader(SpreadGridModel& out, const QString& title, const std::vector<QString>& labels,
                           const std::vector<QString>& values) const;
    // "The report cannot be made: the cell in row r, column 'Age' is not a number. ..."
    void reportBadCell(int row, int col) const;
    // A data cell as messages name it: "row r, column 'F-array'", the column
    // by its title as the grid names it (SpreadGrid::ColumnName).
    QString cellPlace(int col, int row) const;
    // "The cell in row r, column 'Age' is not a number. Please correct
    // the input." with the cell made active.
    void refuseNotANumber(int col, int row);
    // The last grid row with any cell filled; 0 when none.
    int lastFilledRow() const;

    // ---- checks before a save
    // How refuseEmptyCells takes a row none of whose cells is filled.
    enum class WhollyEmptyRows {
        Refused, // every row up to the last must be complete
        LeftOut, // an empty row holds no data to lose: it is not saved
    };
    // An empty cell is no 0: a save that would store one, or drop the row
    // with what it holds, is refused. Looks at columns 1 .. cols of rows
    // 1 .. rows and names the first empty cell of each incomplete row ("The
    // cell in row r, column 'Age' is empty. Please correct the input."), at most
    // maxMessages of them, the first one becoming the active cell; the
    // column is named by its title (cellPlace). True when
    // one was found: the save must stop. With savedRow, only the rows it
    // accepts are looked at (the editor does not save the others).
    bool refuseEmptyCells(int rows, int cols, WhollyEmptyRows emptyRows, int maxMessages = INT_MAX,
                          const std::function<bool(int row)>& savedRow = {});
    // The same over the listed columns only (in rising order), for a grid
    // that shows columns it does not save.
    bool refuseEmptyCells(int rows, const std::vector<int>& cols, WhollyEmptyRows emptyRows,
                          int maxMessages = INT_MAX, const std::function<bool(int row)>& savedRow = {});
    // A filled cell whose number typing would have refused (outside its
    // column's limits, as a value read from a file can be): the grid's
    // refusal message, the cell made active. True when refused: the save must stop.
    bool refuseOutOfRange(int col, int row);
    // A number the cell holds (as stored, or as typed in 32-bit numbers)
    // outside the range the readers of the file take (RecordRanges.h), as a
    // value read from a file written elsewhere can be: "The cell in row r,
    // column 'Probability' holds 1e+30, outside the range 0 to 1e+15 that the
    // analyses read. Please correct the input.", the cell made active. True
    // when refused: the save must stop. value is the cell's number as the
    // save has already read it (cellNumber): the cell is not read again.
    bool refuseBeyondReaders(int col, int row, double value, const RecordRange& range);

    // ---- grid
    // Formats of the data cells of rows first .. last (the column specifications by default).
    virtual void formatRows(int first, int last);
    // Moving on from the last cell: by default one row more, its first cell active.
    virtual void advance();
    // A key on the grid while no cell is typed into; true when handled.
    virtual bool gridKey(int key);
    // Enter on the grid (or, with enterAfterTyping, after typing); true when it moved.
    virtual bool gridEnter();
    virtual void cellChanged(int col, int row)
    {
        (void)col;
        (void)row;
    }
    virtual void leaveCell(int col, int row, int newCol, int newRow, bool* cancel)
    {
        (void)col;
        (void)row;
        (void)newCol;
        (void)newRow;
        (void)cancel;
    }
    virtual void rowsInserted(int at, int count)
    {
        (void)at;
        (void)count;
    }
    virtual void rowsDeleted(int first, int last)
    {
        (void)first;
        (void)last;
    }
    // A numeric header box took a number.
    virtual void headerNumberAccepted(int field, float value)
    {
        (void)field;
        (void)value;
    }
    // ---- lengths measured without classes (means, growth increments,
    // lengths at age)
    // The decimals the lengths of grid columns `cols` are shown with, in a
    // file of the unit named: those of a length of the file by its rule
    // (LengthScaleOfLengths: two in whole units, three for centimetres and
    // five for metres where some lengths lie below one unit, as the same
    // lengths in millimetres show two), and never fewer than `least`.
    int lengthDecimals(const std::vector<int>& cols, const QString& unit, int least) const;
    // The decimals of the layout's lengthColumns, as the grid shows them
    // (lengthDecimals in the unit of the lengthUnitField); for the report.
    int lengthColumnDecimals() const;

    // Sets the grid's row count; new rows get the columns' formats.
    void setDataRows(int rows);
    // One row at the end with (col, new row) active; false at the row limit.
    bool appendRow(int col);
    // Writes the value of a cell still being typed into before the grid's rows change.
    void commitOpenCell();
    // Widens a grid column (0: the row headers) to show the text whole.
    void fitColumnTo(int col, const QString& text);
    // The grid's width follows its columns.
    void fitGridWidth();

    // ---- closing: true when the window may close
    // Asks (and saves on Yes) and changes nothing else: the main window asks
    // every editor before any closes, and Cancel in a later one must find
    // this one exactly as it was. What follows an agreed close belongs in closing().
    virtual bool mayClose();
    // Runs once the window's closing is certain, after mayClose agreed.
    virtual void closing() {}
    // True from the moment the window agreed to close (its question answered,
    // perhaps before other editors are asked) until the close is cancelled;
    // then for good once it closes. Work the window does when a box loses the
    // focus waits while this holds: the focus leaves as the window goes.
    bool closeUnderway() const { return closeAnswered_ || closed_; }

    void markUnsaved()
    {
        if (!loading_)
            isSaved_ = false;
    }
    void markSaved() { isSaved_ = true; }
    bool isLoading() const { return loading_; }

    // ---- reading helpers (RequiredFields.h): a field the file lacks throws
    // DatabaseError, a value the field cannot hold FileFault naming the
    // record (or the header) and the field.
    // The header record: the first row of the table; FileFault when it has none.
    static Statement requireHeader(Database& db, const QString& table);
    // The texts of the header's fields; Null is refused.
    static QStringList requireTexts(const Statement& row, const std::vector<const char*>& fields);
    // The stored numbers of the fields, record by record in stored order,
    // with their cell texts (SingleText; Null gives an empty cell); FileFault
    // on a value that is no number or beyond the 32-bit range,
    // TooLargeForEditor beyond maxRows records.
    StoredRecords readCellTexts(Statement& st, const std::vector<const char*>& fields) const;
    // Puts the records into grid rows 1 .., each number kept as stored
    // (SpreadGridModel::SetStoredNumber); none leaves the grid's rows.
    void showCellTexts(const StoredRecords& records);
    // The number a data cell saves: the stored number while the cell shows it
    // untouched, otherwise its text read in the column's precision (an empty
    // text is 0). ok, when given, is false for a text that is no number.
    double cellNumber(int col, int row, TypedPrecision precision, bool* ok = nullptr) const;
    // The text a report shows for a data cell: the cell's own text, which the
    // report's number cells format as the grid formats it, from the number the
    // text says (9.995 with two decimals is 10.00 in both), never from a
    // 32-bit copy of it (9.9949999, printed 9.99). Empty for an empty cell;
    // ok false for a text that is no 32-bit number.
    QString reportText(int col, int row, bool* ok) const;
    // The reportText of grid columns 1 .. cols, rows 1 .. rows, for a report:
    // an empty cell gives an empty text; false, after its message, for a cell
    // that is no number.
    bool reportCells(int rows, int cols, std::vector<std::vector<QString>>& texts) const;
    // A stored record field that is Null, shown as an empty cell (grid row
    // and column): the open tells the user, once, after the file is shown.
    void noteEmptyCell(int row, int col) const;
    // Throws TooLargeForEditor for a query stepped past the window's
    // maxRows records, `read` of them taken: counts the rest without keeping them.
    [[noreturn]] void refuseTooLarge(Statement& st, std::size_t read) const;
    // A field of the header record.
    static QString requireText(const Statement& row, const char* field);
    static double requireNumber(const Statement& row, const char* field);
    static int requireColumn(const Statement& st, const char* field);

    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    // A box whose leaving checks, stores or computes: for its FocusOut
    // event, check runs when the cursor left the box (not when a menu, the
    // menu bar or another window took the keyboard, nor as the window
    // closes): at once, or, when a mouse press took the focus, once that
    // press is done (LeaveAfterPress: a refusal then holds the click back).
    // check returns false when it refused the box.
    void checkWhenLeft(QWidget& box, const QEvent& event, std::function<bool()> check);

    // What every save that could not write the file at file says, and, where
    // a file is at that name, that it was left as it was: a refusal that
    // names the file and the cause ("The file F cannot be saved: ...") in
    // its one sentence, that clause joined to it; any other reason under
    // "File Save Error. File not saved!", that clause after it.
    void showSaveFailure(const QString& file, const QString& error) const;

private:
    void buildHeader();
    // Widens the header text boxes to show what they hold (HeaderBoxWidth).
    void fitHeaderBoxes();
    void buildData();
    void shapeGrid();
    // Shows the layout's lengthColumns with lengthColumnDecimals, and takes
    // every length typed from the finest those decimals write (0.00001 with
    // five) to the column's maximum. What a cell shows with fewer digits than
    // it holds is still saved as it holds (cellNumber).
    void showLengthColumns();
    // The whole save to a path; false when it stopped or failed (the user has been told).
    bool saveTo(const QString& path);
    // A numeric header box left: a number outside its field's range is
    // refused with the field's message and cleared (false).
    bool checkHeaderNumber(std::size_t field);
    // Asks whether the file, changed by another program, is to be written
    // over all the same (verb: what the write does to it); true on Yes.
    bool mayWriteOverChange(const QString& verb) const;

    FrameLayout layout_;
    LeaveAfterPress* leaveAfterPress_;
    QGridLayout* headerLayout_ = nullptr;
    std::vector<QWidget*> fields_;
    std::vector<QLabel*> labels_;
    std::vector<QWidget*> requiredControls_;
    std::map<QWidget*, QWidget*> enterNext_;
    bool isSaved_ = true;
    bool loading_ = false;
    // The Null record fields met by the reading of the current open.
    struct EmptyCells {
        int count = 0;
        int row = 0, col = 0; // the first
    };
    mutable EmptyCells emptyCells_;
    // What the window's content rests on: the file as the window last read
    // it or wrote it (its bytes, and its content as the engine reads it);
    // of no file before the window read or wrote one.
    FileStamp read_;
    bool writingOnRead_ = false;
    // QueryClose agreed: the closing that follows asks nothing more.
    bool closeAnswered_ = false;
    // The window's closing was accepted.
    bool closed_ = false;
};
