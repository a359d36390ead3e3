/*
 * Pins the content of the option lists that the stores receive: which options are present, their
 * order and numbers, and that texts pass through unchanged.
 */
#include "proxy/system/ProxyOptionList.h"

#include <gtest/gtest.h>

using veltrane::ProxyOptionList;

namespace {

TEST(ProxyOptionList, ProxyListCarriesFlagsServerAndBypassInOrder)
{
    const ProxyOptionList list = ProxyOptionList::forProxy("", "10.1.2.3:80");

    EXPECT_EQ(list.connectionName(), "");
    ASSERT_EQ(list.optionCount(), 3u);
    // Options are checked by position and by raw number, so reordering them or renumbering an
    // option fails here.
    const auto& o = list.options();
    EXPECT_EQ(o[0].option, 1u);
    EXPECT_EQ(o[0].number, 3u); // direct + proxy
    EXPECT_EQ(o[1].option, 2u);
    EXPECT_EQ(o[1].text, "10.1.2.3:80");
    EXPECT_EQ(o[2].option, 3u);
    EXPECT_EQ(o[2].text, "local");

    EXPECT_TRUE(list.usesProxy());
    EXPECT_EQ(list.proxyServer(), "10.1.2.3:80");
    EXPECT_EQ(list.proxyBypass(), "local");
}

TEST(ProxyOptionList, ServerTextAndConnectionNameArePassedExactlyAsGiven)
{
    // The blanks, the zeros, the fraction and the third field must survive, since the list does no
    // parsing.
    const ProxyOptionList list = ProxyOptionList::forProxy("VPN 1", " 010.1.2.3 :80.5:99 ");
    EXPECT_EQ(list.connectionName(), "VPN 1");
    EXPECT_EQ(list.proxyServer(), " 010.1.2.3 :80.5:99 ");
}

TEST(ProxyOptionList, DirectListCarriesOnlyTheDirectFlag)
{
    const ProxyOptionList list = ProxyOptionList::forDirect("");

    ASSERT_EQ(list.optionCount(), 1u);
    EXPECT_EQ(list.options()[0].option, 1u);
    EXPECT_EQ(list.options()[0].number, 1u);
    EXPECT_FALSE(list.usesProxy());
    // An absent server differs from an empty one: a switch to direct says nothing about the stored
    // server.
    EXPECT_FALSE(list.proxyServer().has_value());
    EXPECT_FALSE(list.proxyBypass().has_value());
}

TEST(ProxyOptionList, SettingsToPutBackLeaveOutTextsThatWereNotStored)
{
    // 11 is 3 (direct + proxy) plus a further bit of 8, which must not be lost.
    const ProxyOptionList full = ProxyOptionList::forSettings("", 11, "10.1.2.3:80", "local;*.corp");
    EXPECT_EQ(full.flags(), 11u);
    EXPECT_EQ(full.proxyServer(), "10.1.2.3:80");
    EXPECT_EQ(full.proxyBypass(), "local;*.corp");

    // Empty texts add no option, so only the flags remain and the list equals the direct one.
    const ProxyOptionList flagsOnly = ProxyOptionList::forSettings("", 1, "", "");
    EXPECT_EQ(flagsOnly, ProxyOptionList::forDirect(""));
}

} // namespace
