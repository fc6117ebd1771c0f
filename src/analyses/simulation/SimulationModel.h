#pragma once
// Monte-Carlo simulation of monthly length-frequency samples of a stock and
// of its catch. Each fish gets an age group (by relative year-class strength),
// a birth month (by relative monthly recruitment), its own von Bertalanffy
// growth parameters with seasonal oscillation (Pauly and Gaschütz 1979;
// here without t0) drawn around the means, and from them a length; candidates are accepted by rejection sampling. The stock pass
// draws the population; when F(max) > 0 a catch pass follows that also
// accepts each fish with its probability of capture (logistic selection and
// deselection ogives), and the result then describes the catch.
//
// Lengths are counted in classes one class interval wide: class i holds the
// lengths from i x CI up to (i + 1) x CI, i = 0 .. n - 1, with
// n = min(100, Int(Loo (1 + 3 CV_Loo) / CI) + 1); longer fish count in the
// last class.
#include "analyses/simulation/SimulationInputs.h"
#include "analyses/simulation/SimulationRandom.h"
#include "numerics/BoundedArray.h"

#include <QString>

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <vector>

// The unit of the simulation's lengths, as the file it writes names it: the
// one rule for lengths takes the run's classes and Loo in it.
inline const QString kSimulationUnit = QStringLiteral("cm");

// Quantities derived once per run from the inputs.
struct SimulationSetup {
    int classCount = 0;            // n
    std::array<float, 13> monthWeight{}; // R(m), m = 1 .. 12 (index 0 unused): r(m) / largest r
    std::vector<float> ageWeight;  // w(a) = g(a) / largest g
    std::vector<float> capture;    // p(i), i = 0 .. n - 1, at the class midlength (i + 0.5) CI
    double s1 = 0, s2 = 0, t1 = 0, t2 = 0; // ogive coefficients
    double l10 = 0;                // length at 10 % selection
    double tMin = 0, tMax = 0;     // youngest and oldest admissible age, years
};

// Consecutive rejected candidates after which a sample is given up: far more
// than any workable configuration needs for one fish.
inline constexpr std::int64_t kSimulationRejectionLimit = 10000000;

struct SimulationControl {
    // Called now and then with the pass (1 stock, 2 catch), the fish accepted
    // so far in that pass and the pass's total, from the thread that runs.
    std::function<void(int pass, std::int64_t done, std::int64_t total)> progress;
    const std::atomic<bool>* cancel = nullptr;
    std::int64_t rejectionLimit = kSimulationRejectionLimit;
};

struct SimulationResult {
    enum class Status { Completed, Cancelled, NoFishAccepted };
    Status status = Status::Completed;
    int stuckSample = 0;          // the sample that accepted no fish
    bool catchPass = false;       // the tallies describe the catch (F(max) > 0)
    SimulationInputs inputs;      // the run's inputs, as read
    SimulationSetup setup;
    // Tallies of the last pass, first index the sample s = 1 .. samples (row 0 stays 0):
    Array2<float> SimAgeCount;   // (s, a): fish of age group a
    // Int(L) is L cut to a whole unit, or to one of Loo's own power of ten
    // when Loo is below one unit (the unit of the LengthScale of the classes
    // and Loo), and 0.5 is half that unit.
    Array2<float> SimAgeSumL;    // (s, a): mean of Int(L) + 0.5; 0 for no fish
    Array2<float> SimAgeSumL2;   // (s, a): variance of Int(L), divisor n - 1; 0 for n < 2
    Array2<float> SimBirthCount; // (s, j), j = 1 .. 12: fish with birth-month index j
    Array2<float> SimBirthProb;  // (s, j): acceptance weight of birth-month index j
    Array2<float> SimLF;         // (s, i), i = 0 .. n - 1: fish in length class i
    // SimLF of the stock pass, kept when the catch pass overwrites the tallies:
    // the length frequencies of the simulated population.
    Array2<float> PopulationLF;
    std::vector<int> monthOffset; // o of sample s at s - 1, 0 .. 11

    bool completed() const { return status == Status::Completed; }
};

// Number of length classes n for the inputs.
int SimulationClassCount(float loo, float cvLoo, float classInterval);
// Class of a length: floor(L / CI), at most n - 1.
int SimulationLengthClass(double length, float classInterval, int classCount);
SimulationSetup PrepareSimulation(const SimulationInputs& inputs);

// An approximately standard normal value truncated to [-1.5, 1.5]: half the
// sum of 48 centred uniforms (variance 4 / 4 = 1), attempts outside +-1.5
// discarded whole.
float DrawFromNormal(UniformSource& random);

// Runs the stock pass and, when F(max) > 0, the catch pass on checked inputs
// (CheckSimulationInputs). The generator is seeded with the inputs' seed at
// the start of each pass.
SimulationResult Simulate(const SimulationInputs& inputs, UniformSource& random,
                          const SimulationControl& control = {});

// "January" .. "December" for 1 .. 12; empty otherwise.
QString SimulationMonthName(int month);
