/*
 * Turns the table of a probabilities file into a selection record, smooths its probabilities and
 * draws the result. MakeTrawlSelection builds the record that the other functions expect, with at
 * least two classes and arrays reaching two places past the last one. ComputeSelectionLengths then
 * works on it in place. DrawSelectionBase clears the surface, so DrawSelectionFit has to follow
 * it; both take their horizontal scale and probability axis from the same two helpers, which keeps
 * the ogive in line with the bars.
 */
#include "analyses/mortality/TrawlSelection.h"

#include "analyses/mortality/CatchCurvePlot.h"

#include "common/FrequencyGrid.h"
#include "common/NumericInput.h"
#include "datafiles/LengthClasses.h"
#include "graphics/DrawingSurface.h"
#include "graphics/GraphDrawing.h"

#include <algorithm>
#include <cmath>

bool MakeTrawlSelection(const Array2<float>& table, const LFQHeader& header, SelectionHandOver& out,
                        QString& error)
{
    // The table reaches two columns past its last record, so a highest column of 12 means 10
    // records. The message below shows 0 where the difference is negative.
    const int n = table.colHi() - 2;
    if (n < 2 || table.rowHi() < 2) {
        error = QStringLiteral("The file holds %1 record(s). At least two records are needed to know the class "
                               "interval.")
                    .arg(std::max(n, 0));
        return false;
    }
    // Row 1 holds the lengths and row 2 the probabilities. First lengths of 10.5 and 11.5 give an
    // interval of 1, which is then taken for the whole file; later gaps are not compared with it.
    const double ci = static_cast<double>(table(1, 2)) - table(1, 1);
    // Written as a negation so that a NaN difference is refused along with equal or falling
    // lengths.
    if (!(ci > 0)) {
        error = QStringLiteral("The lengths of the first two records do not rise, so the file has no class "
                               "interval.");
        return false;
    }
    // Filled in a local record and moved to out at the end, so a refused table leaves the caller's
    // record untouched.
    SelectionHandOver h;
    h.filePath = header.FileName;
    h.header = header;
    h.header.NumSamples = n; // the report's "Number of samples:" is the number of records
    h.numClasses = n;
    h.smallestML = table(1, 1);
    h.classInterval = ci;
    h.FirstUsableClass = 1;
    // The last record is the point of full selection, which makes the whole file the ascending
    // limb.
    h.FirstSelectedPoint = n;
    h.LastUsableClass = h.LastSelectedPoint = n;
    // Index 0 and the two places after n exist and hold 0; the loop below fills 1 to n.
    h.CaptureProbabilities.resize(0, n + 2, 0.0f);
    h.PRBTable.resize(0, 2, 0, n + 2, 0.0f);
    for (int i = 1; i <= n; ++i) {
        h.CaptureProbabilities(i) = table(2, i);
        h.PRBTable(1, i) = table(1, i);
        h.PRBTable(2, i) = table(2, i);
    }
    h.FittedProbMid.resize(0, n + 2, 0.0f);
    h.FittedProbLower.resize(0, n + 2, 0.0f);
    out = std::move(h);
    return true;
}

void ComputeSelectionLengths(SelectionHandOver& h)
{
    ComputeCaptureProbabilities(h);
    // Row 1, the lengths, is left alone; row 2 is brought into line with the new probabilities.
    // The two bounds tests allow for a record whose arrays are shorter than n + 2.
    for (int i = 0; i <= h.numClasses + 2 && i <= h.PRBTable.colHi(); ++i)
        if (h.CaptureProbabilities.contains(i))
            h.PRBTable(2, i) = h.CaptureProbabilities(i);
}

int SelectionLabelStep(int n)
{
    return ProbabilityLabelStep(n - 1);
}

namespace {
float XScale(const SelectionHandOver& h)
{
    return 65.0f / static_cast<float>(h.numClasses);
}

// Record 0, which position 1 asks for, reads as 0 whatever the array holds there, so that position
// has a bar of no height.
float ProbabilityOf(const SelectionHandOver& h, int record)
{
    return record >= 1 && h.CaptureProbabilities.contains(record) ? h.CaptureProbabilities(record) : 0.0f;
}

// The axis of the bars drawn, position k = 1 .. n standing for record k - 1.
ProbabilityAxis AxisOf(const SelectionHandOver& h)
{
    // Looks at the same records that the bars show, so the tallest bar decides the axis.
    float largest = 0;
    for (int k = 1; k <= h.numClasses; ++k)
        largest = std::max(largest, ProbabilityOf(h, k - 1));
    return MakeProbabilityAxis(largest);
}
} // namespace

void DrawSelectionBase(DrawingSurface& s, const SelectionHandOver& h)
{
    // The scale has y growing downwards: the base line lies at 85 and the top of the probability
    // axis at 15.
    s.setScale(0, 0, 100, 100);
    s.clear();
    s.fillStyle = 1;
    s.drawWidth = 1;
    s.drawStyle = 0;
    s.drawLine(20, 85, 95, 85, kColorBlack);
    s.drawLine(20, 85, 20, 15, kColorBlack);
    PrintRotatedText(s, QStringLiteral("Probability of Capture"), 0, 10, 30, 3);
    PrintRotatedText(s, QStringLiteral("Probability"), 900, 8, 5, 55);
    PrintRotatedText(s, QStringLiteral("Length Classes (%1)").arg(h.header.Unit), 0, 8, 40, 92);
    const ProbabilityAxis axis = AxisOf(h);
    DrawProbabilityTicks(s, axis);
    const int n = h.numClasses;
    const float xs = XScale(h);
    // Two decimals, or as many as tell the classes apart (a file in metres).
    const QString midlength = ClassLabelPattern(h.smallestML, h.classInterval, UnitNamed(h.header.Unit), 2);
    // Every step-th class ticked and labelled, as many labels shown as fit.
    const int step = SelectionLabelStep(n);
    const std::vector<TickLabel> lengths = CountedTickLabels(
        1, n, step, [&h](int k) { return h.midLength(k - 1); }, [xs](int k) { return 20 + k * xs; }, midlength);
    for (const TickLabel& t : lengths)
        s.drawLine(t.at, 85, t.at, 83, kColorBlack);
    PrintTickLabelRowBelow(s, lengths, step * static_cast<double>(h.classInterval), 8, 85);
    // Bars are one class wide and touch. With ten classes, position 2 is centred at 33 and its bar
    // runs from 29.75 to 36.25.
    for (int k = 1; k <= n; ++k) {
        const float x = 20 + k * xs;
        s.fillStyle = 4; // upward diagonal hatching
        s.fillColor = kColorBlack;
        s.drawBox(x - xs / 2, 85, x + xs / 2, axis.y(ProbabilityOf(h, k - 1)), kColorBlack);
    }
    // Ends the hatching, so that what is drawn on this surface next does not inherit it.
    s.fillStyle = 0;
}

void DrawSelectionFit(DrawingSurface& s, const SelectionHandOver& h)
{
    DrawOgiveWithGuides(s, h, XScale(h), AxisOf(h), h.numClasses);
}
