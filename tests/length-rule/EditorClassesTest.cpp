// Files of the classes the editors make (a quarter unit or wider, in
// millimetres, centimetres and inches) through every analysis that takes
// lengths: the digits, offsets, steps, scales and results they give are
// those the program gave before one rule set them for files of any class
// width (kept in EditorClassesBefore.cpp, written by that program from this
// same table), to the last bit and letter.
#include "SameStock.h"

#include "analyses/growth_lf/ElefanData.h"
#include "analyses/growth_lf/ElefanRestructure.h"
#include "analyses/growth_lf/ElefanScan.h"
#include "analyses/growth_lf/ElefanScore.h"
#include "analyses/growth_lf/ElefanSearch.h"
#include "analyses/growth_lf/ExtremeLengths.h"
#include "analyses/growth_lf/KScanTabParts.h"
#include "analyses/growth_lf/PowellWetherall.h"
#include "analyses/growth_lf/ShepherdScan.h"
#include "analyses/growth_lf/VBGFPlotEngine.h"
#include "analyses/growth_tagging/GrowthIncrements.h"
#include "analyses/growth_tagging/LengthAtAgeFit.h"
#include "analyses/mortality/JonesZalinge.h"
#include "analyses/mortality/MortalityCalculators.h"
#include "analyses/mpa/ComponentGrid.h"
#include "analyses/mpa/Linking.h"
#include "common/FrequencyGrid.h"
#include "common/NumericInput.h"
#include "datafiles/LengthClasses.h"
#include "datafiles/SharedData.h"
#include "editors/other/Regression.h"
#include "numerics/DataUnit.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <cmath>

// What the program gave before, "unit width key=value" a line.
extern const char* const kEditorClassesBefore;

namespace {
// Numbers with every digit of their 32-bit (F) or 64-bit (D) value.
QString F(double v)
{
    // Nine significant digits tell any two 32-bit values apart, so equal text means equal bits for
    // finite numbers. The cast comes first: a double result is compared at single precision.
    return QString::number(static_cast<float>(v), 'g', 9);
}
QString D(double v)
{
    // Seventeen digits do the same for a 64-bit value.
    return QString::number(v, 'g', 17);
}

// What each analysis of lengths shows, prints, steps, offsets and draws for
// the file, "key=value" a line.
QStringList Digest(const FileCase& c)
{
    // The table is compared by position, so the order of the put calls below is part of the
    // expected result: moving, adding or dropping one shifts every line after it.
    QStringList out;
    // The two-argument arg fills both places in one pass, so a percent sign inside a value, as a
    // label pattern may hold, is left as it is.
    const auto put = [&](const char* key, const QString& value) { out << QStringLiteral("%1=%2").arg(key, value); };
    const LFFileCopy file = MakeStock(c);
    const LFQHeader& h = file.header;
    // Lengths below are written in millimetres and multiplied by this: 100 mm becomes 10 in a
    // centimetre file and about 3.94 in an inch file.
    const double u = c.perMm; // a millimetre in the file's unit
    const double ci = h.ClassInterval, sml = h.SmallestML, largest = h.LargestML;
    const UnitOfLength unit = UnitNamed(h.Unit);

    // Class texts and the decimals of lengths.
    put("midDecimals", QStringLiteral("%1 %2 %3")
                           .arg(MidlengthDecimals(ci, sml, unit, 0))
                           .arg(MidlengthDecimals(ci, sml, unit, 1))
                           .arg(MidlengthDecimals(ci, sml, unit, 2)));
    // Three patterns: the class labels, half-class steps starting at the smallest midlength, and
    // steps of five classes starting at half a class.
    put("labels", ClassLabelPattern(sml, ci, unit, 1) + " " + StepLabelPattern(sml, ci / 2, ci, unit, 2) + " " +
                      StepLabelPattern(ci / 2, 5 * ci, ci, unit, 1));
    put("texts", ClassLengthText(largest, ci, sml, unit) + " " + ClassIntervalText(ci, sml, unit));
    put("printed", QString::number(LengthScaleOf(ci, largest, unit).decimals(2))); // the editor's printed midlengths
    {
        // Only the header is filled in; the scale and the decimals asked of this copy are worked
        // out without any frequencies.
        LFQFileCopy copy;
        copy.header = h;
        QStringList d;
        for (int v : BuildResultGridSpec(true, copy.scale()).Decimals)
            d << QString::number(v);
        put("separation", QString::number(copy.lengthDecimals()) + " " + d.join(','));
    }

    // ELEFAN I.
    const ElefanData ed = MakeElefanData(h, file.day, file.month, file.frequencies);
    const ElefanRestructured er = RestructureData(ed);
    // Lmax goes through its displayed text and back, so the rounding of the label is carried into
    // the defaults. Passing `largest` directly could change their last digits.
    const float lmax = ConvertTextToSingle(ClassLengthText(largest, ci, sml, unit));
    const ElefanDefaults d = ReadDefaultsELEFAN(lmax, ci, unit);
    put("elefanDefaults", D(d.surfaceLooFrom) + " " + D(d.surfaceLooTo) + " " + D(d.scanLoo) + " " + D(d.stepLoo) +
                              " " + QString::number(d.unit.power));
    put("offset", D(LengthScaleOf(ci, largest, unit).curveOffset()));
    // LooDecimalsOfActiveFile takes no argument and depends on the shared active header, so this
    // has to be set first for each case.
    ActiveDataHeader = h;
    put("looDecimals", QString::number(LooDecimalsOfActiveFile()));
    {
        ElefanScorer scorer(ed, er);
        QStringList rn;
        // Three values of Loo, three of K and two of the third parameter give 18 scores, the
        // innermost loop varying fastest in the printed list.
        for (double loo : {0.9, 1.0, 1.1})
            for (float k : {0.5f, 0.7f, 1.0f})
                for (float cc : {0.0f, 0.5f})
                    rn << F(scorer.ComputeRn(
                        {static_cast<float>(loo * kLooMm * u), k, cc, 0.2f, 3, static_cast<float>(0.3 * kLooMm * u)}));
        put("rn", rn.join(' '));
    }
    {
        KScanInput in;
        in.loo = static_cast<float>(d.scanLoo);
        // The curve's start is held at sample 3 and three tenths of kLooMm, the same start the
        // scores above use.
        in.fixStart = true;
        in.startSample = 3;
        in.startLength = static_cast<float>(0.3 * kLooMm * u);
        const KScanResult scan = ComputeELEFANKScan(ed, er, in);
        put("kscan", F(scan.maximum.k) + " " + F(scan.maximum.score));
    }
    {
        const SearchResult r = RunAutomaticSearch(ed, er, StockSearch(d, u));
        // A search may return no rows, and back() on an empty vector is undefined, so that outcome
        // is recorded as a word. Otherwise the last row and the number of rows stand for the whole
        // path.
        put("search", r.rows.empty() ? QString("none")
                                     : F(r.rows.back().loo) + " " + F(r.rows.back().k) + " " + F(r.rows.back().score) +
                                           " " + QString::number(r.rows.size()));
    }

    // Shepherd's method.
    {
        const ShepherdData sd = MakeShepherdData(h, file.day, file.month, file.year, file.frequencies);
        QStringList starts;
        for (double loo : {0.9, 1.1})
            for (float k : {0.5f, 1.0f})
                starts << F(ComputeShepherdStartLength(sd, static_cast<float>(loo * kLooMm * u), k));
        put("shepherdStart", starts.join(' '));
        // Of the whole surface only the maximum, one cell and one Loo heading are kept. The range
        // of Loo is the one ELEFAN's defaults gave above, so a change there shows here as well.
        const ShepherdSurface s = ComputeShepherdResponseSurface(sd, static_cast<float>(d.surfaceLooFrom),
                                                                 static_cast<float>(d.surfaceLooTo), 0.1f, 2.0f);
        put("shepherdSurface", F(s.maxScore) + " " + F(s.value(5, 7)) + " " + F(s.looHeading(21)));
    }

    // Powell-Wetherall.
    {
        PWInput in;
        in.chosen.assign(12, true);
        const PWOutcome o = ComputePWPoints(file, in);
        const PWPoints& p = o.points;
        // A quarter of the points in whole numbers, but at least 1: 22 points give 5, and 3 points
        // give 1 where the division alone gives 0.
        const PWFit fit = FitPowellWetherall(p, std::max(1, p.P / 4));
        const PWScales s = ComputePWScales(p);
        put("pw", fit.looText + " " + fit.zkText + " " + F(s.xMin) + " " + F(s.xMax) + " " + F(s.yMin) + " " +
                      F(s.yMax) + " " + QString::number(s.xUnit.power) + " " + QString::number(s.yUnit.power));
    }

    // The growth-curve plot.
    {
        const VBGFPlotData vd = MakeVBGFPlotData(h, file.day, file.month, file.year, file.frequencies);
        const VBGFPlotGeometry g = MakeVBGFPlotGeometry(vd, false);
        QStringList ticks;
        // The top is included when it is a multiple of the step: a top of 400 with steps of 100
        // gives five labels, 0 to 400. The step must be positive for the loop to end.
        for (int l = 0; l <= g.maxLen; l += g.tickStep)
            ticks << VBGFLengthLabel(l, g.unit);
        put("vbgf", QString::number(g.unit.power) + " " + QString::number(g.maxLen) + " " +
                        QString::number(g.tickStep) + " " + F(g.y(static_cast<float>(largest))) + " " +
                        ticks.join(','));
        VBGFCurveParams params;
        params.loo = static_cast<float>(kLooMm * u), params.k = 0.7f, params.c = 0.3f, params.wp = 0.2f;
        params.ss = 3, params.sl = static_cast<float>(100 * u);
        const VBGFCurvePoints pts = ComputePoints(vd, params);
        QStringList lengths;
        // Runs up to and including `count`, so it prints one row more than that number; columns 0
        // and 6 of each row are joined by a slash.
        for (int r = 0; r <= pts.count; ++r)
            lengths << F(pts.p(r, 0)) + "/" + F(pts.p(r, 6));
        put("vbgfPoints", QString::number(pts.count) + " " + lengths.join(','));
    }

    // The maximum length from extreme values.
    {
        const ExtremeLengths e = ComputeExtremeLengths(file.frequencies, sml, ci, unit);
        const LmaxFit fit = FitExtremeValues(e);
        QStringList rows;
        // The table's decimals come from the class width and smallest midlength, so the rows test
        // both the fitted values and the way they are rounded for display.
        for (const LmaxRow& r : LmaxTableRows(fit, MidlengthDecimals(ci, sml, unit, 2)))
            rows << r[0] + "|" + r[1] + "|" + r[2] + "|" + r[3];
        put("lmax", QString::number(static_cast<int>(fit.status)) + " " + F(fit.predictedLmax) + " " +
                        F(fit.lowerRange) + " " + F(fit.upperRange) + " " + QString::number(fit.curve.size()) + " " +
                        QString::number(fit.unit.power) + " " + QString::number(LmaxAxisTop(fit)));
        // The number of rows, the first eight and the last keep the line short while still showing
        // a change in length or at either end. last() needs at least one row.
        put("lmaxRows", QString::number(rows.size()) + " " + rows.mid(0, 8).join(';') + " ... " + rows.last());
    }

    // Jones and van Zalinge.
    {
        JonZalInput in;
        in.chosen.assign(12, true);
        // Loo is set a tenth above kHighMm, then converted to the file's unit.
        in.Loo = static_cast<float>(1.1 * kHighMm * u);
        const JonZalPoints p = ComputeJonZalPoints(file, in);
        put("jz", F(p.Xmin) + " " + F(p.Xmax) + " " + F(p.Ymax) + " " + p.error);
    }

    // Linking of means: the age-1 cohort's mean of every sample.
    {
        std::vector<LinkMean> means;
        float top = 0;
        for (int s = 1; s <= 12; ++s) {
            LinkMean m;
            m.day = 15, m.month = s, m.year = 2001;
            // The middle of each month as an age in years: sample 1 gives 1 + 0.5/12, about 1.042,
            // and sample 12 gives about 1.958. This agrees with the day 15 set above.
            m.length = static_cast<float>(MeanMm(1 + (s - 0.5) / 12.0) * u);
            m.sd = static_cast<float>(0.07 * m.length);
            // The largest mean is gathered while the samples are built, because the plot takes it
            // as a separate argument.
            top = std::max(top, m.length);
            means.push_back(m);
        }
        const LinkPlot plot = ComputeLinkPlot(means, top, unit);
        QStringList ticks;
        for (const LinkTick& t : LinkAxisTicks(plot))
            ticks << LinkTickLabel(plot, t.value);
        // The decimals are worked out from the means themselves and the tick labels from the
        // finished plot, so the two can differ and both are recorded.
        put("linking", QString::number(LinkLengthDecimals(means, unit)) + " " + QString::number(plot.unit.power) + " " +
                           QString::number(plot.top) + " " + QString::number(plot.step) + " " + F(plot.y[3]) + " " +
                           ticks.join(','));
    }

    // Lengths typed into the mortality calculators, growth increments, lengths at age, a regression of lengths.
    put("ault", AultEhrhardtNoRootMessage(kLooMm * u, 380 * u, 100 * u, 390 * u));
    {
        GinData g;
        g.unit = h.Unit;
        // Two fish, 120 to 190 mm within 2001 and 200 to 290 mm from 2001 into 2002; a centimetre
        // file holds the first as 12 and 19.
        g.records.push_back({1, 3, 2001, static_cast<float>(120 * u), 1, 9, 2001, static_cast<float>(190 * u), true});
        g.records.push_back({1, 4, 2001, static_cast<float>(200 * u), 1, 4, 2002, static_cast<float>(290 * u), true});
        // Both 2 and 3 are passed as the second argument, so the rule for decimals is held at two
        // settings.
        put("gin", QString::number(GinLengthDecimals(g, 2)) + " " + QString::number(GinLengthDecimals(g, 3)) + " " +
                       QString::number(GinLengthScale(g).unit.power) + " " +
                       F(LengthAxisTopIn(GinLengthScale(g).unit, static_cast<float>(kLooMm * u),
                                         static_cast<float>(330 * u))));
    }
    {
        LAAFile laa;
        laa.lengthUnit = h.Unit;
        // Ages 1 to 4 in rising order, which makes back() below the observation at age 4.
        for (int a = 1; a <= 4; ++a) {
            LAAObservation o;
            o.age = static_cast<float>(a);
            o.length = static_cast<float>(MeanMm(a) * u);
            laa.rows.push_back(o);
        }
        put("laa",
            QString::number(LAALengthDecimals(laa)) + " " +
                F(LAALengthAxisEnd(laa.rows.back().length, static_cast<float>(kLooMm * u), LAALengthScale(laa).unit)));
    }
    {
        XYPoints xy;
        for (int a = 1; a <= 5; ++a) {
            xy.x.push_back(static_cast<float>(a));
            xy.y.push_back(static_cast<float>(MeanMm(a) * u));
        }
        RegressionFit fit;
        RegressionPlot plot;
        const auto refused = PlanRegressionPlot(xy, fit, plot);
        // A refusal carries its own text, recorded in place of the decimals; `plot` is read only
        // when there was none.
        put("regression", refused ? *refused : QString::number(plot.xDecimals) + " " + QString::number(plot.yDecimals));
    }
    return out;
}
} // namespace

// Walks the stored table and the fresh digests side by side. Both the order of the cases and the
// order of lines within a digest must match the table, since nothing is looked up by key.
TEST(EditorClasses, EveryAnalysisOfLengthsGivesWhatItGaveBefore)
{
    // Unit, units per millimetre, and class width in the file's own unit: 0.25 in is 6.35 mm, and
    // 2.5 cm is 25 mm.
    const FileCase cases[] = {{"mm", 1, 1},       {"mm", 1, 2},     {"mm", 1, 5},      {"mm", 1, 10},
                              {"mm", 1, 25},      {"mm", 1, 50},    {"cm", 0.1, 0.25}, {"cm", 0.1, 0.5},
                              {"cm", 0.1, 1},     {"cm", 0.1, 2.5}, {"cm", 0.1, 5},    {"in", 1 / 25.4, 0.25},
                              {"in", 1 / 25.4, 1}};
    // "unit width key=value", one line each, in the order Digest gives them.
    const QStringList before = QString::fromUtf8(kEditorClassesBefore).split('\n', Qt::SkipEmptyParts);
    // Runs on across all the cases and is not reset for each file.
    int line = 0;
    for (const FileCase& c : cases) {
        // Rebuilds the start of a stored line, such as "cm 0.25 ", so a table in another order
        // fails on the prefix even where the values agree.
        const QString file = QStringLiteral("%1 %2 ").arg(QString::fromLatin1(c.unit)).arg(c.classes);
        for (const QString& now : Digest(c)) {
            // Fatal, because the next line would read past the end of the table if a digest gave
            // more lines than it holds.
            ASSERT_LT(line, before.size());
            const QString& was = before[line++];
            EXPECT_EQ((file + now).toStdString(), was.toStdString());
        }
    }
    // Catches the opposite case, stored lines left over because a digest gave fewer than before,
    // which the loop alone would not notice.
    EXPECT_EQ(line, before.size());
    // Digest leaves the last case's header in ActiveDataHeader, which outlives this test, so the
    // reset comes after the last digest.
    ResetSharedData();
}
