#pragma once
// The printed page of a report built in a grid: the lines above the table
// (program, title, date, labelled values of the file) as lines of text, then
// the table with its columns as wide as their values, from the left margin,
// in as many bands across and pages down as it needs. No cell lines and no
// row or column headers: the page reads as a document, not a spreadsheet.
#include <QRectF>

#include <functional>

class QPainter;
class SpreadGridModel;

// Renders rows 1 .. DataRowCnt of the grid on pages of the given rectangle
// (device pixels) and returns the number of pages. Rows 1 .. freeRows are the
// lines above the table: a label in column 1, its value after the widest
// label; they do not widen the table's columns. A text that is the last of its
// row runs on over the empty cells to its right (a heading, a remark). The
// first page starts at firstPageTop when that lies inside the page (below what
// was printed before), else at its top; newPage starts each further page.
int RenderReportSheet(const SpreadGridModel& grid, QPainter& painter, const QRectF& page,
                      const std::function<bool()>& newPage, int freeRows = 0, double firstPageTop = -1.0);
