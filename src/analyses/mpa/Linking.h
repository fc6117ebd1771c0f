#pragma once
// Linking of mean lengths: the means of a means-and-s.d. file plotted against
// their sampling dates, the linking of means of successive samples into
// series (one series per cohort), the growth estimate of Gulland and Holt
// (1959) from the links and the relative ages of the linked means.
//
// The plot is drawn in a user scale of 0 .. 100 on both axes, y growing
// downwards. The time axis counts 365 days a year (no 29 February); the
// growth estimate and the ages count calendar days, leap days included.
#include "datafiles/SharedData.h"
#include "numerics/DataUnit.h"

#include <QString>

#include <array>
#include <vector>

struct LinkMean {
    int day = 0, month = 0, year = 0;
    float length = 0;
    float sd = 0;
};

// The means of MSDTable (records 1 .. n), ordered by year, month, day and length.
std::vector<LinkMean> CopyMSDMeans(const Array2<double>& msd, int count);
void SortLinkMeans(std::vector<LinkMean>& means);

// Length axis: the top is the whole number above the largest mean, made even;
// the tick step follows from the top (WholeUnitTickStep). Both count units
// of the axis.
int LinkAxisTop(float largestMean);
int LinkAxisStep(int top);

struct LinkPlot {
    // The axis counts the unit of the means' LengthScale (a means file has no
    // classes: whole units, or thousandths for means in metres below one
    // metre, as millimetres count them: a top of 92 by 10 for means up to
    // 0.0915 m; tenths for means in cm below 1 cm), so that the means span
    // the axis.
    DataUnit unit;
    int top = 2, step = 1;
    int smallestYear = 0, years = 1;
    std::vector<float> x, y;      // position of mean i at index i - 1
    float X(int dayNumber) const; // 12 + d * 86 / (365 * years)
    float Y(float length) const;  // 85 - (80 / top) * length in axis units
    // Y of a tick's value, counted in axis units.
    float TickY(int value) const { return Y(static_cast<float>(unit.fromUnits(value))); }
};
// The lengths ticked on the axis, in its units: 0, step, ... up to the top,
// and the top itself, where the axis ends, when the steps do not reach it.
// Each is labelled, except a step so close below the top (less than 4 plot
// units) that the two labels would run into each other.
struct LinkTick {
    int value = 0;
    bool labelled = true;
    bool operator==(const LinkTick&) const = default;
};
std::vector<LinkTick> LinkAxisTicks(const LinkPlot& plot);
// The label of a tick: the length it stands for, with the decimals of the
// axis's unit (" 0.1" for 1 in tenths), one blank before a label below 10
// units.
QString LinkTickLabel(const LinkPlot& plot, int value);
// The decimals of a length estimated from the means of a file in the given
// unit (Loo, a growth rate, a mean length): two in whole units, five for
// means in metres below one metre and three for a file of larvae with means
// below 1 cm, whatever its largest mean (LengthScaleOfLengths), as
// millimetres print two.
int LinkLengthDecimals(const std::vector<LinkMean>& means, UnitOfLength unit);
// Days before the month in a year of 365 days; 0 outside 1 .. 12.
int DaysBeforeMonthNoLeap(int month);
// The geometry of the plot of the (sorted) means of a file in the given
// unit; largest is the largest mean. The length axis counts the unit of the
// means' LengthScaleOfLengths.
LinkPlot ComputeLinkPlot(const std::vector<LinkMean>& means, float largest, UnitOfLength unit);
// The first mean (from 1) whose box of +-3 in x and +-1 in y, bounds
// excluded, holds the point; 0 when none does.
int FindMeanAt(const LinkPlot& plot, float x, float y);

// The two tables of links, cells holding numbers as text.
// Link table: day, month, year, length of the start mean; then of the end mean.
using LinkRow = std::array<QString, 8>;
// Series table: relative age, length, weighting factor, day, month, year, series.
using SeriesRow = std::array<QString, 7>;
using LinkTable = std::vector<LinkRow>;
using SeriesTable = std::vector<SeriesRow>;

// A number as the table keeps it: the shortest text that reads back as the
// same single-precision value.
QString LinkCellText(double value);

// Appends mean (from 1) to the series table with the series number.
void AddLinkRow(const std::vector<LinkMean>& means, int index, int series, SeriesTable& table);

// The linking rules of the mouse.
class LinkingSession {
public:
    enum class Click { Nothing, SeriesStarted, Linked, Refused };

    void reset(std::vector<LinkMean> sortedMeans);
    // A click with mean (from 1, 0 = none) under the cursor.
    Click click(int mean);
    // A double click closes the open series (after its click was handled).
    void doubleClick() { linkFrom_ = 0; }

    const std::vector<LinkMean>& means() const { return means_; }
    int linkFrom() const { return linkFrom_; }
    int linkTo() const { return linkTo_; }
    int currentSeries() const { return currentSeries_; }
    const LinkTable& links() const { return links_; }
    SeriesTable& series() { return series_; }
    const SeriesTable& series() const { return series_; }

private:
    std::vector<LinkMean> means_;
    int linkFrom_ = 0, linkTo_ = 0, currentSeries_ = 0;
    bool firstLinkPending_ = false;
    LinkTable links_;
    SeriesTable series_;
};

// True when date a (day, month, year) lies strictly after date b.
bool IsLaterDate(const LinkMean& a, const LinkMean& b);

inline constexpr double kNoGrowthEstimate = -9999.0;

// The growth along one link as the regression below takes it: the calendar
// days between its two dates, the growth rate (length per year of 365 days)
// and the mean of its two lengths; valid is false for a link that does not
// run forward in time.
struct LinkGrowth {
    int days = 0;
    float rate = 0, meanLength = 0;
    bool valid = false;
};
LinkGrowth GrowthOfLink(const LinkRow& link);

// Loo and K from the regression of the growth rate of each link on its mean
// length (Gulland and Holt 1959): rate = a + b L, Loo = -a / b, K = -b. Both
// are kNoGrowthEstimate when the slope is not negative, with fewer than two links,
// or when all links have the same mean length (no regression exists).
struct GrowthFromLinks {
    double Loo = kNoGrowthEstimate, K = kNoGrowthEstimate;
    bool valid() const { return Loo != kNoGrowthEstimate; }
};
GrowthFromLinks ComputeGrowthFromLinks(const LinkTable& links);

// Sorts the series table by series, year, month and day and fills the
// relative ages (column 1) and weighting factors (column 3, all 1). Each
// series takes the growth-curve age -ln(1 - L / Loo) / K of its first mean
// (t0 = 0) and adds the calendar time elapsed since; a series whose first
// mean is not below Loo, or a missing estimate, gives -9999.
void FillRelativeAges(SeriesTable& series, const GrowthFromLinks& growth);

// What the length-at-age file receives: (age, length, weight) of each row that
// has a length and an age; skipped counts the rows without an age.
struct AgeRecord {
    float age = 0, length = 0, weight = 1;
};
std::vector<AgeRecord> AgeRecordsOf(const SeriesTable& series, int* skipped = nullptr);
