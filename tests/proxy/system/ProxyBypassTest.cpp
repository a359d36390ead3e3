/*
 * Checks that merging bypass entries into a user's list leaves that list's own entries and order
 * alone, and that the comma split and the join cope with blanks and empty input.
 */
#include "proxy/system/ProxyBypass.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

using namespace veltrane;
using List = std::vector<std::string>;

namespace {

// Matching ignores case and outer blanks, so "LOCAL" and " local " already count as local. The
// user's entries are not tidied, while " local ; b;;" is split at semicolons, trimmed and freed of
// empty pieces.
TEST(ProxyBypass, TheUsersEntriesStayAndLocalIsAddedOnlyWhenMissing)
{
    struct Case
    {
        List user;
        const char* bypass;
        List expected;
    } const cases[] = {
        {{}, "local", {"local"}},
        {{"localhost", "127.0.0.0/8", "::1"}, "local", {"localhost", "127.0.0.0/8", "::1", "local"}},
        {{"*.corp.example", "local", "10.0.0.0/8"}, "local", {"*.corp.example", "local", "10.0.0.0/8"}},
        {{"LOCAL"}, "local", {"LOCAL"}},
        {{" local "}, "local", {" local "}},
        {{"a"}, " local ; b;;", {"a", "local", "b"}},
        {{"a", "a"}, "", {"a", "a"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(WithBypassEntries(c.user, c.bypass), c.expected) << c.bypass;
    }
}

TEST(ProxyBypass, CommaListsAreSplitAndTrimmed)
{
    EXPECT_EQ(SplitCommaList("localhost, 127.0.0.1 ,,.example.com"),
              (List{"localhost", "127.0.0.1", ".example.com"}));
    EXPECT_EQ(SplitCommaList(""), List{});
    EXPECT_EQ(JoinBypassEntries({"a", "b"}, ","), "a,b");
    EXPECT_EQ(JoinBypassEntries({}), "");
}

} // namespace
