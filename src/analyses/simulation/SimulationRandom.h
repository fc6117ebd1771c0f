#pragma once
// Uniform random numbers for the length-frequency simulation.
//
// The simulation uses its own generator so that a run is reproducible on any
// compiler and library: SplitMix64 (Steele, Lea and Flood 2014, "Fast
// splittable pseudorandom number generators"), a 64-bit counter stepped by the
// golden-ratio increment 0x9E3779B97F4A7C15 and scrambled by two xor-shift
// multiply rounds:
//
//     state += 0x9E3779B97F4A7C15
//     z = state
//     z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9
//     z = (z ^ (z >> 27)) * 0x94D049BB133111EB
//     z = z ^ (z >> 31)
//
// Seeding sets the state to the 32 bits of the seed's single-precision value
// (IEEE 754, zero-extended), so seed 100 (0x42C80000) starts from state
// 0x0000000042C80000. A uniform number is the top 24 bits of z divided by
// 2^24: exactly representable in single precision, 0 <= u < 1 and never 1.
#include <cstdint>

// The source of uniform numbers of the simulation model; tests feed the model
// scripted sequences through it.
class UniformSource {
public:
    virtual ~UniformSource() = default;
    // Restarts the sequence for a seed (the model calls it at the start of each pass).
    virtual void Seed(float seed) = 0;
    // The next number, 0 <= u < 1.
    virtual float Next() = 0;
};

class SplitMix64 final : public UniformSource {
public:
    explicit SplitMix64(float seed = 0) { Seed(seed); }
    void Seed(float seed) override;
    float Next() override { return static_cast<float>(NextBits() >> 40) * (1.0f / 16777216.0f); }
    std::uint64_t NextBits()
    {
        state_ += 0x9E3779B97F4A7C15ull;
        std::uint64_t z = state_;
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    std::uint64_t State() const { return state_; }

private:
    std::uint64_t state_ = 0;
};
