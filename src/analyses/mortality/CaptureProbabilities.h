#pragma once
// Probabilities of capture from the left limb of the length-converted catch
// curve (Pauly 1984): the fitted descending limb is extended backwards to the
// small classes, with mortality falling linearly from Z at the first point of
// the regression towards M, and the observed catch of each class over the
// catch expected had it been fully retained is its probability of capture.
// The probabilities are smoothed by a running average over three classes
// (Pauly 1984) to read off the lengths at 25, 50 and 75 % retention.
//
// The selection hand-over carries everything that the probability window and
// the logit window read, so each window works on its own copy.
#include "analyses/mortality/CatchCurve.h"
#include "datafiles/SharedData.h"
#include "graphics/ReportBasis.h"
#include "numerics/BoundedArray.h"
#include "storage/FileStamp.h"

#include <QString>

#include <functional>
#include <memory>
#include <vector>

struct Extrapolation {
    Array1<float> CaptureProbabilities; // 0 .. classes; element 0 stays 0
    Array1<double> expected;            // E(i), 1 .. first selected point
    Array1<float> lnExpected;           // ln(E(i)/dt(i)), 1 .. first selected point - 1; 0 elsewhere
    Array1<float> RegressionY;          // the regression values with ln(catch/dt) over the range
    PlotScales scales;                  // the y range widened to the extrapolated points
    QString label;                      // "(for Z=...; M (at ...ºC)=...; F=...; E=...)"
};

// Extrapolates with the regression's intercept a over the selected range
// first .. last. Each step back multiplies the expected catch by the survival
// over the age step and by the ratio of the times spent in the two classes,
// so that the expected points lie on the line of slope -Z when M = Z.
Extrapolation ExtrapolateProb(const CatchCurve& curve, float a, int first, int last, float Z, float M,
                              float temperature);
QString ExtrapolationLabel(float Z, float M, float temperature);

// Natural mortality from Pauly's (1980) equation in its base-10 form for the
// mortalities dialog; temperatures at or below 3.5 °C are first transformed
// to exp(2.4629 - 0.3042 T). The temperature used is returned in usedT.
float ComputeDialogM(float Loo, float K, float T, float& usedT);
enum class TemperatureCheck { Ok, TooCold, TooWarm };
TemperatureCheck CheckTemperature(float T);

// What the catch curve hands to the probability window and the logit window.
struct SelectionHandOver {
    QString filePath;
    std::vector<FileStamp> sources; // the files it comes from, as they were read
    LFQHeader header; // species, other identifier, unit, numbers of samples and classes
    int numClasses = 0;
    double smallestML = 0, classInterval = 0;
    int FirstUsableClass = 0, LastUsableClass = 0;
    int FirstSelectedPoint = 0, LastSelectedPoint = 0;
    Array1<float> CaptureProbabilities;            // 0 .. classes
    Array1<float> FittedProbMid, FittedProbLower;  // 0 .. classes + 2
    float L25 = 0, L50 = 0, L75 = 0;
    bool fitted = false;                           // an estimator has run
    // The records the logit window reads: (1, i) midlength and (2, i)
    // probability of class i, records 0 .. classes + 2.
    Array2<float> PRBTable;
    // What the probabilities rest on, as the catch curve had it when it
    // handed them over (its samples, growth parameters and classes fitted,
    // Z, M and the temperature of M), for the report; empty for a file.
    std::vector<ReportBasisLine> basis;
    double midLength(int k) const { return (k - 1) * classInterval + smallestML; }
};
SelectionHandOver MakeSelectionHandOver(const CatchCurve& curve, const Extrapolation& extrapolation,
                                        const QString& filePath, const LFQHeader& header, int first, int last);
// Refills the records of the logit window from the probabilities of classes
// FirstUsableClass .. FirstSelectedPoint + 2.
void FillLogitRecords(SelectionHandOver& h);

// The running average of the probabilities (sets the class before the first
// usable one to 0 and the classes from the first selected point on to 1),
// evaluated at the mid-length and lower limit of each class, and L25, L50,
// L75 by linear interpolation.
void ComputeCaptureProbabilities(SelectionHandOver& h);

// The logit window of the selection estimate: the probability window
// publishes its request before it opens the window, which reads it, and calls
// proceed with the fitted curve and lengths.
struct LogitRequest {
    SelectionHandOver record;
    bool fromCatchCurve = true;
    std::function<void(const SelectionHandOver&)> proceed;
};
void PublishLogitRequest(std::shared_ptr<LogitRequest> request);
std::shared_ptr<LogitRequest> CurrentLogitRequest();

// Step between labelled classes of the probability plot for d classes on the
// ascending limb: 1 up to 6, 2 up to 16, 5 up to 20, else 10.
int ProbabilityLabelStep(int d);
