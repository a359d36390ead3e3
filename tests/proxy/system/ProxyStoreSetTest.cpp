#include "proxy/system/ProxyStoreSet.h"

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "proxy/system/MemoryProxyStore.h"
#include "proxy/system/ProxyOptionList.h"
#include "proxy/system/RefusingProxyStore.h"

using namespace veltrane;

namespace {

TEST(RefusingProxyStore, RefusesButCountsTheNotifications)
{
    RefusingProxyStore store;
    EXPECT_FALSE(store.apply(ProxyOptionList::forDirect("")));
    store.settingsChanged();
    store.refresh();
    EXPECT_EQ(store.applyCount(), 1);
    EXPECT_EQ(store.settingsChangedCount(), 1);
    EXPECT_EQ(store.refreshCount(), 1);
    EXPECT_FALSE(store.lastError().isEmpty());
}

TEST(MemoryProxyStore, KeepsServerAndBypassWhenSwitchedToDirect)
{
    auto state = std::make_shared<MemoryProxyState>();
    MemoryProxyStore store(state);

    ASSERT_TRUE(store.apply(ProxyOptionList::forProxy("", "10.1.2.3:80")));
    EXPECT_TRUE(state->usesProxy());
    EXPECT_EQ(state->flags, 3u);
    EXPECT_EQ(state->proxyServer, "10.1.2.3:80");
    EXPECT_EQ(state->proxyBypass, "local");

    ASSERT_TRUE(store.apply(ProxyOptionList::forDirect("")));
    EXPECT_FALSE(state->usesProxy());
    EXPECT_EQ(state->flags, 1u);
    EXPECT_EQ(state->proxyServer, "10.1.2.3:80");
    EXPECT_EQ(state->lastList, ProxyOptionList::forDirect(""));
}

class ProxyStoreSetTest : public ::testing::Test
{
protected:
    ProxyStoreSetTest()
    {
        auto refusing = std::make_unique<RefusingProxyStore>();
        refuser = refusing.get();
        set.add(std::make_unique<MemoryProxyStore>(state));
        set.add(std::move(refusing));
        set.add(std::make_unique<MemoryProxyStore>(state));
    }

    std::shared_ptr<MemoryProxyState> state = std::make_shared<MemoryProxyState>();
    RefusingProxyStore* refuser = nullptr;
    ProxyStoreSet set;
};

TEST_F(ProxyStoreSetTest, OneRefusalFailsTheSwitchWhileTheOthersStillApply)
{
    EXPECT_FALSE(set.apply(ProxyOptionList::forProxy("", "10.1.2.3:80")));
    EXPECT_EQ(state->applyCount, 2);
    EXPECT_EQ(state->proxyServer, "10.1.2.3:80");
    EXPECT_EQ(refuser->applyCount(), 1);
    EXPECT_TRUE(set.lastError().startsWith(QStringLiteral("refuse"))) << set.lastError().toStdString();
}

TEST_F(ProxyStoreSetTest, EveryStoreIsNotifiedAfterEveryStoreApplied)
{
    set.apply(ProxyOptionList::forDirect(""));
    set.settingsChanged();
    set.refresh();
    EXPECT_EQ(state->events, (std::vector<std::string>{"apply", "apply", "settingsChanged", "settingsChanged",
                                                       "refresh", "refresh"}));
    EXPECT_EQ(refuser->settingsChangedCount(), 1);
    EXPECT_EQ(refuser->refreshCount(), 1);
}

TEST(ProxyStoreSet, SucceedsWhenEveryStoreAccepts)
{
    auto state = std::make_shared<MemoryProxyState>();
    ProxyStoreSet set;
    set.add(std::make_unique<MemoryProxyStore>(state));
    set.add(std::make_unique<MemoryProxyStore>(state));
    EXPECT_TRUE(set.apply(ProxyOptionList::forDirect("")));
    EXPECT_TRUE(set.lastError().isEmpty());
    EXPECT_EQ(set.name(), QStringLiteral("memory + memory"));
    EXPECT_TRUE(set.isDesktopStore());
}

} // namespace
