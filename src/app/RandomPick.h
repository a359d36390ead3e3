#pragma once

#include <cstdint>

namespace veltrane {

// A number 0 <= r < 1 from 32 random bits: the top 24 bits, so every value is exact in a float.
float UnitFloat(std::uint32_t bits);

// The 1-based position of a random entry among `count`, from 0 <= r < 1: each entry covers an equal
// share of [0, 1), so each is picked with probability 1/count. 0 when there is no entry.
int RandomPosition(int count, float r);

// The same, drawing r from a standard random bit generator.
template <typename Generator> int PickRandomPosition(int count, Generator& generator)
{
    return RandomPosition(count, UnitFloat(static_cast<std::uint32_t>(generator())));
}

} // namespace veltrane
