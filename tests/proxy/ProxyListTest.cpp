/*
 * Exercises a ProxyList by building it from plain rows with ListOf, changing it, and reading it
 * back with RowsOf to compare with rows worked out by simpler means. The small tests spell out the
 * expected rows; the larger ones start from RandomRows and predict the outcome with a vector, the
 * quadratic pass or a set. The random generators have fixed seeds, so a failure can be repeated.
 * Several tests append after a removal, because a wrong state left behind would show in the rows
 * that follow.
 */
#include "proxy/ProxyList.h"

#include "ProxyListRows.h"

#include <random>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using veltrane::ProxyList;

// The total that textBytes() must report: address, one byte for the colon, and port, summed over
// the rows.
std::size_t TextBytesOf(const Rows& rows)
{
    std::size_t bytes = 0;
    for (const auto& [address, port] : rows)
        bytes += address.size() + 1 + port.size();
    return bytes;
}

// The duplicate pass as a list view would run it with 1-based positions: n is taken once; for each
// i, walk j from the current end down to i + 1 and remove entry j when its address equals entry i's.
std::size_t QuadraticDuplicatePass(Rows& rows)
{
    const std::size_t before = rows.size();
    const std::size_t n = rows.size();
    // The list may shrink below n on the way; j then starts under i + 1, so the inner loop is
    // skipped and rows[i - 1] is not read. Because j walks downwards, an erase shifts only entries
    // that were already compared.
    for (std::size_t i = 1; i <= n; ++i) {
        for (std::size_t j = rows.size(); j >= i + 1; --j) {
            if (rows[j - 1].first == rows[i - 1].first)
                rows.erase(rows.begin() + static_cast<std::ptrdiff_t>(j - 1));
        }
    }
    return before - rows.size();
}

// Addresses from a small alphabet so that many repeat, with near-misses that must not count as
// repeats: a trailing blank, a capital letter, a longer text sharing the first 8 or 16 bytes.
Rows RandomRows(std::mt19937& random, std::size_t count, int distinct)
{
    static const char* const Stems[] = {
        "10.1.2.3", "10.1.2.3 ", " 10.1.2.3", "010.1.2.3",         "10.1.2.30",
        "A.1",      "a.1",       "",          "1.1.1.1.1.1.1.1.1", "1.1.1.1.1.1.1.1.2"};
    std::uniform_int_distribution<int> stem(0, static_cast<int>(std::size(Stems)) - 1);
    // Both ends are included, so at most 10 * (distinct + 1) addresses can occur: 10 for 0, 40 for
    // 3.
    std::uniform_int_distribution<int> suffix(0, distinct);
    std::uniform_int_distribution<int> port(1, 65535);
    Rows rows;
    for (std::size_t i = 0; i < count; ++i) {
        const int s = suffix(random);
        rows.emplace_back(std::string(Stems[stem(random)]) + (s == 0 ? "" : "." + std::to_string(s)),
                          std::to_string(port(random)));
    }
    return rows;
}

TEST(ProxyList, KeepsEntriesExactlyAndInOrder)
{
    const Rows rows = {{"10.1.2.3", "80"},
                       {" 10.1.2.3 ", " 80 "},
                       {"10.1.2.3", "80"},
                       {"10.1.2.3.4", "8080"},
                       {"10.1.2.3:80", ""}};
    const ProxyList list = ListOf(rows);
    EXPECT_EQ(list.size(), rows.size());
    EXPECT_EQ(RowsOf(list), rows);
    EXPECT_EQ(list.textBytes(), TextBytesOf(rows));
    // The address holds a colon itself and the port is empty, yet the separator is still written,
    // which leaves a colon at the end.
    EXPECT_EQ(list.proxyText(4), "10.1.2.3:80:");
}

TEST(ProxyList, HoldsMoreThan32767Entries)
{
    ProxyList list;
    for (int i = 0; i < 70000; ++i)
        list.append("10.1." + std::to_string(i / 250 + 1) + "." + std::to_string(i % 250 + 1), "80");
    ASSERT_EQ(list.size(), 70000u);
    // 69999 / 250 + 1 is 280 and 69999 % 250 + 1 is 250. The third number exceeds 255, so this
    // also relies on the list storing text without checking it as an address.
    EXPECT_EQ(list.address(69999), "10.1.280.250");
    list.removeAt(40000);
    EXPECT_EQ(list.address(40000), "10.1.161.2");
    EXPECT_EQ(list.size(), 69999u);
}

TEST(ProxyList, TruncateDropsTheTail)
{
    ProxyList list = ListOf({{"1.1.1.1", "1"}, {"2.2.2.2", "2"}, {"3.3.3.3", "3"}});
    // A length beyond the end leaves the list as it is.
    list.truncate(5);
    EXPECT_EQ(list.size(), 3u);
    list.truncate(1);
    EXPECT_EQ(RowsOf(list), (Rows{{"1.1.1.1", "1"}}));
    EXPECT_EQ(list.textBytes(), 9u);
    list.append("4.4.4.4", "4");
    EXPECT_EQ(RowsOf(list), (Rows{{"1.1.1.1", "1"}, {"4.4.4.4", "4"}}));
}

TEST(ProxyList, ClearEmptiesTheList)
{
    ProxyList list = ListOf({{"10.1.2.3", "80"}, {"10.1.2.4", "81"}});
    list.clear();
    EXPECT_TRUE(list.empty());
    EXPECT_EQ(list.textBytes(), 0u);
    list.append("10.1.2.5", "82");
    EXPECT_EQ(RowsOf(list), (Rows{{"10.1.2.5", "82"}}));
}

TEST(ProxyList, RemoveAtKeepsTheOthers)
{
    ProxyList list = ListOf({{"1.1.1.1", "1"}, {"2.2.2.2", "2"}, {"3.3.3.3", "3"}});
    list.removeAt(1);
    EXPECT_EQ(RowsOf(list), (Rows{{"1.1.1.1", "1"}, {"3.3.3.3", "3"}}));
    list.removeAt(1);
    list.removeAt(0);
    EXPECT_TRUE(list.empty());
    EXPECT_THROW(list.removeAt(0), std::out_of_range);
}

// Removal in several rounds on a list big enough that removed text is compacted away in between:
// every remaining entry must keep its own address and port, and appending afterwards still works.
TEST(ProxyList, RemoveFlaggedKeepsOrderAcrossCompactions)
{
    std::mt19937 random(7);
    Rows expected = RandomRows(random, 40000, 5000);
    ProxyList list = ListOf(expected);
    for (int round = 0; round < 6; ++round) {
        // Even rounds drop about a tenth, odd rounds about 70 percent, so the 40000 rows shrink to
        // roughly 36000, 10800, 9700, 2900, 2600 and 800.
        std::bernoulli_distribution drop(round % 2 ? 0.7 : 0.1);
        std::vector<bool> flags(list.size());
        Rows kept;
        for (std::size_t row = 0; row < flags.size(); ++row) {
            flags[row] = drop(random);
            if (!flags[row])
                kept.push_back(expected[row]);
        }
        list.removeFlagged(flags);
        expected = std::move(kept);
        // Stops at the first bad round: the next one indexes expected by the list's rows, so both
        // must have the same length.
        ASSERT_EQ(RowsOf(list), expected) << "round " << round;
        ASSERT_EQ(list.textBytes(), TextBytesOf(expected));

        list.append("10.9.9." + std::to_string(round + 1), "99");
        expected.emplace_back("10.9.9." + std::to_string(round + 1), "99");
    }
    ASSERT_EQ(RowsOf(list), expected);
}

TEST(ProxyList, RemoveFlaggedEdgeCases)
{
    ProxyList list = ListOf({{"1.1.1.1", "1"}, {"2.2.2.2", "2"}, {"3.3.3.3", "3"}});
    list.removeFlagged({false, false, false});
    EXPECT_EQ(list.size(), 3u);
    list.removeFlagged({true, false, true});
    EXPECT_EQ(RowsOf(list), (Rows{{"2.2.2.2", "2"}}));
    list.removeFlagged({true});
    EXPECT_TRUE(list.empty());
    list.append("4.4.4.4", "4");
    EXPECT_EQ(RowsOf(list), (Rows{{"4.4.4.4", "4"}}));
}

TEST(ProxyList, DuplicatePassKeepsTheFirstOfEachAddressWithItsPort)
{
    ProxyList list = ListOf({{"10.1.2.3", "81"},
                             {"10.1.2.3", "80"},
                             {"10.1.2.3", "8080"},
                             {"10.1.2.4", "80"},
                             {"10.1.2.3 ", "80"},
                             {"10.1.2.4", "80"}});
    EXPECT_EQ(list.removeDuplicateAddresses(), 3u);
    EXPECT_EQ(RowsOf(list), (Rows{{"10.1.2.3", "81"}, {"10.1.2.4", "80"}, {"10.1.2.3 ", "80"}}));
    EXPECT_EQ(list.removeDuplicateAddresses(), 0u);
    EXPECT_EQ(list.size(), 3u);
}

TEST(ProxyList, DuplicatePassMatchesTheQuadraticPassOnRandomLists)
{
    std::mt19937 random(12345);
    // Pairs of entry count and RandomRows' distinct. They run from empty and single lists through
    // {50, 0}, where 50 entries share ten addresses and at least 40 must go, to {3000, 3000},
    // where repeats are few.
    const std::pair<std::size_t, int> shapes[] = {{0, 1},  {1, 1},    {2, 0},     {2, 1},      {50, 0},
                                                  {50, 3}, {300, 20}, {300, 500}, {3000, 100}, {3000, 3000}};
    for (const auto& [count, distinct] : shapes) {
        for (int repeat = 0; repeat < 5; ++repeat) {
            Rows expected = RandomRows(random, count, distinct);
            ProxyList list = ListOf(expected);
            // The model pass changes expected in place, so the list has to be built from it first.
            const std::size_t expectedRemoved = QuadraticDuplicatePass(expected);
            ASSERT_EQ(list.removeDuplicateAddresses(), expectedRemoved) << count << " entries";
            ASSERT_EQ(RowsOf(list), expected) << count << " entries";
            ASSERT_EQ(list.textBytes(), TextBytesOf(expected));
        }
    }
}

// Too long for the quadratic pass in a test; the first-of-each rule is checked with a set instead.
TEST(ProxyList, DuplicatePassOnALargeList)
{
    std::mt19937 random(99);
    Rows rows = RandomRows(random, 200000, 40000);
    ProxyList list = ListOf(rows);
    Rows expected;
    std::unordered_set<std::string> seen;
    for (const auto& row : rows) {
        // insert reports true only for an address not seen before, which keeps the first row of
        // each address along with its port.
        if (seen.insert(row.first).second)
            expected.push_back(row);
    }
    EXPECT_EQ(list.removeDuplicateAddresses(), rows.size() - expected.size());
    EXPECT_EQ(RowsOf(list), expected);
}

} // namespace
