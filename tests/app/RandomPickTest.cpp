// The random pick: every entry of the list equally likely.
#include "app/RandomPick.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

namespace {

using veltrane::RandomPosition;

TEST(RandomPick, MapsTheWholeUnitRangeOntoEveryPosition)
{
    const float belowOne = std::nextafter(1.0f, 0.0f);
    EXPECT_EQ(RandomPosition(1, 0.0f), 1);
    EXPECT_EQ(RandomPosition(1, belowOne), 1);
    EXPECT_EQ(RandomPosition(3, 0.0f), 1);
    EXPECT_EQ(RandomPosition(3, 0.33f), 1);
    EXPECT_EQ(RandomPosition(3, 0.34f), 2);
    EXPECT_EQ(RandomPosition(3, 0.67f), 3);
    EXPECT_EQ(RandomPosition(3, belowOne), 3);
    EXPECT_EQ(RandomPosition(10, 0.95f), 10);
    EXPECT_EQ(RandomPosition(100000, belowOne), 100000);
    EXPECT_EQ(RandomPosition(2, 1.0f), 2) << "a generator that reaches 1 still picks an entry";
    EXPECT_EQ(RandomPosition(0, 0.5f), 0) << "no entry, no position";
}

TEST(RandomPick, UnitFloatStaysBelowOne)
{
    EXPECT_EQ(veltrane::UnitFloat(0), 0.0f);
    EXPECT_LT(veltrane::UnitFloat(0xFFFFFFFFu), 1.0f);
    EXPECT_EQ(RandomPosition(7, veltrane::UnitFloat(0xFFFFFFFFu)), 7);
}

TEST(RandomPick, OneEntryIsAlwaysPicked)
{
    std::mt19937 generator(7);
    for (int i = 0; i < 1000; ++i)
        ASSERT_EQ(veltrane::PickRandomPosition(1, generator), 1);
}

// Each of N entries, the first and the last included, about 1/N of the draws.
TEST(RandomPick, EveryEntryIsEquallyLikely)
{
    constexpr int draws = 200000;
    for (const int count : {2, 3, 10}) {
        SCOPED_TRACE(count);
        std::mt19937 generator(20261215u + count);
        std::vector<int> hits(count + 1, 0);
        for (int i = 0; i < draws; ++i) {
            const int position = veltrane::PickRandomPosition(count, generator);
            ASSERT_GE(position, 1);
            ASSERT_LE(position, count);
            ++hits[position];
        }
        const double expected = 1.0 / count;
        for (int position = 1; position <= count; ++position) {
            const double share = static_cast<double>(hits[position]) / draws;
            // Five standard deviations at this many draws is under 0.006; the old rounding was off
            // by at least 1/(2N) - well outside - for the first and the last entry.
            EXPECT_NEAR(share, expected, 0.006) << "position " << position;
        }
    }
}

} // namespace
