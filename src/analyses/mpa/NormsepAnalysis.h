#pragma once
// One sample's analysis by NORMSEP (Hasselblad 1966), without widgets: the
// start estimates typed into the results grid, the fit of all components at
// once by maximum likelihood (numerics/NormalMixture.h) and the results
// written back into the grid.
#include "datafiles/LengthClasses.h"
#include "numerics/NormalMixtureFit.h"

#include <QString>
#include <QStringList>

#include <optional>

class SpreadGrid;
class SpreadGridModel;
struct ResultGridSpec;

inline constexpr const char* kNoStartMeansMessage =
    "Please insert the start estimates for the means of the distributions";
inline constexpr const char* kMissingStartMeanMessage =
    "Please insert the start estimates for the means of  all the distributions";

// Start values of k components: means, s.d.s (0 = none given) and the first
// k - 1 proportions (all 0 when no numbers were given).
struct NormsepStart {
    Array1<double> means, sds, proportions;
};

// What a fit left in the grid: per row, the approximate mean it started from
// and the s.d. and number it wrote (as cell texts).
struct NormsepFitTrace {
    QStringList means, sds, numbers;
};
NormsepFitTrace TraceFit(const SpreadGridModel& grid);

// Reads the start values from rows 1 .. k of the grid, k its number of rows
// holding data: column 1 the means (required in every row), column 3 the
// s.d.s, column 4 the numbers (empty cells 0). nullopt with the message to
// show when a mean is missing.
//
// With the trace of the previous fit, that fit's results are start values
// only where they still describe the row: a row whose approximate mean was
// changed since starts from the default s.d., and once any mean was changed,
// added or removed no fitted number is used (the proportions they imply would
// leave no room for the others). Values the user typed over the fitted ones
// are always used.
std::optional<NormsepStart> GatherStartEstimates(const SpreadGridModel& grid, QString* message,
                                                 const NormsepFitTrace* lastFit = nullptr);

// The fit of the components to the sample (default c.v. 0.15, tolerance 1e-8,
// normal components). Setting *cancel (from any thread) stops it; it then
// fails with MixtureFitFailure::Cancelled.
MixtureFitResult RunNormsepFit(NormsepStart start, const SampleLF& sample,
                               const std::atomic<bool>* cancel = nullptr);

// Component i of the fit (rows from 0: mean, s.d., proportion, number) into
// grid row i + 1, columns 2 to 4; column 5 the signed separation index
// against the row above ("n.a." in row 1 and where it is undefined); the grid
// grows to the number of components and is formatted again.
void WriteNORMSEPResults(SpreadGrid& grid, const ResultGridSpec& spec, const Array2<double>& components);

// A sample's NORMSEP analysis as the window holds it.
class NormsepAnalysis {
public:
    void LoadSample(const SampleLF& sample)
    {
        sample_ = sample;
        result_.reset();
    }
    const SampleLF& sample() const { return sample_; }
    // Fits from the given start values and keeps the result.
    const MixtureFitResult& Fit(const NormsepStart& start)
    {
        result_ = RunNormsepFit(start, sample_);
        return *result_;
    }
    void SetResult(MixtureFitResult result) { result_ = std::move(result); }
    const std::optional<MixtureFitResult>& result() const { return result_; }

private:
    SampleLF sample_;
    std::optional<MixtureFitResult> result_;
};
