/*
 * Joins the group means of successive samples into series and derives growth and ages from them.
 * CopyMSDMeans delivers the sorted means, ComputeLinkPlot their places on the plot, FindMeanAt the
 * number of a clicked mean, and LinkingSession::click turns such numbers into links and series
 * rows. ComputeGrowthFromLinks then estimates Loo and K, FillRelativeAges writes ages into the
 * series, and AgeRecordsOf hands on the rows that got one. A mean's number counts from 1 in the
 * sorted order, so plot and session must be given the same vector.
 */
#include "analyses/mpa/Linking.h"

#include "common/NumericInput.h"
#include "common/SignificantDigits.h"
#include "numerics/DataUnit.h"
#include "numerics/Regression.h"
#include "numerics/StockFormulas.h"

#include <QDate>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <tuple>

namespace {
constexpr int kDaysBefore[12] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};

QDate CalendarDate(int day, int month, int year)
{
    return QDate(year, month, day);
}

int CellInt(const QString& text)
{
    return ConvertTextToInteger(text);
}
} // namespace

std::vector<LinkMean> CopyMSDMeans(const Array2<double>& msd, int count)
{
    std::vector<LinkMean> means;
    for (int i = 1; i <= count; ++i) {
        LinkMean m;
        m.day = static_cast<int>(msd(1, i));
        m.month = static_cast<int>(msd(2, i));
        m.year = static_cast<int>(msd(3, i));
        m.length = static_cast<float>(msd(4, i));
        m.sd = static_cast<float>(msd(5, i));
        means.push_back(m);
    }
    SortLinkMeans(means);
    return means;
}

void SortLinkMeans(std::vector<LinkMean>& means)
{
    // Within a date the shorter mean comes first; means equal in all four keys keep their order.
    std::stable_sort(means.begin(), means.end(), [](const LinkMean& a, const LinkMean& b) {
        return std::tie(a.year, a.month, a.day, a.length) < std::tie(b.year, b.month, b.day, b.length);
    });
}

int LinkAxisTop(float largestMean)
{
    // An even whole number above the mean, never equal to it: 23.4 gives 24, while 24.0 gives 25
    // and then 26.
    int top = static_cast<int>(std::floor(largestMean)) + 1;
    if (top % 2 != 0)
        ++top;
    return top;
}

int LinkAxisStep(int top)
{
    return WholeUnitTickStep(top);
}

std::vector<LinkTick> LinkAxisTicks(const LinkPlot& plot)
{
    std::vector<LinkTick> ticks;
    // A step of 0 would never reach the top, hence at least 1.
    for (int v = 0; v <= plot.top; v += std::max(1, plot.step))
        ticks.push_back({v, true});
    // The top gets a tick even when it is no multiple of the step. Positions fall as values rise,
    // so the difference is the room between the last two ticks; below 4 the lower one loses its
    // label.
    if (ticks.back().value != plot.top) {
        if (plot.TickY(ticks.back().value) - plot.TickY(plot.top) < 4)
            ticks.back().labelled = false;
        ticks.push_back({plot.top, true});
    }
    return ticks;
}

int DaysBeforeMonthNoLeap(int month)
{
    return month >= 1 && month <= 12 ? kDaysBefore[month - 1] : 0;
}

float LinkPlot::X(int dayNumber) const
{
    // Runs from 12 to 98: in a plot of two years, day 365 lies at 12 + 365 x 86 / 730 = 55.
    return static_cast<float>(12.0 + dayNumber * 86.0 / (365.0 * years));
}

float LinkPlot::Y(float length) const
{
    // Length 0 lies at 85 and the top of the axis at 5; with a top of 24, a length of 12 units
    // lies at 45.
    return static_cast<float>(85.0 - (80.0 / top) * unit.toUnits(length));
}

QString LinkTickLabel(const LinkPlot& plot, int value)
{
    return (value < 10 ? QStringLiteral(" ") : QString()) + WholeUnitText(value, plot.unit);
}

namespace {
// The rule for the means' lengths, the largest given or, beyond it, theirs.
LengthScale LinkScale(const std::vector<LinkMean>& means, float largest, UnitOfLength unit)
{
    float smallest = 0;
    for (const LinkMean& m : means) {
        if (m.length > 0 && (smallest == 0 || m.length < smallest))
            smallest = m.length;
        largest = std::max(largest, m.length);
    }
    return LengthScaleOfLengths(smallest, largest, unit);
}
} // namespace

int LinkLengthDecimals(const std::vector<LinkMean>& means, UnitOfLength unit)
{
    return LinkScale(means, 0, unit).decimals(2);
}

LinkPlot ComputeLinkPlot(const std::vector<LinkMean>& means, float largest, UnitOfLength unit)
{
    LinkPlot plot;
    int smallest = 9999, biggest = 0;
    for (const LinkMean& m : means) {
        smallest = std::min(smallest, m.year);
        biggest = std::max(biggest, m.year);
    }
    // Without means the start values would give a negative count of years; this leaves years at 1.
    if (means.empty())
        smallest = biggest = 0;
    plot.smallestYear = smallest;
    plot.years = biggest - smallest + 1;
    plot.unit = LinkScale(means, largest, unit).unit;
    plot.top = LinkAxisTop(static_cast<float>(plot.unit.toUnits(largest)));
    plot.step = LinkAxisStep(plot.top);
    for (const LinkMean& m : means) {
        // 15 March of the second year is day 365 + 59 + 15 = 439. A year has 365 days here, so 29
        // February and 1 March share day 60. X() and Y() read years, unit and top, which must
        // therefore be set before this loop.
        const int d = (m.year - smallest) * 365 + DaysBeforeMonthNoLeap(m.month) + m.day;
        plot.x.push_back(plot.X(d));
        plot.y.push_back(plot.Y(m.length));
    }
    return plot;
}

int FindMeanAt(const LinkPlot& plot, float x, float y)
{
    // Where the boxes of two means overlap, the one earlier in the sorted order is taken; a
    // pointer exactly on an edge misses.
    for (std::size_t i = 0; i < plot.x.size(); ++i)
        if (plot.x[i] - 3 < x && x < plot.x[i] + 3 && plot.y[i] - 1 < y && y < plot.y[i] + 1)
            return static_cast<int>(i) + 1;
    return 0;
}

QString LinkCellText(double value)
{
    char buffer[32];
    // Gives the shortest text that reads back as the same float: 10.1, not 10.1000004. It ignores
    // the locale and writes no terminating null, hence the length passed below.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, static_cast<float>(value));
    return QString::fromLatin1(buffer, static_cast<int>(result.ptr - buffer));
}

void AddLinkRow(const std::vector<LinkMean>& means, int index, int series, SeriesTable& table)
{
    const LinkMean& m = means.at(static_cast<std::size_t>(index - 1));
    // Columns 0 and 2 stay empty until FillRelativeAges() sets them.
    SeriesRow row;
    row[1] = LinkCellText(m.length);
    row[3] = QString::number(m.day);
    row[4] = QString::number(m.month);
    row[5] = QString::number(m.year);
    row[6] = QString::number(series);
    table.push_back(row);
}

bool IsLaterDate(const LinkMean& a, const LinkMean& b)
{
    // Length is left out, so two groups of the same date cannot be linked.
    return std::tie(a.year, a.month, a.day) > std::tie(b.year, b.month, b.day);
}

void LinkingSession::reset(std::vector<LinkMean> sortedMeans)
{
    means_ = std::move(sortedMeans);
    linkFrom_ = linkTo_ = currentSeries_ = 0;
    firstLinkPending_ = false;
    links_.clear();
    series_.clear();
}

LinkingSession::Click LinkingSession::click(int mean)
{
    if (mean < 1 || mean > static_cast<int>(means_.size()))
        return Click::Nothing;
    // The first click only marks the start. Its row is written with the first link, so a series of
    // one mean leaves none.
    if (linkFrom_ == 0) {
        firstLinkPending_ = true;
        linkFrom_ = mean;
        ++currentSeries_;
        return Click::SeriesStarted;
    }
    const LinkMean& from = means_[static_cast<std::size_t>(linkFrom_ - 1)];
    const LinkMean& to = means_[static_cast<std::size_t>(mean - 1)];
    // linkFrom_ stays as it is, so the user can go on from the same mean.
    if (!IsLaterDate(to, from))
        return Click::Refused;
    linkTo_ = mean;
    if (firstLinkPending_) {
        AddLinkRow(means_, linkFrom_, currentSeries_, series_);
        firstLinkPending_ = false;
    }
    AddLinkRow(means_, linkTo_, currentSeries_, series_);
    links_.push_back({QString::number(from.day), QString::number(from.month), QString::number(from.year),
                      LinkCellText(from.length), QString::number(to.day), QString::number(to.month),
                      QString::number(to.year), LinkCellText(to.length)});
    // The end is the next start: clicks on means 2, 5 and 9 give the links 2-5 and 5-9 and three
    // series rows.
    linkFrom_ = linkTo_;
    return Click::Linked;
}

LinkGrowth GrowthOfLink(const LinkRow& link)
{
    LinkGrowth g;
    const float L1 = ConvertTextToSingle(link[3]);
    const float L2 = ConvertTextToSingle(link[7]);
    const QDate d1 = CalendarDate(CellInt(link[0]), CellInt(link[1]), CellInt(link[2]));
    const QDate d2 = CalendarDate(CellInt(link[4]), CellInt(link[5]), CellInt(link[6]));
    if (!d1.isValid() || !d2.isValid() || d2 <= d1)
        return g; // a link must run forward in time
    // Calendar days, leap days included. Growth from 10 to 16 in 73 days gives dt = 0.2, a rate of
    // 30 a year and a mean length of 13.
    g.days = static_cast<int>(d1.daysTo(d2));
    const double dt = static_cast<double>(g.days) / 365.0;
    g.rate = static_cast<float>((L2 - L1) / dt);
    g.meanLength = (L1 + L2) / 2.0f;
    g.valid = true;
    return g;
}

GrowthFromLinks ComputeGrowthFromLinks(const LinkTable& links)
{
    GrowthFromLinks out;
    const int n = static_cast<int>(links.size());
    if (n < 2)
        return out;
    SingleArray x(1, n, 0.0f), y(1, n, 0.0f);
    bool spread = false;
    for (int i = 1; i <= n; ++i) {
        const LinkGrowth g = GrowthOfLink(links[static_cast<std::size_t>(i - 1)]);
        // One link without valid growth voids the whole estimate.
        if (!g.valid)
            return out;
        y(i) = g.rate;
        x(i) = g.meanLength;
        if (x(i) != x(1))
            spread = true;
    }
    // A slope cannot be fitted when the mean lengths are all equal.
    if (!spread)
        return out;
    SingleArray stats(1, 17, 0.0f);
    FitLinearRegression(x, y, 1, n, stats);
    const double a = stats(2), b = stats(3);
    // The rate a + b x length falls to 0 at length -a / b: a = 60 and b = -1.2 give Loo 50 and K
    // 1.2. A line that does not fall sets neither.
    if (b < 0) {
        out.Loo = -a / b;
        out.K = -b;
    }
    return out;
}

void FillRelativeAges(SeriesTable& series, const GrowthFromLinks& growth)
{
    // Sorted by series, year, month and day as numbers; each key is read once.
    using Key = std::tuple<float, float, float, float>;
    std::vector<std::pair<Key, std::size_t>> order;
    order.reserve(series.size());
    for (std::size_t i = 0; i < series.size(); ++i) {
        const SeriesRow& r = series[i];
        order.push_back({{ConvertTextToSingle(r[6]), ConvertTextToSingle(r[5]), ConvertTextToSingle(r[4]),
                          ConvertTextToSingle(r[3])},
                         i});
    }
    std::stable_sort(order.begin(), order.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    SeriesTable sorted;
    sorted.reserve(series.size());
    for (const auto& o : order)
        sorted.push_back(std::move(series[o.second]));
    series = std::move(sorted);
    const QString noAge = QStringLiteral("-9999");
    if (!growth.valid()) {
        for (SeriesRow& r : series) {
            r[0] = noAge;
            r[2] = QStringLiteral("1");
        }
        return;
    }
    const float Loo = static_cast<float>(growth.Loo), K = static_cast<float>(growth.K);
    bool validStart = false;
    float age0 = 0;
    QDate date0;
    for (std::size_t i = 0; i < series.size(); ++i) {
        SeriesRow& r = series[i];
        const QDate date = CalendarDate(CellInt(r[3]), CellInt(r[4]), CellInt(r[5]));
        // Sorting has put the rows of a series together, earliest first, so a change of its number
        // marks the start.
        if (i == 0 || series[i - 1][6] != r[6]) {
            const float L = ConvertTextToSingle(r[1]);
            // At Loo or beyond the growth rate is no longer positive and the length has no age;
            // the whole series then goes without.
            validStart = L < Loo && date.isValid();
            if (validStart) {
                age0 = ComputeRelativeAge(L, Loo, K);
                date0 = date;
                r[0] = LinkCellText(age0);
            } else {
                r[0] = noAge;
            }
        } else if (validStart && date.isValid()) {
            // Later ages come from the time passed, not from the length, so a later mean beyond
            // Loo still gets one: a start age of 0.5 gives 0.7 after 73 days.
            const float elapsed = static_cast<float>(static_cast<double>(date0.daysTo(date)) / 365.0);
            r[0] = LinkCellText(age0 + elapsed);
        } else {
            r[0] = noAge;
        }
        r[2] = QStringLiteral("1");
    }
}

std::vector<AgeRecord> AgeRecordsOf(const SeriesTable& series, int* skipped)
{
    std::vector<AgeRecord> out;
    int without = 0;
    for (const SeriesRow& r : series) {
        // Rows without a length are left out uncounted; skipped counts those with a length but no
        // age.
        if (r[1].isEmpty())
            continue;
        const float age = ConvertTextToSingle(r[0]);
        if (r[0].isEmpty() || age == static_cast<float>(kNoGrowthEstimate)) {
            ++without;
            continue;
        }
        out.push_back({age, ConvertTextToSingle(r[1]), ConvertTextToSingle(r[2])});
    }
    if (skipped)
        *skipped = without;
    return out;
}
