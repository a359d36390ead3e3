#pragma once

#include <cstdint>
#include <limits>
#include <random>

namespace veltrane {

// The 1-based position of a random entry among `count`, every entry with probability 1/count
// however long the list: the generator's 64 bits go through the library's uniform distribution over
// the whole range. 0 when there is no entry.
template <typename Generator> int PickRandomPosition(int count, Generator& generator)
{
    // One 64-bit number per pick, whatever the count.
    static_assert(Generator::max() - Generator::min() == std::numeric_limits<std::uint64_t>::max(),
                  "the pick draws from a 64-bit generator");
    if (count < 1)
        return 0;
    std::uniform_int_distribution<int> position(1, count);
    return position(generator);
}

} // namespace veltrane
