// The Qt-free parts of the browser: the request heads of the forwarding point, the address filter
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
        const char* requestLine;
        const char* host;
        int port;
        const char* path;
    } cases[] = {
        {"CONNECT example.com:443 HTTP/1.1", "example.com", 443, ""},
        {"CONNECT [::1]:8443 HTTP/1.1", "::1", 8443, ""},
        {"GET http://veltrane.test/ HTTP/1.1", "veltrane.test", 80, "/"},
        {"GET http://veltrane.test HTTP/1.1", "veltrane.test", 80, "/"},
        {"GET http://127.0.0.1:8080/a/b?c=d HTTP/1.1", "127.0.0.1", 8080, "/a/b?c=d"},
        {"GET http://host?q=1 HTTP/1.1", "host", 80, "/?q=1"},
        {"POST HTTP://Host.Example:81/x#frag HTTP/1.0", "Host.Example", 81, "/x"},
        {"GET http://[::1]:9/ HTTP/1.1", "::1", 9, "/"},
    };
    for (const auto& c : cases) {
        const std::string head = std::string(c.requestLine) + "\r\nHost: h\r\n\r\n";
        const auto request = ProxyRequestHead::parse(head);
        ASSERT_TRUE(request) << c.requestLine;
        EXPECT_EQ(request->host, c.host) << c.requestLine;
        EXPECT_EQ(request->port, c.port) << c.requestLine;
        EXPECT_EQ(request->path, c.path) << c.requestLine;
    }
}

TEST(ProxyRequestHead, RefusesWhatABrowserDoesNotSendToAProxy)
{
    for (const char* head : {
             "GET / HTTP/1.1\r\nHost: a\r\n\r\n",               // origin form: not for a proxy
             "GET https://a/ HTTP/1.1\r\n\r\n",                 // https goes through CONNECT
             "CONNECT a HTTP/1.1\r\n\r\n",                      // tunnel without a port
             "CONNECT a:0 HTTP/1.1\r\n\r\n",                    // port out of range
             "CONNECT a:65536 HTTP/1.1\r\n\r\n",                //
             "CONNECT a:8x HTTP/1.1\r\n\r\n",                   //
             "GET http://a/ SPDY/3\r\n\r\n",                    // not HTTP/1.x
             "GET http://a/\r\n\r\n",                           // no version
             "GET http://a/ HTTP/1.1\r\nno colon here\r\n\r\n", // broken header
             "GET http://:80/ HTTP/1.1\r\n\r\n",                // no host
             "GET http://a/ HTTP/1.1\r\nHost: a\r\n",           // incomplete
         }) {
        EXPECT_FALSE(ProxyRequestHead::parse(head)) << head;
    }
}

TEST(ProxyRequestHead, EndsEveryPlainRequestAfterItsResponseSoTheNextOneIsRoutedAfresh)
{
    const std::string head = "GET http://veltrane.test:8080/p?q HTTP/1.1\r\n"
                             "Host: veltrane.test:8080\r\n"
                             "Proxy-Connection: keep-alive\r\n"
                             "Connection: keep-alive\r\n"
                             "Keep-Alive: 300\r\n"
                             "Proxy-Authorization: Basic eA==\r\n"
                             "Accept: */*\r\n\r\n";
    const auto request = ProxyRequestHead::parse(head);
    ASSERT_TRUE(request);
    EXPECT_EQ(request->forUpstreamProxy(), "GET http://veltrane.test:8080/p?q HTTP/1.1\r\n"
                                           "Host: veltrane.test:8080\r\n"
                                           "Proxy-Authorization: Basic eA==\r\n"
                                           "Accept: */*\r\n"
                                           "Connection: close\r\nProxy-Connection: close\r\n\r\n");
    EXPECT_EQ(request->forOrigin(), "GET /p?q HTTP/1.1\r\n"
                                    "Host: veltrane.test:8080\r\n"
                                    "Accept: */*\r\n"
                                    "Connection: close\r\n\r\n");
}

TEST(ProxyRequestHead, PassesATunnelRequestOnUnchangedButForItsConnectionHeaders)
{
    const auto request = ProxyRequestHead::parse("CONNECT a:443 HTTP/1.1\r\nHost: a:443\r\n"
                                                 "Proxy-Connection: keep-alive\r\n\r\n");
    ASSERT_TRUE(request);
    EXPECT_TRUE(request->isTunnel());
    EXPECT_EQ(request->forUpstreamProxy(), "CONNECT a:443 HTTP/1.1\r\nHost: a:443\r\n\r\n");
}

TEST(ProxyRequestHead, FindsTheEndOfAHeadOnlyOnceItHasArrived)
{
    EXPECT_FALSE(ProxyRequestHead::headLength("GET http://a/ HTTP/1.1\r\nHost: a\r\n"));
    EXPECT_EQ(ProxyRequestHead::headLength("GET http://a/ HTTP/1.1\r\n\r\nBODY"), 26u);
}

TEST(NeverResolvedNames, AreNamesUnderInvalidOnly)
{
    for (const char* name : {"veltrane.invalid", "INVALID", "a.b.invalid", "veltrane.invalid."})
        EXPECT_TRUE(veltrane::IsNeverResolvedName(name)) << name;
    // ".test" and ".example" names may be mapped by the user's own hosts file or resolver.
    for (const char* name : {"veltrane.test", "a.b.example", "example.com", "notinvalid", "invalid.com",
                             "127.0.0.1", "localhost"})
        EXPECT_FALSE(veltrane::IsNeverResolvedName(name)) << name;
}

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
    range.report(-1, 500);
    EXPECT_EQ(range.max(), 500.0f);
    EXPECT_EQ(range.value(), 100.0f) << "-1 is refused";
    range.report(0, 0);
    EXPECT_EQ(range.max(), 500.0f) << "a maximum of 0 is refused";
    EXPECT_EQ(range.value(), 0.0f);
    range.report(501, 500);
    EXPECT_EQ(range.value(), 0.0f) << "beyond the maximum is refused";
    range.report(250, -3);
    EXPECT_EQ(range.max(), 500.0f);
    EXPECT_EQ(range.value(), 250.0f);
    range.report(80, 50);
    EXPECT_EQ(range.max(), 50.0f);
    EXPECT_EQ(range.value(), 50.0f) << "the position follows a maximum that drops below it";
}

} // namespace
