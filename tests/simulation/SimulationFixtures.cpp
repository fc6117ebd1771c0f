/*
 * Builds the default inputs and the scripted uniform draws from which the simulation tests compose
 * the exact sequence that the model will consume.
 */
#include "SimulationFixtures.h"

SimulationInputs DefaultSimulationInputs()
{
    SimulationInputs in;
    in.samples = 12;
    in.monthsBetween = 1;
    in.fishPerSample = 50;
    in.classInterval = 1;
    in.ageGroups = 3;
    in.seed = 100;
    in.loo = 30;
    in.cvLoo = 0.2f;
    in.k = 1.5f;
    in.cvK = 0.2f;
    in.l50 = 9.5f;
    in.l75 = 12;
    in.r75 = 50;
    in.r50 = 51;
    in.fmax = 1;
    in.recruitment = {0, 0, 0, 1, 1, 2, 3, 1, 0, 0, 0, 0};
    in.strength = {1, 1, 1, 1};
    in.mortality = {4.3f, 3.6f, 2.9f, 2.2f};
    return in;
}

std::vector<float> Candidate(float ageDraw, float monthDraw)
{
    return {ageDraw, 0.0f, monthDraw, 0.0f};
}

std::vector<float> ZeroDeviates(int n)
{
    // Parentheses, not braces: 48 * n is the length and 0.5 the repeated value.
    return std::vector<float>(static_cast<std::size_t>(48 * n), 0.5f);
}

std::vector<float> Join(std::initializer_list<std::vector<float>> parts)
{
    std::vector<float> all;
    for (const auto& p : parts)
        all.insert(all.end(), p.begin(), p.end());
    return all;
}

float MonthDraw(int j)
{
    // Aims at the middle of a twelfth, clear of rounding at its borders: j = 6 gives 5.5 / 12 =
    // 0.458.
    return (static_cast<float>(j) - 0.5f) / 12.0f;
}

float AgeDraw(int a, int groups)
{
    return (static_cast<float>(a) + 0.5f) / static_cast<float>(groups);
}
