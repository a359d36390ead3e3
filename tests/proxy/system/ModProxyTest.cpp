#include "proxy/system/modProxy.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QFile>
#include <QNetworkProxy>

#include "GSettingsTool.h"
#include "browser/ForwardingProxy.h"
#include "proxy/system/ProxyOptionList.h"
#include "proxy/system/ProxyStoreFactory.h"

using veltrane::ProxyOptionList;

namespace {

// Chooses the stores again under the given override for each test, and restores the process.
class ModProxyTest : public ::testing::Test
{
protected:
    void use(const char* store)
    {
        qputenv("VELTRANE_PROXY_STORE", store);
        modProxy::ResetStores();
        modProxy::MemoryStoreState().reset();
    }

    void TearDown() override
    {
        qunsetenv("VELTRANE_PROXY_STORE");
        qunsetenv("XDG_CURRENT_DESKTOP");
        modProxy::ResetStores();
        ForwardingProxy::instance().setUpstream(std::nullopt);
    }
};

TEST_F(ModProxyTest, SetHandsTheOptionListToTheStoreThenNotifies)
{
    use("memory");
    EXPECT_TRUE(modProxy::SetConnectionOptions(QString(), QStringLiteral("10.1.2.3:80")));

    const veltrane::MemoryProxyState& state = modProxy::MemoryStoreState();
    EXPECT_EQ(state.lastList, ProxyOptionList::forProxy("", "10.1.2.3:80"));
    EXPECT_EQ(state.events, (std::vector<std::string>{"apply", "settingsChanged", "refresh"}));
    EXPECT_TRUE(modProxy::HasDesktopStore());
    EXPECT_EQ(modProxy::StoreDescription(), QStringLiteral("memory"));
}

TEST_F(ModProxyTest, OffKeepsTheServerAndTwoOffsBothSucceed)
{
    use("memory");
    ASSERT_TRUE(modProxy::SetConnectionOptions(QString(), QStringLiteral("10.1.2.3:80")));
    EXPECT_TRUE(modProxy::DisableConnectionProxy(QString()));
    EXPECT_TRUE(modProxy::DisableConnectionProxy(QString()));

    const veltrane::MemoryProxyState& state = modProxy::MemoryStoreState();
    EXPECT_EQ(state.lastList, ProxyOptionList::forDirect(""));
    EXPECT_EQ(state.flags, ProxyOptionList::ProxyTypeDirect);
    EXPECT_EQ(state.proxyServer, "10.1.2.3:80");
    EXPECT_EQ(state.proxyBypass, "local");
    EXPECT_EQ(state.settingsChangedCount, 3);
    EXPECT_EQ(state.refreshCount, 3);
}

TEST_F(ModProxyTest, TheBrowserEngineFollowsTheSwitch)
{
    use("memory");
    ASSERT_TRUE(modProxy::SetConnectionOptions(QString(), QStringLiteral("10.1.2.3:8080")));
    // The engine always goes to its forwarding point on loopback, which forwards to the proxy.
    const QNetworkProxy engine = QNetworkProxy::applicationProxy();
    EXPECT_EQ(engine.type(), QNetworkProxy::HttpProxy);
    EXPECT_EQ(engine.hostName(), QStringLiteral("127.0.0.1"));
    EXPECT_EQ(engine.port(), ForwardingProxy::instance().port());
    EXPECT_EQ(ForwardingProxy::instance().upstream(), (veltrane::ProxyEndpoint{"10.1.2.3", 8080}));

    ASSERT_TRUE(modProxy::DisableConnectionProxy(QString()));
    EXPECT_EQ(ForwardingProxy::instance().upstream(), std::nullopt);
}

TEST_F(ModProxyTest, ARefusingStoreGivesFalseAfterAllNotificationsWereSent)
{
    use("refuse");
    EXPECT_FALSE(modProxy::SetConnectionOptions(QString(), QStringLiteral("10.1.2.3:80")));
    EXPECT_FALSE(modProxy::DisableConnectionProxy(QString()));
    EXPECT_FALSE(modProxy::LastStoreError().isEmpty());
    EXPECT_EQ(modProxy::StoreDescription(), QStringLiteral("refuse"));
    // The other stores were still switched.
    EXPECT_EQ(ForwardingProxy::instance().upstream(), std::nullopt);
}

TEST_F(ModProxyTest, GnomeOverrideWritesTheGnomeSettings)
{
    use("gnome");
    ASSERT_TRUE(modProxy::SetConnectionOptions(QString(), QStringLiteral("10.1.2.3:80")))
        << modProxy::LastStoreError().toStdString();
    EXPECT_EQ(GSettingsGet(QStringLiteral("org.gnome.system.proxy"), QStringLiteral("mode")), "'manual'");
    EXPECT_EQ(GSettingsGet(QStringLiteral("org.gnome.system.proxy.https"), QStringLiteral("host")),
              "'10.1.2.3'");

    ASSERT_TRUE(modProxy::DisableConnectionProxy(QString()));
    EXPECT_EQ(GSettingsGet(QStringLiteral("org.gnome.system.proxy"), QStringLiteral("mode")), "'none'");
    EXPECT_EQ(modProxy::StoreDescription(), QStringLiteral("GNOME"));
}

TEST_F(ModProxyTest, KdeDesktopWritesKioslavercAndTheGnomeSettings)
{
    qputenv("XDG_CURRENT_DESKTOP", "KDE");
    use("");
    EXPECT_EQ(modProxy::StoreDescription(), QStringLiteral("KDE + GNOME"));
    ASSERT_TRUE(modProxy::SetConnectionOptions(QString(), QStringLiteral("10.7.7.7:81")));

    QFile kioslaverc(qEnvironmentVariable("XDG_CONFIG_HOME") + QStringLiteral("/kioslaverc"));
    ASSERT_TRUE(kioslaverc.open(QIODevice::ReadOnly));
    EXPECT_TRUE(kioslaverc.readAll().contains("\nhttpProxy=http://10.7.7.7 81\n"));
    EXPECT_EQ(GSettingsGet(QStringLiteral("org.gnome.system.proxy.http"), QStringLiteral("host")),
              "'10.7.7.7'");
}

TEST(ProxyStoreFactory, BuildsTheChosenStoresWithTheEngineLast)
{
    veltrane::ProxyStoreEnvironment env;
    env.storeOverride = "memory";
    const auto set = veltrane::ProxyStoreFactory::create(env);
    ASSERT_EQ(set->stores().size(), 2u);
    EXPECT_EQ(set->stores()[0]->name(), QStringLiteral("memory"));
    EXPECT_EQ(set->stores()[1]->name(), QStringLiteral("engine"));
    EXPECT_FALSE(set->stores()[1]->isDesktopStore());

    env = {};
    const auto none = veltrane::ProxyStoreFactory::create(env);
    ASSERT_EQ(none->stores().size(), 1u);
    EXPECT_FALSE(none->isDesktopStore());
    EXPECT_EQ(none->name(), QStringLiteral("none"));
}

} // namespace
