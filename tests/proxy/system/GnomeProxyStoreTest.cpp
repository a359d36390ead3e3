#include "proxy/system/GnomeProxyStore.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>

#include "GSettingsTool.h"
#include "proxy/system/ProxyOptionList.h"

using veltrane::GnomeProxyStore;
using veltrane::ProxyOptionList;

namespace {

const QString Proxy = QStringLiteral("org.gnome.system.proxy");

class GnomeProxyStoreTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // run-isolated.sh gives every test program its own keyfile store; the schema comes from the
        // gsettings-desktop-schemas package that scripts/deps.sh installs.
        ASSERT_EQ(qgetenv("GSETTINGS_BACKEND"), "keyfile") << "run the test through run-isolated.sh";
        ASSERT_TRUE(GnomeProxyStore::schemaInstalled());
    }

    void expectServer(const QString& host, const QString& port)
    {
        for (const char* child : {"http", "https", "ftp"}) {
            const QString schema = Proxy + QLatin1Char('.') + QLatin1String(child);
            EXPECT_EQ(GSettingsGet(schema, QStringLiteral("host")), host) << child;
            EXPECT_EQ(GSettingsGet(schema, QStringLiteral("port")), port) << child;
        }
    }

    GnomeProxyStore store;
};

TEST_F(GnomeProxyStoreTest, SetWritesManualModeServerAndIgnoreHosts)
{
    ASSERT_TRUE(store.apply(ProxyOptionList::forProxy("", "10.1.2.3:80"))) << store.lastError().toStdString();

    EXPECT_EQ(GSettingsGet(Proxy, QStringLiteral("mode")), "'manual'");
    expectServer(QStringLiteral("'10.1.2.3'"), QStringLiteral("80"));
    EXPECT_EQ(GSettingsGet(Proxy, QStringLiteral("ignore-hosts")), "['local']");
}

TEST_F(GnomeProxyStoreTest, OffSetsModeNoneAndKeepsTheServer)
{
    ASSERT_TRUE(store.apply(ProxyOptionList::forProxy("", "10.4.5.6:8080")));
    ASSERT_TRUE(store.apply(ProxyOptionList::forDirect(""))) << store.lastError().toStdString();

    EXPECT_EQ(GSettingsGet(Proxy, QStringLiteral("mode")), "'none'");
    expectServer(QStringLiteral("'10.4.5.6'"), QStringLiteral("8080"));
    EXPECT_EQ(GSettingsGet(Proxy, QStringLiteral("ignore-hosts")), "['local']");
}

TEST_F(GnomeProxyStoreTest, TwoOffsInARowBothSucceedWithTheSameState)
{
    ASSERT_TRUE(store.apply(ProxyOptionList::forProxy("", "10.1.2.3:80")));
    EXPECT_TRUE(store.apply(ProxyOptionList::forDirect("")));
    EXPECT_EQ(GSettingsGet(Proxy, QStringLiteral("mode")), "'none'");
    EXPECT_TRUE(store.apply(ProxyOptionList::forDirect("")));
    EXPECT_EQ(GSettingsGet(Proxy, QStringLiteral("mode")), "'none'");
    expectServer(QStringLiteral("'10.1.2.3'"), QStringLiteral("80"));
}

TEST_F(GnomeProxyStoreTest, AutomaticModeSetElsewhereIsReplaced)
{
    // The store wrote 'manual' before; another program then chose automatic configuration.
    ASSERT_TRUE(store.apply(ProxyOptionList::forProxy("", "10.1.2.3:80")));
    GSettings({QStringLiteral("set"), Proxy, QStringLiteral("mode"), QStringLiteral("auto")});
    ASSERT_EQ(GSettingsGet(Proxy, QStringLiteral("mode")), "'auto'");

    EXPECT_TRUE(store.apply(ProxyOptionList::forProxy("", "10.1.2.3:80")));
    EXPECT_EQ(GSettingsGet(Proxy, QStringLiteral("mode")), "'manual'");

    GSettings({QStringLiteral("set"), Proxy, QStringLiteral("mode"), QStringLiteral("auto")});
    EXPECT_TRUE(store.apply(ProxyOptionList::forDirect("")));
    EXPECT_EQ(GSettingsGet(Proxy, QStringLiteral("mode")), "'none'");
}

TEST_F(GnomeProxyStoreTest, ASecondSetReplacesTheServer)
{
    ASSERT_TRUE(store.apply(ProxyOptionList::forProxy("", "10.1.2.3:80")));
    ASSERT_TRUE(store.apply(ProxyOptionList::forProxy("", " 192.168.7.8 :3128.5")));
    expectServer(QStringLiteral("'192.168.7.8'"), QStringLiteral("3128"));
    EXPECT_EQ(GSettingsGet(Proxy, QStringLiteral("mode")), "'manual'");
}

TEST_F(GnomeProxyStoreTest, AnUnusablePortIsRefusedAndNothingIsWritten)
{
    ASSERT_TRUE(store.apply(ProxyOptionList::forProxy("", "10.1.2.3:80")));
    ASSERT_TRUE(store.apply(ProxyOptionList::forDirect("")));

    EXPECT_FALSE(store.apply(ProxyOptionList::forProxy("", "10.9.9.9:70000")));
    EXPECT_FALSE(store.lastError().isEmpty());
    EXPECT_EQ(GSettingsGet(Proxy, QStringLiteral("mode")), "'none'");
    expectServer(QStringLiteral("'10.1.2.3'"), QStringLiteral("80"));
}

// GIO keeps settings in the process when it has no real backend; the store must not call that a
// success. The backend is chosen once per process, so the check runs in a child of this program.
TEST(GnomeProxyStoreWithoutBackend, RefusesWhenNoOtherProgramWouldSeeTheChange)
{
    if (qEnvironmentVariable("VELTRANE_GNOME_CHILD") == QStringLiteral("memory")) {
        GnomeProxyStore store;
        EXPECT_TRUE(GnomeProxyStore::schemaInstalled());
        EXPECT_FALSE(GnomeProxyStore::available());
        EXPECT_FALSE(store.apply(ProxyOptionList::forProxy("", "10.1.2.3:80")));
        EXPECT_FALSE(store.lastError().isEmpty());
        return;
    }
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("GSETTINGS_BACKEND"), QStringLiteral("memory"));
    env.insert(QStringLiteral("VELTRANE_GNOME_CHILD"), QStringLiteral("memory"));
    QProcess child;
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=GnomeProxyStoreWithoutBackend.*")});
    ASSERT_TRUE(child.waitForFinished(60000));
    EXPECT_EQ(child.exitCode(), 0) << child.readAllStandardOutput().toStdString();
    EXPECT_TRUE(child.readAllStandardOutput().contains("[  PASSED  ] 1 test"));
}

} // namespace
