#include "analyses/simulation/SimulationRandom.h"

#include <bit>

void SplitMix64::Seed(float seed)
{
    state_ = static_cast<std::uint64_t>(std::bit_cast<std::uint32_t>(seed));
}
