#include "app/modProxy.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QFile>
#include <QNetworkProxy>
#include <QStringList>
#include <QTemporaryDir>

#include "GSettingsTool.h"
#include "TestStores.h"
#include "browser/EngineProxyStore.h"
#include "browser/ForwardingProxy.h"
#include "proxy/system/GnomeProxyStore.h"
#include "proxy/system/KdeProxyStore.h"
#include "proxy/system/ProxyOptionList.h"
#include "proxy/system/ProxyStoreFactory.h"
#include "proxy/system/RefusingProxyStore.h"

using veltrane::ProxyOptionList;

namespace {

// Chooses the stores again under the given override for each test, or puts the test stores in,
// and restores the process.
class ModProxyTest : public ::testing::Test
{
protected:
    void use(const char* store)
    {
        qputenv("VELTRANE_PROXY_STORE", store);
        modProxy::ResetStores();
    }

    void useMemory()
    {
        TestStores::UseMemoryStore();
        TestStores::MemoryStoreState().reset();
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
    useMemory();
    EXPECT_TRUE(modProxy::SetConnectionOptions(QString(), QStringLiteral("10.1.2.3:80")));

    const veltrane::MemoryProxyState& state = TestStores::MemoryStoreState();
    EXPECT_EQ(state.lastList, ProxyOptionList::forProxy("", "10.1.2.3:80"));
    EXPECT_EQ(state.events, (std::vector<std::string>{"apply", "settingsChanged", "refresh"}));
    EXPECT_TRUE(modProxy::HasDesktopStore());
    EXPECT_EQ(modProxy::StoreDescription(), QStringLiteral("memory"));
}

TEST_F(ModProxyTest, OffKeepsTheServerAndTwoOffsBothSucceed)
{
    useMemory();
    ASSERT_TRUE(modProxy::SetConnectionOptions(QString(), QStringLiteral("10.1.2.3:80")));
    EXPECT_TRUE(modProxy::DisableConnectionProxy(QString()));
    EXPECT_TRUE(modProxy::DisableConnectionProxy(QString()));

    const veltrane::MemoryProxyState& state = TestStores::MemoryStoreState();
    EXPECT_EQ(state.lastList, ProxyOptionList::forDirect(""));
    EXPECT_EQ(state.flags, ProxyOptionList::ProxyTypeDirect);
    EXPECT_EQ(state.proxyServer, "10.1.2.3:80");
    EXPECT_EQ(state.proxyBypass, "local");
    EXPECT_EQ(state.settingsChangedCount, 3);
    EXPECT_EQ(state.refreshCount, 3);
}

TEST_F(ModProxyTest, ARefusedSwitchOffLeavesTheBrowserEngineOnItsProxy)
{
    useMemory();
    ASSERT_TRUE(modProxy::SetConnectionOptions(QString(), QStringLiteral("10.1.2.3:8080")));
    // The engine comes after the desktop store; a refusal there reaches it no more.
    TestStores::MemoryStoreState().refuses = true;
    EXPECT_FALSE(modProxy::DisableConnectionProxy(QString()));
    EXPECT_EQ(ForwardingProxy::instance().upstream(), (veltrane::ProxyEndpoint{"10.1.2.3", 8080}));
    EXPECT_TRUE(TestStores::MemoryStoreState().usesProxy());
    EXPECT_EQ(modProxy::LastStoreError(), QStringLiteral("memory: the store was told to refuse"));
}

TEST_F(ModProxyTest, TheBrowserEngineFollowsTheSwitch)
{
    useMemory();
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
    TestStores::UseRefusingStore();
    EXPECT_FALSE(modProxy::SetConnectionOptions(QString(), QStringLiteral("10.1.2.3:80")));
    EXPECT_FALSE(modProxy::DisableConnectionProxy(QString()));
    EXPECT_FALSE(modProxy::LastStoreError().isEmpty());
    EXPECT_EQ(modProxy::StoreDescription(), QStringLiteral("refuse"));
    // No store is left switched by a command that failed.
    EXPECT_EQ(ForwardingProxy::instance().upstream(), std::nullopt);
}

// Collects the process's warnings while it lives.
class WarningLog
{
public:
    WarningLog() { s_previous = qInstallMessageHandler(&WarningLog::handle); }
    ~WarningLog()
    {
        qInstallMessageHandler(s_previous);
        s_lines.clear();
    }
    const QStringList& lines() const { return s_lines; }

private:
    static void handle(QtMsgType type, const QMessageLogContext& context, const QString& text)
    {
        if (type == QtWarningMsg)
            s_lines.append(text);
        s_previous(type, context, text);
    }
    static inline QtMessageHandler s_previous = nullptr;
    static inline QStringList s_lines;
};

// The switch goes through; that KDE's running programs were not told to reread kioslaverc (a
// session bus that is not there) reaches the window's warnings as veltrane-proxy prints it.
TEST_F(ModProxyTest, KdesBusWarningIsLogged)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const bool hadBus = qEnvironmentVariableIsSet("DBUS_SESSION_BUS_ADDRESS");
    const QByteArray bus = qgetenv("DBUS_SESSION_BUS_ADDRESS");
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + dir.filePath(QStringLiteral("no-bus")).toUtf8());
    use("kde");
    const WarningLog log;
    const bool set = modProxy::SetConnectionOptions(QString(), QStringLiteral("10.4.4.4:84"));
    const bool off = modProxy::DisableConnectionProxy(QString());
    if (hadBus)
        qputenv("DBUS_SESSION_BUS_ADDRESS", bus);
    else
        qunsetenv("DBUS_SESSION_BUS_ADDRESS");

    EXPECT_TRUE(set) << modProxy::LastStoreError().toStdString();
    EXPECT_TRUE(off) << modProxy::LastStoreError().toStdString();
    const QString warning = QStringLiteral(
        "KDE: running KDE programs were not told to reread kioslaverc: the session bus refused (");
    EXPECT_EQ(log.lines().filter(warning).size(), 2) << log.lines().join('\n').toStdString();
}

TEST_F(ModProxyTest, GnomeOverrideWritesTheGnomeSettings)
{
    use("gnome");
    ASSERT_TRUE(modProxy::SetConnectionOptions(QString(), QStringLiteral("010.001.002.003:00080")))
        << modProxy::LastStoreError().toStdString();
    EXPECT_EQ(GSettingsGet(QStringLiteral("org.gnome.system.proxy"), QStringLiteral("mode")), "'manual'");
    EXPECT_EQ(GSettingsGet(QStringLiteral("org.gnome.system.proxy.https"), QStringLiteral("host")),
              "'10.1.2.3'");

    ASSERT_TRUE(modProxy::DisableConnectionProxy(QString()));
    EXPECT_EQ(GSettingsGet(QStringLiteral("org.gnome.system.proxy"), QStringLiteral("mode")), "'none'");
    EXPECT_EQ(modProxy::StoreDescription(), QStringLiteral("GNOME"));
}

// The variable reaches real stores only: the names of the test stores are unknown values, and the
// switch lands in the desktop's store (a refusing store would fail it, a memory store would leave
// the GNOME settings as they were).
TEST_F(ModProxyTest, TheOverrideNeverChoosesATestStore)
{
    for (const char* seam : {"memory", "refuse"}) {
        SCOPED_TRACE(seam);
        use(seam);
        EXPECT_EQ(modProxy::StoreDescription(), QStringLiteral("GNOME"));
        ASSERT_TRUE(modProxy::SetConnectionOptions(QString(), QStringLiteral("10.4.4.4:84")))
            << modProxy::LastStoreError().toStdString();
        EXPECT_EQ(GSettingsGet(QStringLiteral("org.gnome.system.proxy"), QStringLiteral("mode")), "'manual'");
        ASSERT_TRUE(modProxy::DisableConnectionProxy(QString()));
        EXPECT_EQ(GSettingsGet(QStringLiteral("org.gnome.system.proxy"), QStringLiteral("mode")), "'none'");
    }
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
    const auto engine = [] {
        return std::make_unique<veltrane::EngineProxyStore>();
    };
    veltrane::ProxyStoreEnvironment env;
    env.storeOverride = "kde";
    const auto set = veltrane::ProxyStoreFactory::create(env, engine);
    ASSERT_EQ(set->stores().size(), 2u);
    EXPECT_EQ(set->stores()[0]->name(), "KDE");
    EXPECT_EQ(set->stores()[1]->name(), "engine");
    EXPECT_FALSE(set->stores()[1]->isDesktopStore());

    // The command-line tool has no engine.
    EXPECT_EQ(veltrane::ProxyStoreFactory::create(env)->stores().size(), 1u);

    env = {};
    const auto none = veltrane::ProxyStoreFactory::create(env, engine);
    ASSERT_EQ(none->stores().size(), 1u);
    EXPECT_FALSE(none->isDesktopStore());
    EXPECT_EQ(none->name(), "none");
}

// The desktop's real stores as one: when the last one refuses, KDE's file and the GNOME settings
// are as they were before the command, byte for byte and key for key.
TEST(AllOrNothing, ARefusalLeavesKdeAndGnomeAsTheyWereBefore)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString kioslaverc = dir.filePath(QStringLiteral("kioslaverc"));
    const QByteArray userFile = "[Proxy Settings]\nProxyType=0\nNoProxyFor=.corp.example\n";
    {
        QFile f(kioslaverc);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(userFile);
    }
    // The settings as the user left them, through a switch the user made (the keyfile backend of
    // a test rereads a file that another process changed only from a main loop).
    veltrane::GnomeProxyStore gnome;
    ASSERT_TRUE(gnome.apply(ProxyOptionList::forProxy("", "10.9.9.9:99")));
    ASSERT_TRUE(gnome.apply(ProxyOptionList::forDirect("")));

    veltrane::ProxyStoreSet set;
    set.add(std::make_unique<veltrane::KdeProxyStore>(dir.path().toStdString(),
                                                      veltrane::KdeProxyStore::SignalBus::None));
    set.add(std::make_unique<veltrane::GnomeProxyStore>());
    set.add(std::make_unique<veltrane::RefusingProxyStore>());

    EXPECT_FALSE(set.apply(ProxyOptionList::forProxy("", "10.1.2.3:80")));

    QFile f(kioslaverc);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), userFile);
    EXPECT_EQ(GSettingsGet(QStringLiteral("org.gnome.system.proxy"), QStringLiteral("mode")), "'none'");
    EXPECT_EQ(GSettingsGet(QStringLiteral("org.gnome.system.proxy.http"), QStringLiteral("host")),
              "'10.9.9.9'");
    EXPECT_EQ(GSettingsGet(QStringLiteral("org.gnome.system.proxy.https"), QStringLiteral("port")), "99");
    EXPECT_EQ(set.lastError(), "refuse: the store refuses every change");
}

} // namespace
