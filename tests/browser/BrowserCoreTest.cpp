// The Qt-free parts of the browser: the request targets of the forwarding point, the address filter
// and the progress range.
#include "browser/BlockedAddress.h"
#include "browser/ProgressRange.h"
#include "browser/ProxyRequestHead.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using veltrane::ProxyRequestHead;

TEST(ProxyRequestHead, ReadsTunnelsAndPlainRequestsOfEveryAddressForm)
{
    const struct
    {
        const char* method;
        const char* target;
        const char* host;
        int port;
        const char* path;
    } cases[] = {
        {"CONNECT", "example.com:443", "example.com", 443, ""},
        {"CONNECT", "[::1]:8443", "::1", 8443, ""},
        {"GET", "http://veltrane.test/", "veltrane.test", 80, "/"},
        {"GET", "http://veltrane.test", "veltrane.test", 80, "/"},
        {"GET", "http://127.0.0.1:8080/a/b?c=d", "127.0.0.1", 8080, "/a/b?c=d"},
        {"GET", "http://host?q=1", "host", 80, "/?q=1"},
        {"POST", "HTTP://Host.Example:81/x#frag", "Host.Example", 81, "/x"},
        {"GET", "http://[::1]:9/", "::1", 9, "/"},
    };
    for (const auto& c : cases) {
        const auto request = ProxyRequestHead::read(c.method, c.target);
        // Stops at a refused target, because the checks below dereference the result.
        ASSERT_TRUE(request) << c.target;
        EXPECT_EQ(request->host, c.host) << c.target;
        EXPECT_EQ(request->port, c.port) << c.target;
        EXPECT_EQ(request->path, c.path) << c.target;
    }
    // The brackets removed from the host come back here, since "::1:9" would not show where the
    // address ends and the port begins.
    EXPECT_EQ(ProxyRequestHead::read("GET", "http://[::1]:9/")->authority(), "[::1]:9");
    // The port is written out even when it is the default and the target did not name it.
    EXPECT_EQ(ProxyRequestHead::read("GET", "http://a.b/")->authority(), "a.b:80");
}

// A refusal is an empty result, not a partly filled one. The ports cover both edges, with 0 below
// the range and 65536 one above the highest, 65535, and an encoded line break in a host is refused
// like a raw one.
TEST(ProxyRequestHead, RefusesWhatABrowserDoesNotSendToAProxy)
{
    const struct
    {
        const char* method;
        const char* target;
    } cases[] = {
        {"GET", "/"},                  // origin form: not for a proxy
        {"GET", "https://a/"},         // https goes through CONNECT
        {"CONNECT", "a"},              // tunnel without a port
        {"CONNECT", "a:0"},            // port out of range
        {"CONNECT", "a:65536"},        //
        {"CONNECT", "a:8x"},           //
        {"CONNECT", "a:"},             //
        {"CONNECT", "a\r:443"},        // no host name has a control character
        {"CONNECT", "[::1"},           //
        {"CONNECT", "[x]:443"},        //
        {"GET", "http://:80/"},        // no host
        {"GET", "http://user@a/"},     // credentials are never a proxy's
        {"GET", "http://a b/"},        //
        {"GET", "http://a%0d%0aX:1/"}, //
    };
    for (const auto& c : cases)
        EXPECT_FALSE(ProxyRequestHead::read(c.method, c.target)) << c.target;
}

// The last label decides, in any letter case and with or without a final dot. "notinvalid" only
// ends in the same letters, and "invalid.com" has the label in the wrong place.
TEST(NeverResolvedNames, AreNamesUnderInvalidOnly)
{
    for (const char* name : {"veltrane.invalid", "INVALID", "a.b.invalid", "veltrane.invalid."})
        EXPECT_TRUE(veltrane::IsNeverResolvedName(name)) << name;
    // ".test" and ".example" names may be mapped by the user's own hosts file or resolver.
    for (const char* name : {"veltrane.test", "a.b.example", "example.com", "notinvalid", "invalid.com",
                             "127.0.0.1", "localhost"})
        EXPECT_FALSE(veltrane::IsNeverResolvedName(name)) << name;
}

// The substrings are ".avi", ".wmv" and "youtube". The dot counts, so "/avi" passes while
// "a.avi.html" is blocked, and a match in the query is enough.
TEST(BlockedAddress, MatchesTheThreeSubstringsAnywhereAndOnlyInTheirOwnCase)
{
    const struct
    {
        const char16_t* address;
        bool blocked;
    } cases[] = {
        {u"http://host/clip.avi", true},    {u"http://host/clip.wmv", true},
        {u"http://www.youtube.com/", true}, {u"http://host/watch?site=youtube", true},
        {u"http://host/a.avi.html", true},  {u"http://host/clip.AVI", false},
        {u"http://host/clip.Wmv", false},   {u"http://www.YouTube.com/", false},
        {u"http://host/avi", false},        {u"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(veltrane::IsBlockedAddress(c.address), c.blocked);
}

TEST(ProgressRange, RefusesMaximaAndPositionsOutsideTheRangeAndKeepsTheOtherStep)
{
    veltrane::ProgressRange range(100, 100); // after start-up: full
    // The position comes first and the maximum second, and each is judged on its own: 500 is taken
    // although -1 is not.
    range.report(-1, 500);
    EXPECT_EQ(range.max(), 500.0f);
    EXPECT_EQ(range.value(), 100.0f) << "-1 is refused";
    range.report(0, 0);
    EXPECT_EQ(range.max(), 500.0f) << "a maximum of 0 is refused";
    EXPECT_EQ(range.value(), 0.0f);
    // A position past the end is ignored and not cut down to the maximum, so the value stays at 0
    // instead of going to 500.
    range.report(501, 500);
    EXPECT_EQ(range.value(), 0.0f) << "beyond the maximum is refused";
    // The refused maximum of -3 leaves 500 in force, and 250 fits within that.
    range.report(250, -3);
    EXPECT_EQ(range.max(), 500.0f);
    EXPECT_EQ(range.value(), 250.0f);
    // 80 does not fit under the new maximum of 50, and the earlier position of 250 cannot stay
    // either, so the value ends at 50.
    range.report(80, 50);
    EXPECT_EQ(range.max(), 50.0f);
    EXPECT_EQ(range.value(), 50.0f) << "the position follows a maximum that drops below it";
}

} // namespace
