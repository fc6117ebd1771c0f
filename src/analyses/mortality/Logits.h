#pragma once
// The logit plot of the selection estimate: the probabilities of capture of
// the ascending classes are turned into logits ln(P/(1 - P)), a straight line
// is fitted to the chosen ones, and its intercept a and slope b give the
// logistic ogive P(L) = 1/(1 + exp(-(a + bL))) with L50 = -a/b and
// L25, L75 = (±ln 3 - a)/b (Pauly 1984, Sparre and Venema 1998).
//
// Plot coordinates are in the user scale 0 .. 100 of the logit picture: the
// x axis runs from (20, 85) to (95, 85), the y axis up to (20, 15).
#include "analyses/mortality/CaptureProbabilities.h"

#include <QString>

#include <vector>

struct LogitPlot {
    int u = 0, s = 0;           // classes u .. s - 1 are the ascending classes
    int numClasses = 0;
    Array1<float> lengths;      // 0 .. classes: mid-lengths, element 0 one interval below class 1
    Array1<float> logits;       // 0 .. classes
    Array1<char> usable;        // a probability above 0: the class has a logit
    Array1<char> clamped;       // a probability of 1 or more, plotted at the logit of 0.99999
    int withoutLogit = 0;       // ascending classes whose probability is 0 or less
    float PlotYMin = 0, PlotYMax = 0;
    float LogitYScale = 0, LogitXScale = 0;
    QString refusal;            // not empty when the window cannot work on the record

    int X(int i) const;         // sx(i)
    int Y(int i) const;         // sy(i)
    float YOf(float logit) const { return 85 - (logit - PlotYMin) * LogitYScale; }
};

// Logits of the ascending classes of the record (probabilities of 1 or more
// are used as 0.99999, and replaced so in its PRBTable). Refused, with the
// reason, when fewer than three of those classes have a logit.
LogitPlot MakeLogitPlot(SelectionHandOver& record);

// The points chosen when the plot opens: every class with a logit except those
// whose probability was 1 or more. Their logit (about 11.5) is an artefact of
// the clamping, not a measurement, and would pull the line far from where the
// probabilities cross 0.5. When fewer than three points remain they are all
// chosen, since the fit needs three. The user may choose any of them later.
Array1<char> InitialLogitSelection(const LogitPlot& plot);

// Labels of the logit axis: PlotYMin, then every Int(PlotYMax - PlotYMin)/4
// (at least 0.25) up to PlotYMax.
std::vector<float> LogitYLabels(float yMin, float yMax);
// Every n-th ascending class is labelled, n = Int((s - u)/5) + 1.
int LogitXLabelStep(int u, int s);

struct LogitFit {
    float a = 0, b = 0, r = 0;
    int n = 0;
};
// Least squares of the logits of the chosen classes on their lengths.
LogitFit FitLogits(const LogitPlot& plot, const Array1<char>& chosen);
int CountChosen(const LogitPlot& plot, const Array1<char>& chosen);

struct LogitLine {
    float xs = 0, ys = 0, xe = 0, ye = 0;
};
// Where the fitted line is drawn: from the first ascending class (or the y
// axis) to the last one (or where it reaches the last point's logit when it
// would rise above y = 20). Needs b > 0.
LogitLine LogitLineEnds(const LogitPlot& plot, float a, float b);

// The class whose point lies within 2 plot units of (x, y), 0 when none.
int LogitPointAt(const LogitPlot& plot, float x, float y);

// The logistic ogive of a + bL at the mid-length and at the lower limit of
// every class, and L25, L50, L75, into the record. Needs b > 0.
void ApplyLogitFit(SelectionHandOver& record, float a, float b);
