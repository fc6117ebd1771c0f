#pragma once
// The inputs of one length-frequency simulation, read once from the window's
// boxes and grids when a run starts and checked before it runs. The model
// works on this record only, so that nothing the user types during or after a
// run can change it.
#include <QString>

#include <array>
#include <cstdint>
#include <vector>

struct SimulationInputs {
    int samples = 0;            // number of monthly samples
    int monthsBetween = 0;      // months separating samples, 0 to 12
    std::int32_t fishPerSample = 0;
    float classInterval = 0;    // width of the length classes, in the length unit
    int ageGroups = 0;          // highest age group; the groups are 0 .. ageGroups
    float seed = 0;
    // Growth (von Bertalanffy with seasonal oscillation) and the variability
    // (s.d./mean) of each parameter between individuals.
    float loo = 0, cvLoo = 0;
    float k = 0, cvK = 0;       // per year
    float c = 0, cvC = 0;       // amplitude of the seasonal oscillation
    float wp = 0, cvWP = 0;     // winter point, fraction of a year
    // Selection (L50, L75), deselection (R75, R50) and maximum fishing mortality (per year).
    float l50 = 0, l75 = 0, r75 = 0, r50 = 0, fmax = 0;
    // Relative recruitment of January .. December at 0 .. 11.
    std::array<float, 12> recruitment{};
    // Relative strength and annual natural mortality of age group a at index a.
    std::vector<float> strength;
    std::vector<float> mortality;
};

// The texts of the window's inputs, as typed.
struct SimulationTexts {
    // Number of samples, months between samples, fish per sample, class
    // interval, number of age groups, seed.
    QString samples, monthsBetween, fishPerSample, classInterval, ageGroups, seed;
    // Loo, CV Loo, K, CV K, C, CV C, WP, CV WP.
    std::array<QString, 8> population;
    // L50, L75, R75, R50, F(max).
    std::array<QString, 5> selection;
    std::array<QString, 12> recruitment;
    // One per row of the year-class grid.
    std::vector<QString> strength;
    std::vector<QString> mortality;
};

// Converts and checks the texts. An empty text counts as 0. Returns the
// message of the first problem (nothing converted is then to be used), or an
// empty text when the inputs can be simulated.
QString ReadSimulationInputs(const SimulationTexts& texts, SimulationInputs& inputs);
// The checks alone, on converted inputs.
QString CheckSimulationInputs(const SimulationInputs& inputs);

// The age-group box: a whole number from 0 to 99, or no value.
bool ParseAgeGroupCount(const QString& text, int& ageGroups);
// The number-of-areas box: a whole number from 1 to 99, or no value.
bool ParseAreaCount(const QString& text, int& areas);
