#pragma once
// A report printed with a table of values in place of its pictures: the
// header lines and labelled data lines of the report window, then the table
// (a window's table of results) from the left margin, on as many pages as it
// needs (common/ReportSheet.h).
class QPagedPaintDevice;
class ReportWindow;
class SpreadGridModel;

// False when the device could not be started or the document not completed.
bool PrintReportWithTable(const ReportWindow& report, QPagedPaintDevice& device, const SpreadGridModel& table);
