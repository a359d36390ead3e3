/*
 * Checks the pure text step between proxy options and KDE's settings: Apply takes the old text and
 * the options and returns the new text, or no value when the server cannot be used, and Read turns
 * a text into a ProxyReading. Several tests feed the result of one Apply into the next, as happens
 * when a user switches repeatedly. Switching off changes only ProxyType, so Read still finds the
 * server and the bypass list afterwards.
 */
#include "proxy/system/KioProxySettings.h"

#include <string>

#include <gtest/gtest.h>

using veltrane::ProxyOptionList;
namespace Kio = veltrane::KioProxySettings;

namespace {

// ProxyType and ReversedException hold values that a set must overwrite; the comment, the script
// and the SOCKS entry must survive it.
const std::string Existing = "[Cache]\nUseCache=false\n\n"
                             "[Proxy Settings]\n"
                             "# keep me\n"
                             "ProxyType=3\n"
                             "Proxy Config Script=http://wpad/wpad.dat\n"
                             "ReversedException=true\n"
                             "socksProxy=socks://9.9.9.9 1080\n";

TEST(KioProxySettings, SetWritesManualProxiesAsKdesSettingsPageDoes)
{
    const std::optional<std::string> text =
        Kio::Apply(Existing, ProxyOptionList::forProxy("", "10.1.2.3:80"));
    ASSERT_TRUE(text.has_value());
    EXPECT_EQ(*text, "[Cache]\nUseCache=false\n\n"
                     "[Proxy Settings]\n"
                     "# keep me\n"
                     "ProxyType=1\n"
                     "Proxy Config Script=http://wpad/wpad.dat\n"
                     "ReversedException=false\n"
                     "socksProxy=socks://9.9.9.9 1080\n"
                     "httpProxy=http://10.1.2.3 80\n"
                     "httpsProxy=http://10.1.2.3 80\n"
                     "ftpProxy=http://10.1.2.3 80\n"
                     "NoProxyFor=local\n");
}

TEST(KioProxySettings, PortIsWrittenAsTheRoundedNumberKioReads)
{
    // KIO takes the text after the last blank as the port only when it is all digits.
    const std::optional<std::string> text =
        Kio::Apply("", ProxyOptionList::forProxy("", " 10.1.2.3 : 81.5 "));
    ASSERT_TRUE(text.has_value());
    // The blanks around host and port are dropped, and 81.5 is rounded up to 82. The line breaks
    // in the search text make it match a whole line, so "820" would not pass.
    EXPECT_NE(text->find("\nhttpProxy=http://10.1.2.3 82\n"), std::string::npos) << *text;
}

TEST(KioProxySettings, OffChangesOnlyTheProxyType)
{
    const std::string on = *Kio::Apply(Existing, ProxyOptionList::forProxy("", "10.1.2.3:80"));
    std::string expected = on;
    // 11 is the length of "ProxyType=1".
    expected.replace(expected.find("ProxyType=1"), 11, "ProxyType=0");

    EXPECT_EQ(Kio::Apply(on, ProxyOptionList::forDirect("")), expected);
    EXPECT_EQ(Kio::Apply("", ProxyOptionList::forDirect("")), "[Proxy Settings]\nProxyType=0\n");
}

TEST(KioProxySettings, LeadingZerosReachKioAsThePlainAddressAndPort)
{
    const std::optional<std::string> text =
        Kio::Apply("", ProxyOptionList::forProxy("", "010.001.002.003:00080"));
    ASSERT_TRUE(text.has_value());
    // Many address parsers read a leading zero as octal, so 010 would mean 8 and lead to another
    // host.
    EXPECT_NE(text->find("\nhttpProxy=http://10.1.2.3 80\n"), std::string::npos) << *text;
    // Covers the other proxy keys too, not just httpProxy.
    EXPECT_EQ(text->find("010"), std::string::npos) << *text;
}

TEST(KioProxySettings, TheUsersBypassListIsKeptAndLocalAddedOnce)
{
    // The blank before ".corp.example" is dropped when the list is written again, and "local" goes
    // to the end.
    const std::string user = "[Proxy Settings]\nNoProxyFor=localhost,127.0.0.1, .corp.example\nProxyType=0\n";
    const std::string on = *Kio::Apply(user, ProxyOptionList::forProxy("", "10.1.2.3:80"));
    EXPECT_NE(on.find("\nNoProxyFor=localhost,127.0.0.1,.corp.example,local\n"), std::string::npos) << on;

    // A second switch does not add it again, and switching off leaves the list alone.
    const std::string again = *Kio::Apply(on, ProxyOptionList::forProxy("", "10.4.5.6:81"));
    EXPECT_NE(again.find("\nNoProxyFor=localhost,127.0.0.1,.corp.example,local\n"), std::string::npos)
        << again;
    const std::string off = *Kio::Apply(again, ProxyOptionList::forDirect(""));
    EXPECT_NE(off.find("\nNoProxyFor=localhost,127.0.0.1,.corp.example,local\n"), std::string::npos) << off;
}

TEST(KioProxySettings, ReadGivesTypeServerAndBypass)
{
    using veltrane::ProxyReading;
    const std::string on =
        *Kio::Apply("[Proxy Settings]\nNoProxyFor=a,b\n", ProxyOptionList::forProxy("", "10.1.2.3:80"));
    EXPECT_EQ(Kio::Read(on), (ProxyReading{3, "10.1.2.3:80", "a;b;local"}));
    EXPECT_EQ(Kio::Read(*Kio::Apply(on, ProxyOptionList::forDirect(""))),
              (ProxyReading{1, "10.1.2.3:80", "a;b;local"}));
    // A text without the group reads the same as a proxy that is off, with no server and no list.
    EXPECT_EQ(Kio::Read(""), (ProxyReading{1, "", ""}));
    EXPECT_TRUE(Kio::Read("[Proxy Settings]\nProxyType=2\n").automatic());
    // The ProxyType=1 stands in another group and must not count.
    EXPECT_FALSE(Kio::Read("[Other]\nProxyType=1\n").usesProxy());
}

TEST(KioProxySettings, RefusesAServerWithoutUsableHostAndPort)
{
    // In order: no port, port zero, no host, a port that is no number, and an address of five
    // parts.
    for (const char* server : {"10.1.2.3", "10.1.2.3:0", ":80", "10.1.2.3:x", "10.1.2.3.4:80"}) {
        EXPECT_FALSE(Kio::Apply(Existing, ProxyOptionList::forProxy("", server)).has_value()) << server;
    }
}

} // namespace
