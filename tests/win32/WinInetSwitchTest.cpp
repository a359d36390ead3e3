/*
 * Runs WinInetSwitch on a store set that holds one memory store, and reads the outcome from the
 * state that store shares with the fixture. Tests preset the state, switch the proxy on or off,
 * then compare texts, flags and counters.
 */
#include "win32/WinInetSwitch.h"

#include "proxy/system/MemoryProxyStore.h"

#include <gtest/gtest.h>

namespace {

using veltrane::ProxyOptionList;

struct SwitchFixture : ::testing::Test
{
    // Must be declared before proxy, whose initialiser runs during construction and already copies
    // this pointer.
    std::shared_ptr<veltrane::MemoryProxyState> state = std::make_shared<veltrane::MemoryProxyState>();
    win32::WinInetSwitch proxy{[this] {
        auto stores = std::make_unique<veltrane::ProxyStoreSet>();
        stores->add(std::make_unique<veltrane::MemoryProxyStore>(state));
        return stores;
    }()};
};

TEST_F(SwitchFixture, AProxyReachesTheStoreInPlainDecimalWithLocalAddedToTheUsersBypassList)
{
    state->proxyBypass = "intranet.test;*.corp";
    ASSERT_TRUE(proxy.SetConnectionOptions("010.001.002.004:00081"));
    EXPECT_EQ(state->flags, ProxyOptionList::ProxyTypeDirect | ProxyOptionList::ProxyTypeProxy);
    EXPECT_EQ(state->proxyServer, "10.1.2.4:81");
    EXPECT_EQ(state->proxyBypass, "intranet.test;*.corp;local");
    // Once there, "local" is not added again.
    ASSERT_TRUE(proxy.SetConnectionOptions("10.1.2.3:80"));
    EXPECT_EQ(state->proxyBypass, "intranet.test;*.corp;local");
    // One notice of each kind for each of the two switches.
    EXPECT_EQ(state->settingsChangedCount, 2);
    EXPECT_EQ(state->refreshCount, 2);
}

TEST_F(SwitchFixture, OffLeavesServerAndBypassAsTheyWere)
{
    ASSERT_TRUE(proxy.SetConnectionOptions("10.1.2.3:80"));
    ASSERT_TRUE(proxy.DisableConnectionProxy());
    EXPECT_EQ(state->flags, ProxyOptionList::ProxyTypeDirect);
    // Only the flags went back to direct; the address from the first call is still there.
    EXPECT_EQ(state->proxyServer, "10.1.2.3:80");
    EXPECT_EQ(state->proxyBypass, "local");
}

TEST_F(SwitchFixture, ARefusedOrUnusableProxyChangesNothing)
{
    state->proxyServer = "10.9.9.9:3128";
    EXPECT_FALSE(proxy.SetConnectionOptions("1.2.3.4.5:80")); // names no machine
    // The address has five parts, so it is turned down before the store is asked.
    EXPECT_EQ(state->applyCount, 0);
    state->refuses = true;
    EXPECT_FALSE(proxy.SetConnectionOptions("10.1.2.3:80"));
    EXPECT_EQ(state->proxyServer, "10.9.9.9:3128");
    EXPECT_EQ(state->flags, ProxyOptionList::ProxyTypeDirect);
    // Running programs are told even of a refused change.
    EXPECT_EQ(state->settingsChangedCount, 1);
}

} // namespace
