/*
 * Checks that a set of stores changes all of them or none, and what each store sees on the way.
 * The set applies a list store by store; at a refusal it stops, puts back the stores already
 * changed and reports the reason. Notifications are separate calls that the caller makes after
 * apply, and they reach every store whatever the result was. The memory stores share their state
 * with the test, which reads the recorded events and values from it.
 */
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
    EXPECT_FALSE(store.lastError().empty());
}

// Three stores with states of their own; the middle one can be told to refuse.
class ProxyStoreSetTest : public ::testing::Test
{
protected:
    ProxyStoreSetTest()
    {
        for (auto& state : states) {
            // The pointer is kept here as well as in the store, so the test can still reach the
            // state once the set owns the store.
            state = std::make_shared<MemoryProxyState>();
            set.add(std::make_unique<MemoryProxyStore>(state));
        }
    }

    // Writes the states directly instead of applying a list, so the event logs stay empty and
    // later show just the calls of the set. The bypass "mine" differs from the "local" of a new
    // proxy list, which makes a forgotten rollback visible.
    void setEach(const char* server)
    {
        for (auto& state : states) {
            state->flags = ProxyOptionList::ProxyTypeDirect | ProxyOptionList::ProxyTypeProxy;
            state->proxyServer = server;
            state->proxyBypass = "mine";
        }
    }

    std::shared_ptr<MemoryProxyState> states[3];
    ProxyStoreSet set;
};

TEST_F(ProxyStoreSetTest, EveryStoreTakesTheListWhenNoneRefuses)
{
    EXPECT_TRUE(set.apply(ProxyOptionList::forProxy("", "10.1.2.3:80")));
    for (const auto& state : states) {
        EXPECT_TRUE(state->usesProxy());
        EXPECT_EQ(state->proxyServer, "10.1.2.3:80");
    }
    // A successful change leaves no error text behind.
    EXPECT_TRUE(set.lastError().empty());
    EXPECT_EQ(set.name(), "memory + memory + memory");
}

TEST_F(ProxyStoreSetTest, ARefusalPutsBackTheStoresThatHadTakenTheChangeAndSparesTheRest)
{
    setEach("10.9.9.9:99");
    // With the middle store refusing, one store lies on each side: the first has to be put back
    // and the third must not be reached.
    states[1]->refuses = true;

    EXPECT_FALSE(set.apply(ProxyOptionList::forProxy("", "10.1.2.3:80")));

    for (const auto& state : states) {
        EXPECT_TRUE(state->usesProxy());
        EXPECT_EQ(state->proxyServer, "10.9.9.9:99");
        EXPECT_EQ(state->proxyBypass, "mine");
    }
    // Equal values alone would not tell a rollback from a store that was skipped; the events do.
    EXPECT_EQ(states[0]->events, (std::vector<std::string>{"apply", "rollback"}));
    EXPECT_EQ(states[1]->events, (std::vector<std::string>{"refused"}));
    EXPECT_TRUE(states[2]->events.empty()) << "a store after the refusal is not touched";
    EXPECT_EQ(set.lastError(), "memory: the store was told to refuse");
}

TEST_F(ProxyStoreSetTest, ARefusedSwitchOffLeavesTheProxyOnEverywhere)
{
    setEach("10.9.9.9:99");
    // The last store refuses, so two stores are already direct and both must return to the proxy.
    states[2]->refuses = true;

    EXPECT_FALSE(set.apply(ProxyOptionList::forDirect("")));
    for (const auto& state : states) {
        EXPECT_TRUE(state->usesProxy());
    }
}

TEST_F(ProxyStoreSetTest, AStoreThatCannotBePutBackIsNamed)
{
    ProxyStoreSet mixed;
    auto state = std::make_shared<MemoryProxyState>();
    // A store whose state could not be read before the change offers no way back.
    class Unreadable final : public SystemProxyStore
    {
    public:
        bool apply(const ProxyOptionList&) override { return true; }
        void settingsChanged() override {}
        void refresh() override {}
        std::optional<ProxyReading> read() override { return std::nullopt; }
        // An empty function means that there is no way back. The contract tests require the
        // opposite of the real stores.
        Rollback saveForRollback() override { return {}; }
        std::string name() const override { return "unreadable"; }
        bool isDesktopStore() const override { return true; }
    };
    // Must come before the refusing store, since only a store that has already taken the change
    // needs to be put back.
    mixed.add(std::make_unique<Unreadable>());
    state->refuses = true;
    mixed.add(std::make_unique<MemoryProxyStore>(state));

    EXPECT_FALSE(mixed.apply(ProxyOptionList::forDirect("")));
    // The refusal comes first, then the store that stays changed, so the message tells the user
    // both.
    EXPECT_EQ(mixed.lastError(), "memory: the store was told to refuse; unreadable could not be put back");
}

TEST_F(ProxyStoreSetTest, EveryStoreIsNotifiedEvenAfterARefusal)
{
    auto refusing = std::make_unique<RefusingProxyStore>();
    // Taken before the move, because the unique pointer is empty afterwards. It stays valid as
    // long as the set keeps the store.
    RefusingProxyStore* refuser = refusing.get();
    set.add(std::move(refusing));
    EXPECT_FALSE(set.apply(ProxyOptionList::forDirect("")));
    set.settingsChanged();
    set.refresh();
    for (const auto& state : states) {
        // Exactly one: neither the failed apply nor its rollback may notify on its own.
        EXPECT_EQ(state->settingsChangedCount, 1);
        EXPECT_EQ(state->refreshCount, 1);
    }
    EXPECT_EQ(refuser->settingsChangedCount(), 1);
    EXPECT_EQ(refuser->refreshCount(), 1);
}

TEST(MemoryProxyStore, KeepsServerAndBypassWhenSwitchedToDirect)
{
    auto state = std::make_shared<MemoryProxyState>();
    MemoryProxyStore store(state);

    ASSERT_TRUE(store.apply(ProxyOptionList::forProxy("", "10.1.2.3:80")));
    // 3 is direct + proxy. After the switch-off only the flags fall to 1, while server and bypass
    // stay for the next time.
    EXPECT_EQ(store.read(), (ProxyReading{3, "10.1.2.3:80", "local"}));

    ASSERT_TRUE(store.apply(ProxyOptionList::forDirect("")));
    EXPECT_EQ(store.read(), (ProxyReading{1, "10.1.2.3:80", "local"}));
    EXPECT_EQ(state->lastList, ProxyOptionList::forDirect(""));
}

} // namespace
