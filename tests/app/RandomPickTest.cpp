// The random pick: every entry of the list equally likely, however long the list.
#include "window/RandomPick.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

namespace {

using veltrane::PickRandomPosition;

// A 64-bit generator whose next number the test chooses; after that one it gives 0.
class ScriptedGenerator
{
public:
    using result_type = std::uint64_t;
    static constexpr result_type min() { return 0; }
    static constexpr result_type max() { return std::numeric_limits<result_type>::max(); }

    void next(result_type value)
    {
        m_next = value;
        m_draws = 0;
    }
    result_type operator()()
    {
        ++m_draws;
        const result_type value = m_next;
        m_next = 0;
        return value;
    }
    int draws() const { return m_draws; }

private:
    result_type m_next = 0;
    int m_draws = 0;
};

// The generator's range cut into `count` equal shares: the middle of share `index` (0-based).
std::uint64_t middleOfShare(std::uint64_t index, std::uint64_t count)
{
    const std::uint64_t share = std::numeric_limits<std::uint64_t>::max() / count;
    return index * share + share / 2;
}

// A list of 20,000,000 entries: each one is the pick for its own share of the generator's numbers,
// so none is out of reach (24 random bits left 3.2 million of them unpickable).
TEST(RandomPick, EveryPositionOfAVeryLongListIsReachable)
{
    constexpr int count = 20000000;
    ScriptedGenerator generator;
    for (int position = 1; position <= count; ++position) {
        generator.next(middleOfShare(position - 1, count));
        const int picked = PickRandomPosition(count, generator);
        if (picked != position || generator.draws() != 1) {
            ADD_FAILURE() << "position " << position << " gave " << picked << " after " << generator.draws()
                          << " draws";
            break;
        }
    }
}

TEST(RandomPick, TheWholeRangeOfCountsMapsOntoItsEnds)
{
    ScriptedGenerator generator;
    for (const int count : {1, 2, 3, 1000000, INT_MAX}) {
        SCOPED_TRACE(count);
        for (const std::int64_t position :
             {std::int64_t{1}, std::int64_t{count} / 2 + 1, std::int64_t{count}}) {
            generator.next(middleOfShare(static_cast<std::uint64_t>(position - 1), count));
            EXPECT_EQ(PickRandomPosition(count, generator), position);
        }
    }
    EXPECT_EQ(PickRandomPosition(0, generator), 0) << "no entry, no position";
    EXPECT_EQ(PickRandomPosition(-1, generator), 0);
}

TEST(RandomPick, OneEntryIsAlwaysPicked)
{
    std::mt19937_64 generator(7);
    for (int i = 0; i < 1000; ++i)
        ASSERT_EQ(PickRandomPosition(1, generator), 1);
}

// Each of N entries, the first and the last included, about 1/N of the draws.
TEST(RandomPick, EveryEntryIsEquallyLikely)
{
    constexpr int draws = 200000;
    for (const int count : {2, 3, 10}) {
        SCOPED_TRACE(count);
        std::mt19937_64 generator(20261215u + count);
        std::vector<int> hits(count + 1, 0);
        for (int i = 0; i < draws; ++i) {
            const int position = PickRandomPosition(count, generator);
            ASSERT_GE(position, 1);
            ASSERT_LE(position, count);
            ++hits[position];
        }
        const double expected = 1.0 / count;
        for (int position = 1; position <= count; ++position) {
            const double share = static_cast<double>(hits[position]) / draws;
            // Five standard deviations at this many draws is under 0.006; a rounding that halves the
            // ends is off by at least 1/(2N) - well outside.
            EXPECT_NEAR(share, expected, 0.006) << "position " << position;
        }
    }
}

} // namespace
