#pragma once
// The results grid of the component-separation windows (Bhattacharya's
// method and NORMSEP): one row per normal component ("group") of a sample,
// column 1 the start estimate of its mean (NORMSEP only), 2 the mean, 3 the
// standard deviation, 4 the number of fish, 5 the separation index against
// the row above. Also the window's own copy of the grouped length-frequency
// file it analyses, and the groups stored for a sample date in the
// means-and-s.d. file.
#include "common/GridLayout.h"
#include "datafiles/LengthClasses.h"
#include "datafiles/MSDWriter.h"
#include "datafiles/SharedData.h"
#include "numerics/DataUnit.h"

#include <QString>

#include <optional>
#include <vector>

class SpreadGrid;
class SpreadGridModel;

// Grid columns.
inline constexpr int kApproxMeanCol = 1;
inline constexpr int kMeanCol = 2;
inline constexpr int kSDCol = 3;
inline constexpr int kPopulationCol = 4;
inline constexpr int kSICol = 5;

// Five data columns, ten rows; column 1 shown only with showApproxMean. The
// lengths (columns 1 to 3) are shown with the decimals of the file's
// LengthScale: those of a file of whole units (2, 2, 3), 5, 5, 6 for a file
// in metres. NORMSEP's grid (with the start means) shows its fitted s.d.s
// with a decimal more than the means; Bhattacharya's (without them) shows
// each s.d. with the means' decimals, with which it keeps and saves both
// (2, 2, 2; 5, 5, 5 in metres). A window that has read no file yet shows
// whole units.
ResultGridSpec BuildResultGridSpec(bool showApproxMean, const LengthScale& scale);
// Widths, captions, alignment, colours and cell types over the grid's current
// rows (which may exceed the layout's ten).
void FormatResultGrid(SpreadGrid& grid, const ResultGridSpec& spec);
// Clears the data, sizes the grid from the layout and formats it.
void ResetResultGrid(SpreadGrid& grid, const ResultGridSpec& spec);

// Every group stored for the date, in the file's record order. Empty when the
// file holds none; nullopt, with the message to show (naming the file and
// why, RefusalOfRead), when the file cannot be read.
std::optional<std::vector<MSDGroup>> ReadStoredGroups(const QString& msdPath, const MSDSampleDate& date,
                                                      QString* error = nullptr);
// Puts the groups into rows 1, 2, ... (the grid grows when they are more than
// its rows) as texts, the mean and s.d. with lengthDecimals (those the
// file's lengths are kept with: LFQFileCopy::lengthDecimals), the number
// with two; the separation indices of the groups as stored (SeparationIndex;
// "n.a." in row 1 and where the two s.d.s sum to 0 or less) into column 5,
// and the means into column 1. False, the grid untouched, when there are none.
bool LoadStoredGroups(SpreadGridModel& grid, const std::vector<MSDGroup>& groups, int lengthDecimals);

// The first of the groups (from 1) whose s.d., kept with the decimals, is not
// above 0 (a group without spread, which can neither be subtracted nor
// saved); 0 when there is none.
int GroupWithoutSpread(const std::vector<MSDGroup>& groups, int lengthDecimals);
// Why such a group is refused: "The standard deviation of group 2 is 0 when
// kept with the 5 decimals of this file's lengths ...", and what to do.
QString NoSpreadMessage(int group, int lengthDecimals, const QString& remedy);

// The groups of the grid. Every row up to the last row holding data, empty
// cells as 0; with positiveMeansOnly the rows whose mean is not above 0 are
// left out.
std::vector<MSDGroup> ReadGroupsFromGrid(const SpreadGridModel& grid, bool positiveMeansOnly);

// The window's copy of a grouped length-frequency file, taken when it reads
// the file: it never looks at the shared model again.
struct LFQFileCopy {
    QString path;
    LFQHeader header;
    Array2<double> frequencies; // (sample 1.., class 1..)
    int samples() const { return header.NumSamples; }
    // The sample's date from the header (sample s at index s - 1).
    MSDSampleDate date(int s) const;
    // Sample s trimmed to its first and last non-empty class (NumClasses 0
    // when it holds no fish).
    SampleLF sample(int s) const;
    QString msdPath() const { return MSDPathForLFQ(path); }
    // The rule for the file's lengths (LengthScale of its classes, in the
    // unit it names).
    LengthScale scale() const { return LengthScaleOf(header.ClassInterval, header.LargestML, UnitNamed(header.Unit)); }
    // The decimals a group's mean and s.d. are shown, kept and saved with:
    // two, three for classes of 0.1 cm, five for a file in metres.
    int lengthDecimals() const { return scale().decimals(2); }
};
// The file the grouped reader read last, under the path it was read from.
LFQFileCopy CopyActiveLFQ(const QString& path);
