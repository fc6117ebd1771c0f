#pragma once
// A report printed with tables of values: the header lines and labelled data
// lines of the report window, then a table (a window's table of results)
// from the left margin, on as many pages as it needs (common/ReportSheet.h);
// or, for a report of several parts, sections each with its heading, lines
// of text, pictures and table.
#include <QImage>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class QPagedPaintDevice;
class ReportWindow;
class SpreadGridModel;

// False when the device could not be started or the document not completed,
// or when the report's files have changed (ReportWindow::confirmSourcesCurrent).
bool PrintReportWithTable(const ReportWindow& report, QPagedPaintDevice& device, const SpreadGridModel& table);

// One part of a report of several: a heading, lines of text, pictures one
// below the other and a table (rows 1 .., as a report grid prints them).
struct ReportSection {
    QString heading;
    QStringList lines;
    std::vector<QImage> pictures;
    std::shared_ptr<const SpreadGridModel> table;
};

// The report's header and data lines, then sections 0 .. count - 1, every
// one but the first from the top of a new page: its heading and lines, its
// pictures the width of the page, made smaller together when they would not
// fit on it, and its table on as many pages as it needs. Each section is made
// when it is printed, so that only one section's pictures are held at a time.
// False when the device could not be started or the document not completed,
// or when the report's files have changed.
bool PrintReportWithSections(const ReportWindow& report, QPagedPaintDevice& device, int count,
                             const std::function<ReportSection(int)>& section);
