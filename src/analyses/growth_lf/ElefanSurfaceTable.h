#pragma once
// The ELEFAN I response-surface report: a table of 35 rows by 22 columns
// holding the report header, the file and parameter lines and the 22 x 22
// surface with its headings, as printed or saved as tab-delimited text.
#include "analyses/growth_lf/ElefanScan.h"

#include <QString>
#include <QStringList>

#include <vector>

inline constexpr int kSurfaceReportRows = 35;
inline constexpr int kSurfaceReportColumns = 22;

struct SurfaceReportInput {
    QString method = QStringLiteral("ELEFAN 1 Method"); // the title line of the report
    // False for a method without seasonal growth or starting point (Shepherd's):
    // the C, WP and starting-point lines are left out.
    bool growthStart = true;
    // Texts of the window's data boxes: file name, species name, other
    // identifier, class size, largest class size, unit of measurement.
    QStringList fileTexts;
    QString cText;  // the C the surface was computed with
    QString wpText; // the WP the surface was computed with
    // The starting point of the scores: the sample and the length (in the
    // file's unit) the growth curves were started from.
    QString startSampleText, startLengthText;
    QString date;   // the report date, as the window shows dates
    // The surface grid's headings and scores: headings as the grid shows
    // them (two decimals, the Loo headings looDecimals), scores as computed.
    const ResponseSurface* surface = nullptr;
    int looDecimals = 0; // LooDecimalsOfActiveFile of the file scored
};

// cells[r - 1][c - 1] is the text of report cell (c, r), c = 1..22, r = 1..35;
// an empty text is an empty cell. Numbers carry the decimals of their cells:
// two for the headings (looDecimals for Loo), three for the scores.
std::vector<QStringList> BuildSurfaceReportCells(const SurfaceReportInput& input);

// The cells as tab-delimited text, as the grid saves its data area: rows and
// columns up to the last holding a text, cells separated by tabs, each line
// ended by a carriage return and a line feed.
QString SurfaceReportText(const std::vector<QStringList>& cells);

// A grid heading value as the surface grid holds it: written with the
// decimals and read back as a number.
float SurfaceHeadingValue(float value, int decimals);
