/*
 * Shows a report as header lines, labelled values and pictures, and prints the same content onto a
 * paged device. The add methods keep the values and their cells in parallel lists beside the
 * on-screen grid, and printing reads those lists rather than the widgets. The print routines first
 * have the report's sources confirmed, then open the page, print the head and continue from the
 * height it returns. Positions are in twips from the page's top left, with y handed from one step
 * to the next.
 */
#include "graphics/ReportWindow.h"

#include "common/ReportSheet.h"
#include "common/SpreadGridModel.h"
#include "core/ReportStamp.h"
#include "graphics/GraphDrawing.h"
#include "graphics/PictureArea.h"
#include "graphics/PrinterSurface.h"
#include "graphics/ReportWithTable.h"

#include <QDate>
#include <QGridLayout>
#include <QLabel>
#include <QLocale>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QRegularExpression>
#include <QVBoxLayout>

#include <algorithm>

const QString ReportWindow::kTitleLine = ReportTitleLine();

ReportWindow::ReportWindow(const QString& name, int pictureCount, QWidget* parent) : QWidget(parent)
{
    setObjectName(name);
    setWindowTitle(name);
    auto* layout = new QVBoxLayout(this);
    for (auto& header : headers_) {
        header = new QLabel(this);
        layout->addWidget(header);
    }
    QFont bold = headers_[0]->font();
    bold.setBold(true);
    headers_[0]->setFont(bold);
    headers_[0]->setText(kTitleLine);
    // Every report is dated; a window may word its own line 3.
    headers_[2]->setText(ReportGeneratedLine());
    valueGrid_ = new QGridLayout;
    layout->addLayout(valueGrid_);
    // At least one picture area is made, even for a count of zero or less; the number in its name
    // is the index picOut takes.
    for (int i = 0; i < std::max(1, pictureCount); ++i) {
        auto* picture = new PictureArea(this);
        picture->setObjectName(QStringLiteral("picOut%1").arg(i));
        layout->addWidget(picture);
        pictures_.push_back(picture);
    }
    layout->addStretch();
}

// Lines count from 1; a number outside 1 to 3 is ignored.
void ReportWindow::setHeaderLine(int line, const QString& text)
{
    if (line >= 1 && line <= 3)
        headers_[line - 1]->setText(text);
}

void ReportWindow::setGeneratedToday()
{
    setHeaderLine(3, ReportGeneratedLine());
}

QString ReportWindow::headerLine(int line) const
{
    return line >= 1 && line <= 3 ? headers_[line - 1]->text() : QString();
}

void ReportWindow::addValue(const QString& label, const QString& value)
{
    // The row number is the count before the new entry, which keeps values_, cells_ and the grid
    // rows in step.
    const int row = static_cast<int>(values_.size());
    values_.emplace_back(label, value);
    cells_.emplace_back();
    valueGrid_->addWidget(new QLabel(label, this), row, 0);
    valueGrid_->addWidget(new QLabel(value, this), row, 1);
}

void ReportWindow::addRow(const QString& label, const QStringList& cells)
{
    addValue(label, cells.join(QStringLiteral("    ")));
    // The joined text above serves the window; the cells kept here make PrintReportHead print the
    // row in columns.
    cells_.back() = cells;
}

// Fills lines word by word up to 48 characters: a line of 40 takes a word of 7 (40 + 1 + 7 = 48),
// but a word of 8 starts the next line. The label stands on the first line alone, and a blank text
// adds no row, so its label is dropped too.
void ReportWindow::addNote(const QString& text, const QString& label)
{
    constexpr int kWidth = 48;
    QStringList lines;
    QString line;
    for (const QString& word : text.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts)) {
        if (!line.isEmpty() && line.size() + 1 + word.size() > kWidth) { // a longer word stands alone
            lines << line;
            line.clear();
        }
        line += (line.isEmpty() ? QString() : QStringLiteral(" ")) + word;
    }
    if (!line.isEmpty())
        lines << line;
    for (int i = 0; i < lines.size(); ++i)
        addValue(i == 0 ? label : QString(), lines.at(i));
}

void ReportWindow::addBasis(const ReportBasis& lines)
{
    for (const ReportBasisLine& line : lines) {
        // Cells win over the wrapped flag when a line has both.
        if (!line.cells.isEmpty())
            addRow(line.label, line.cells);
        else if (line.wrapped)
            addNote(line.text, line.label);
        else
            addValue(line.label, line.text);
    }
}

void ReportWindow::clearValues()
{
    values_.clear();
    cells_.clear();
    // takeAt hands the item over to the caller, and a layout item does not own its widget, so both
    // are deleted. With the lists empty as well, the next value starts again at row 0.
    while (QLayoutItem* item = valueGrid_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
}

PictureArea* ReportWindow::picOut(int index) const
{
    if (index < 0 || index >= pictureCount())
        return nullptr;
    return pictures_[static_cast<std::size_t>(index)];
}

namespace {
// The half-inch margin of a report page, in twips.
constexpr float kMargin = 720.0f;

// Prints one line of text with its top at (x, y) twips; returns the height
// where the next line begins.
float PrintTextLine(PrinterSurface& page, const QString& text, float x, float y, std::int16_t points, bool bold)
{
    GraphFont font = MakeRotatedTextFont(0, points);
    if (bold)
        font.Weight = 700;
    page.setGraphFont(font);
    page.currentX = x;
    page.currentY = y;
    page.printText(text);
    return page.currentY;
}

// Prints the header lines and the labelled data lines of a report from the
// top of the page; returns the height (twips) where what follows begins.
float PrintReportHead(const ReportWindow& report, PrinterSurface& page)
{
    const float left = kMargin;
    const float right = page.scaleWidth() - kMargin;
    const float bottom = page.scaleHeight() - kMargin;
    float y = kMargin;
    // Takes y by reference, so it prints at the current height but does not advance it; the
    // callers do that from page.currentY.
    auto printLine = [&](const QString& text, float x, std::int16_t points, bool bold) {
        PrintTextLine(page, text, x, y, points, bold);
    };
    for (int line = 1; line <= 3; ++line) {
        printLine(report.headerLine(line), left, line == 1 ? 12 : 10, line == 1);
        y = page.currentY;
    }
    y += 240.0f;
    // On a page 12240 twips wide the margins leave 10800, which puts the values at 720 + 4860 =
    // 5580.
    const float valueColumn = left + (right - left) * 0.45f;
    for (int i = 0; i < report.valueCount(); ++i) {
        // A long list of values (a table of results) goes on over the pages.
        if (y > bottom - 300.0f && y > kMargin + 1.0f) {
            // The test against the top margin stops a very short page from being turned again
            // before anything is printed on it.
            page.newPage();
            y = kMargin;
        }
        printLine(report.valueLabel(i), left, 10, false);
        const QStringList cells = report.valueCells(i);
        if (cells.isEmpty()) {
            printLine(report.valueText(i), valueColumn, 10, false);
        } else {
            // Columns of equal width across the page: the label's, then one
            // per cell with the cell at its right edge.
            const float width = (right - left) / static_cast<float>(cells.size() + 1);
            // Kept before the cells are drawn and put back afterwards, so the label's line alone
            // sets the row height.
            const float next = page.currentY;
            // With three cells on 10800 twips a column is 2700 wide: the first cell ends at 720 +
            // 5400 - 120 = 6000 and the last at 11400, just inside the right margin at 11520.
            for (int c = 0; c < cells.size(); ++c)
                page.printTextAligned(cells[c], left + width * static_cast<float>(c + 2) - 120.0f, y,
                                      Qt::AlignRight | Qt::AlignTop);
            page.currentY = next;
        }
        y = page.currentY;
    }
    return y + 240.0f;
}

// The table from height y (twips), between the margins, on as many pages as it needs.
void PrintTable(PrinterSurface& page, const SpreadGridModel& table, float y)
{
    // The font and pen are set on the painter directly, so its state is saved here and restored at
    // the end to keep them from later drawing.
    QPainter& painter = page.painter();
    painter.save();
    QFont font = painter.font();
    font.setPointSizeF(9.0);
    font.setBold(false);
    font.setItalic(false);
    painter.setFont(font);
    painter.setPen(Qt::black);
    // The sheet is drawn in device units, so the margins and the starting height are converted
    // from twips.
    const QRectF area(page.toDevice(kMargin, kMargin),
                      page.toDevice(page.scaleWidth() - kMargin, page.scaleHeight() - kMargin));
    RenderReportSheet(table, painter, area, [&page] { return page.newPage(); }, 0, page.toDevice(kMargin, y).y());
    painter.restore();
}
} // namespace

bool PrintReportWithTable(const ReportWindow& report, QPagedPaintDevice& device, const SpreadGridModel& table)
{
    // Asked before the surface exists, because constructing it already starts the document on the
    // device.
    if (!report.confirmSourcesCurrent())
        return false;
    PrinterSurface page(device);
    if (!page.isActive())
        return false;
    // The head is printed first, as the argument, and its result is where the table begins.
    PrintTable(page, table, PrintReportHead(report, page));
    return page.finish();
}

bool PrintReportWithSections(const ReportWindow& report, QPagedPaintDevice& device, int count,
                             const std::function<ReportSection(int)>& makeSection)
{
    if (!report.confirmSourcesCurrent())
        return false;
    PrinterSurface page(device);
    if (!page.isActive())
        return false;
    const float left = kMargin;
    const float width = page.scaleWidth() - 2 * kMargin;
    const float bottom = page.scaleHeight() - kMargin;
    const float gap = 240.0f;
    float y = PrintReportHead(report, page);
    for (int i = 0; i < count; ++i) {
        // Each section is made when its turn comes and released after printing, so the pictures of
        // all sections need not be in memory together.
        const ReportSection section = makeSection(i);
        if (i > 0) {
            // On an early return the surface's destructor still ends the document.
            if (!page.newPage())
                return false;
            y = kMargin;
        }
        if (!section.heading.isEmpty())
            y = PrintTextLine(page, section.heading, left, y, 11, true) + gap / 2;
        for (const QString& line : section.lines)
            y = PrintTextLine(page, line, left, y, 10, false);
        if (!section.lines.isEmpty())
            y += gap / 2;
        // The pictures at the page's width, all made smaller alike when they
        // do not fit below; a page begun with little room left starts afresh.
        float height = 0;
        // Empty pictures are skipped here and in the drawing loop alike, which also avoids
        // dividing by a zero width.
        for (const QImage& image : section.pictures)
            if (!image.isNull() && image.width() > 0)
                height += width * float(image.height()) / float(image.width()) + gap;
        if (height > 0) {
            // Pictures stay on the page if half their size fits. With 8000 twips left, 12000
            // shrink to two thirds, but 18000 would need less than half and go to a new page.
            if (height / 2 > bottom - y && y > kMargin + 1.0f) {
                if (!page.newPage())
                    return false;
                y = kMargin;
            }
            // The gaps shrink by the same factor, so the pictures together end at the bottom
            // margin at the latest.
            const float shrink = std::min(1.0f, (bottom - y) / height);
            for (const QImage& image : section.pictures) {
                if (image.isNull() || image.width() == 0)
                    continue;
                const float w = width * shrink;
                const float h = w * float(image.height()) / float(image.width());
                page.paintPicture(image, left, y, w, h);
                y += h + gap * shrink;
            }
        }
        if (section.table) {
            // A table begins on a page of its own when not two lines fit below.
            if (bottom - y < 600.0f) {
                if (!page.newPage())
                    return false;
                y = kMargin;
            }
            // The height where the table ends is not needed, since the next section begins on a
            // new page.
            PrintTable(page, *section.table, y);
        }
    }
    return page.finish();
}

bool ReportWindow::PrintValues(QPrinter& printer) const
{
    // Without a values printer this returns false before the sources are checked.
    return valuesPrinter_ && confirmSourcesCurrent() && valuesPrinter_(printer);
}

bool ReportWindow::PrintForm(QPagedPaintDevice& device) const
{
    if (!confirmSourcesCurrent())
        return false;
    PrinterSurface page(device);
    if (!page.isActive())
        return false;
    const float margin = kMargin;
    const float left = margin;
    const float right = page.scaleWidth() - margin;
    const float bottom = page.scaleHeight() - margin;
    float y = PrintReportHead(*this, page);

    for (const PictureArea* picture : pictures_) {
        const QImage& image = picture->image();
        if (image.isNull() || image.width() == 0)
            continue;
        float width = right - left;
        float height = width * static_cast<float>(image.height()) / static_cast<float>(image.width());
        // A picture that does not fit moves to a new page when less than a third of the page is
        // left, and is shrunk otherwise. With 14400 twips between the margins the limit is 4800: a
        // picture 8100 high moves if 4000 are left, but shrinks to 6000 if 6000 are left.
        if (height > bottom - y && y > margin + 1.0f && bottom - y < (bottom - margin) / 3.0f) {
            page.newPage();
            y = margin;
        }
        if (height > bottom - y) {
            // Width and height take the same factor to keep the picture's proportions.
            const float shrink = (bottom - y) / height;
            height *= shrink;
            width *= shrink;
        }
        page.paintPicture(image, left, y, width, height);
        // The gap can carry y past the bottom margin; the room left is then negative, and the next
        // picture starts a new page.
        y += height + 240.0f;
    }
    return page.finish();
}
