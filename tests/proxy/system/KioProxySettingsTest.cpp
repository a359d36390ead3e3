#include "proxy/system/KioProxySettings.h"

#include <string>

#include <gtest/gtest.h>

using veltrane::ProxyOptionList;
namespace Kio = veltrane::KioProxySettings;

namespace {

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
    EXPECT_NE(text->find("\nhttpProxy=http://10.1.2.3 82\n"), std::string::npos) << *text;
}

TEST(KioProxySettings, OffChangesOnlyTheProxyType)
{
    const std::string on = *Kio::Apply(Existing, ProxyOptionList::forProxy("", "10.1.2.3:80"));
    std::string expected = on;
    expected.replace(expected.find("ProxyType=1"), 11, "ProxyType=0");

    EXPECT_EQ(Kio::Apply(on, ProxyOptionList::forDirect("")), expected);
    EXPECT_EQ(Kio::Apply("", ProxyOptionList::forDirect("")), "[Proxy Settings]\nProxyType=0\n");
}

TEST(KioProxySettings, RefusesAServerWithoutUsableHostAndPort)
{
    for (const char* server : {"10.1.2.3", "10.1.2.3:0", ":80", "10.1.2.3:x"}) {
        EXPECT_FALSE(Kio::Apply(Existing, ProxyOptionList::forProxy("", server)).has_value()) << server;
    }
}

} // namespace
