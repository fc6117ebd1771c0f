#pragma once
// A report window: the printable page through which every analysis prints.
// Three header lines (the first is the program's title line), labelled data
// lines and one or more pictures (picOut) into which the analysis's graph is
// copied. Analyses name their report window frmOut followed by their own name
// (the object name) and fill it before handing it to the plot output.
//
// A report of results computed from data files carries the files' stamps
// (setSources): once one of them has changed on disk, the report is never
// printed. The plot output refuses it before any printer is asked, and the
// print routines below refuse it all the same, each with the one message
// that names the file and says how to compute the results again.
#include "common/ResultSources.h"
#include "graphics/ReportBasis.h"

#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <vector>

class PictureArea;
class QGridLayout;
class QLabel;
class QPagedPaintDevice;
class QPrinter;
class QVBoxLayout;

class ReportWindow : public QWidget {
    Q_OBJECT
public:
    static const QString kTitleLine; // "Tanvo II: Orv-Tessik Stock Assessment Tools"

    // name: the window's name (frmOut...); pictureCount: the pictures picOut(0 .. n-1).
    explicit ReportWindow(const QString& name, int pictureCount = 1, QWidget* parent = nullptr);

    // Header lines 1 to 3; line 1 starts as the title line.
    void setHeaderLine(int line, const QString& text);
    // Line 3: "Report Generated: " and today's date in the short form of the locale.
    void setGeneratedToday();
    QString headerLine(int line) const;

    // One labelled data line, in the order added.
    void addValue(const QString& label, const QString& value);
    // A row of a table as one data line: the cells spaced apart after the
    // label on the window; printed, the label and the cells stand in columns
    // of equal width across the page, the cells right-aligned, so that the
    // rows of a table line up whatever the widths of their numbers.
    void addRow(const QString& label, const QStringList& cells);
    // A remark as data lines, the first labelled (by default "Note:"), its
    // words wrapped into lines of at most 48 characters so that it stays
    // within the value column.
    void addNote(const QString& text, const QString& label = QStringLiteral("Note:"));
    // What the results rest on: each line as a value, as a note when wrapped,
    // or as a table row when it has cells.
    void addBasis(const ReportBasis& lines);
    void clearValues();
    int valueCount() const { return static_cast<int>(values_.size()); }
    QString valueLabel(int index) const { return values_.at(static_cast<std::size_t>(index)).first; }
    QString valueText(int index) const { return values_.at(static_cast<std::size_t>(index)).second; }
    // The cells of a line added with addRow; empty for any other line.
    QStringList valueCells(int index) const { return cells_.at(static_cast<std::size_t>(index)); }

    int pictureCount() const { return static_cast<int>(pictures_.size()); }
    PictureArea* picOut(int index = 0) const;

    // The files the report's results come from, as the window recorded them.
    void setSources(ResultSources& sources) { origin_ = sources.origin(); }
    void setSources(ResultOrigin origin) { origin_ = std::move(origin); }
    const ResultOrigin& sources() const { return origin_; }
    // True while every file the results come from holds what it held when
    // it was read. Otherwise the window is told (it says so on itself), the
    // user is told that the results are not printed, and false.
    bool confirmSourcesCurrent() const { return origin_.confirm(); }
    // The same without telling anyone.
    bool sourcesCurrent() const { return origin_.isCurrent(); }

    // Prints the report (header lines, data lines, pictures) on the device.
    // False when the device could not be started or the document not
    // completed, or when the results' files have changed (confirmSourcesCurrent).
    bool PrintForm(QPagedPaintDevice& device) const;

    // A window whose printable content is elsewhere (such as a grid of values)
    // sets this; the plot output prints through it where that is asked for.
    using ValuesPrinter = std::function<bool(QPrinter&)>;
    void setValuesPrinter(ValuesPrinter printer) { valuesPrinter_ = std::move(printer); }
    const ValuesPrinter& valuesPrinter() const { return valuesPrinter_; }
    // Prints through the values printer; false when there is none, it
    // fails, or the results' files have changed (confirmSourcesCurrent).
    bool PrintValues(QPrinter& printer) const;

private:
    QLabel* headers_[3] = {nullptr, nullptr, nullptr};
    QGridLayout* valueGrid_ = nullptr;
    std::vector<std::pair<QString, QString>> values_;
    std::vector<QStringList> cells_; // beside values_: the cells of a table row
    std::vector<PictureArea*> pictures_;
    ValuesPrinter valuesPrinter_;
    ResultOrigin origin_;
};
