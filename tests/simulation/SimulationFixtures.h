#pragma once
// Inputs and scripted draws shared by the simulation tests.
#include "analyses/simulation/SimulationInputs.h"
#include "analyses/simulation/SimulationModel.h"
#include "analyses/simulation/SimulationRandom.h"

#include <cstddef>
#include <initializer_list>
#include <vector>

// The window's default inputs: 12 samples one month apart, 50 fish, class
// interval 1, age groups 0 to 3, seed 100, Loo 30 (CV 0.2), K 1.5 (CV 0.2),
// no seasonality, L50 9.5, L75 12, R75 50, R50 51, F(max) 1, recruitment
// 0 0 0 1 1 2 3 1 0 0 0 0, strengths 1 and mortalities 4.3 3.6 2.9 2.2.
SimulationInputs DefaultSimulationInputs();

// The draws of one candidate that passes the age and birth-month tests:
// age-group draw, acceptance 0, birth-month draw, acceptance 0.
std::vector<float> Candidate(float ageDraw, float monthDraw);
// n normal deviates of exactly 0 (48 draws of 0.5 each).
std::vector<float> ZeroDeviates(int n);
std::vector<float> Join(std::initializer_list<std::vector<float>> parts);
// The uniform draw that gives birth-month index j (1 .. 12), and age group a of n groups.
float MonthDraw(int j);
float AgeDraw(int a, int groups);

// A fixed list of numbers given out in turn and from the start again once
// used up; seeding does not restart it. Counts the numbers given out.
class ScriptedUniforms final : public UniformSource {
public:
    explicit ScriptedUniforms(std::vector<float> values) : values_(std::move(values)) {}
    void Seed(float) override { ++seeds_; }
    float Next() override
    {
        const float u = values_.empty() ? 0.0f : values_[next_ % values_.size()];
        ++next_;
        return u;
    }
    std::size_t Draws() const { return next_; }
    int Seeds() const { return seeds_; }

private:
    std::vector<float> values_;
    std::size_t next_ = 0;
    int seeds_ = 0;
};
