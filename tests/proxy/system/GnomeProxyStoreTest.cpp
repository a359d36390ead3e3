/*
 * Applies proxy options through a GnomeProxyStore and checks what ends up in GSettings by reading
 * it back with the gsettings program, in a separate process. The fixture insists on the keyfile
 * backend before a test body runs. Where a test needs values the user chose, it writes them in
 * this process with UserSets and clears earlier ones with UserResets. The last test starts this
 * same program again as a child, because it needs a different backend.
 */
#include "proxy/system/GnomeProxyStore.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>

// GIO's headers name a field "signals", which Qt defines as a keyword.
#pragma push_macro("signals")
#undef signals
#include <gio/gio.h>
#pragma pop_macro("signals")

#include "GSettingsTool.h"
#include "proxy/system/ProxyOptionList.h"

using veltrane::GnomeProxyStore;
using veltrane::ProxyOptionList;
using veltrane::SystemProxyStore;

namespace {

// The parent schema holds mode and ignore-hosts; host and port live in child schemas, whose names
// are made by appending .http, .https or .ftp.
const QString Proxy = QStringLiteral("org.gnome.system.proxy");
// The schema's own ignore-hosts, which a switch keeps, with "local" added.
const QString DefaultHostsAndLocal = QStringLiteral("['localhost', '127.0.0.0/8', '::1', 'local']");

// What the user set in their settings, written through this process's own GSettings: the
// keyfile backend of a test rereads a file changed by another process only from a main loop.
void UserSets(const char* schema, const char* key, const char* value)
{
    // g_settings_new ends the process when the schema is not installed, so the fixture checks for
    // it in SetUp.
    GSettings* settings = g_settings_new(schema);
    // With no type given, the parser infers it from the text, so value must be in GVariant
    // notation: a string needs its inner quotes, as in 'auto'.
    GVariant* parsed = g_variant_parse(nullptr, value, nullptr, nullptr, nullptr);
    ASSERT_NE(parsed, nullptr) << value;
    EXPECT_TRUE(g_settings_set_value(settings, key, parsed));
    // Waits until the write has reached the backend; otherwise the gsettings program could still
    // read the old value.
    g_settings_sync();
    g_object_unref(settings);
}

// Drops the user's values of one schema so that its defaults show again. Child schemas are not
// included and need their own call.
void UserResets(const char* schema)
{
    GSettings* settings = g_settings_new(schema);
    GSettingsSchema* s = nullptr;
    // The property getter hands out a reference of its own, which is released below.
    g_object_get(settings, "settings-schema", &s, nullptr);
    gchar** keys = g_settings_schema_list_keys(s);
    for (gchar** k = keys; *k; ++k) {
        g_settings_reset(settings, *k);
    }
    g_strfreev(keys);
    g_settings_schema_unref(s);
    g_settings_sync();
    g_object_unref(settings);
}

class GnomeProxyStoreTest : public ::testing::Test
{
protected:
    // A fatal failure here keeps the test body from running, so its switches are not applied to a
    // backend other than the keyfile one.
    void SetUp() override
    {
        // run-isolated.sh gives every test program its own keyfile store; the schema comes from the
        // gsettings-desktop-schemas package that scripts/deps.sh installs.
        ASSERT_EQ(qgetenv("GSETTINGS_BACKEND"), "keyfile") << "run the test through run-isolated.sh";
        ASSERT_TRUE(GnomeProxyStore::schemaInstalled());
    }

    // Both values are compared in the form gsettings prints: the host with single quotes, the port
    // as a bare number.
    void expectServer(const QString& host, const QString& port)
    {
        for (const char* child : {"http", "https", "ftp"}) {
            const QString schema = Proxy + QLatin1Char('.') + QLatin1String(child);
            EXPECT_EQ(GSettingsGet(schema, QStringLiteral("host")), host) << child;
            EXPECT_EQ(GSettingsGet(schema, QStringLiteral("port")), port) << child;
        }
    }

    // New for each test, but the settings behind it stay for the whole program run. The tests that
    // compare with DefaultHostsAndLocal therefore have to run before the one that sets another
    // bypass list.
    GnomeProxyStore store;
};

TEST_F(GnomeProxyStoreTest, SetWritesManualModeServerAndIgnoreHosts)
{
    ASSERT_TRUE(store.apply(ProxyOptionList::forProxy("", "10.1.2.3:80"))) << store.lastError();

    EXPECT_EQ(GSettingsGet(Proxy, QStringLiteral("mode")), "'manual'");
    expectServer(QStringLiteral("'10.1.2.3'"), QStringLiteral("80"));
    EXPECT_EQ(GSettingsGet(Proxy, QStringLiteral("ignore-hosts")), DefaultHostsAndLocal);
}

TEST_F(GnomeProxyStoreTest, OffSetsModeNoneAndKeepsTheServer)
{
    ASSERT_TRUE(store.apply(ProxyOptionList::forProxy("", "10.4.5.6:8080")));
    ASSERT_TRUE(store.apply(ProxyOptionList::forDirect(""))) << store.lastError();

    EXPECT_EQ(GSettingsGet(Proxy, QStringLiteral("mode")), "'none'");
    expectServer(QStringLiteral("'10.4.5.6'"), QStringLiteral("8080"));
    EXPECT_EQ(GSettingsGet(Proxy, QStringLiteral("ignore-hosts")), DefaultHostsAndLocal);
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
    // Changed by another process, so this process may still see the 'manual' it wrote itself. A
    // store that skipped writes equal to its own view would leave 'auto' standing.
    GSettingsRun({QStringLiteral("set"), Proxy, QStringLiteral("mode"), QStringLiteral("auto")});
    ASSERT_EQ(GSettingsGet(Proxy, QStringLiteral("mode")), "'auto'");

    EXPECT_TRUE(store.apply(ProxyOptionList::forProxy("", "10.1.2.3:80")));
    EXPECT_EQ(GSettingsGet(Proxy, QStringLiteral("mode")), "'manual'");

    GSettingsRun({QStringLiteral("set"), Proxy, QStringLiteral("mode"), QStringLiteral("auto")});
    EXPECT_TRUE(store.apply(ProxyOptionList::forDirect("")));
    EXPECT_EQ(GSettingsGet(Proxy, QStringLiteral("mode")), "'none'");
}

TEST_F(GnomeProxyStoreTest, ASecondSetReplacesTheServer)
{
    ASSERT_TRUE(store.apply(ProxyOptionList::forProxy("", "10.1.2.3:80")));
    // Blanks around the host are dropped and the port is cut at the point: 3128.5 becomes 3128.
    ASSERT_TRUE(store.apply(ProxyOptionList::forProxy("", " 192.168.7.8 :3128.5")));
    expectServer(QStringLiteral("'192.168.7.8'"), QStringLiteral("3128"));
    EXPECT_EQ(GSettingsGet(Proxy, QStringLiteral("mode")), "'manual'");
}

TEST_F(GnomeProxyStoreTest, AnUnusablePortIsRefusedAndNothingIsWritten)
{
    ASSERT_TRUE(store.apply(ProxyOptionList::forProxy("", "10.1.2.3:80")));
    // Off comes first so that the check below means something: after a plain set the mode would be
    // 'manual' whether or not the refused call had written it.
    ASSERT_TRUE(store.apply(ProxyOptionList::forDirect("")));

    // 70000 is above 65535, the highest port. The host in the same text is fine, but it must not
    // be written either.
    EXPECT_FALSE(store.apply(ProxyOptionList::forProxy("", "10.9.9.9:70000")));
    EXPECT_FALSE(store.lastError().empty());
    EXPECT_EQ(GSettingsGet(Proxy, QStringLiteral("mode")), "'none'");
    expectServer(QStringLiteral("'10.1.2.3'"), QStringLiteral("80"));
}

TEST_F(GnomeProxyStoreTest, LeadingZerosReachGnomeAsThePlainAddressAndPort)
{
    // The zeros are padding, not a mark for octal: 010 must become 10, not 8.
    ASSERT_TRUE(store.apply(ProxyOptionList::forProxy("", "010.001.002.003:00080"))) << store.lastError();
    expectServer(QStringLiteral("'10.1.2.3'"), QStringLiteral("80"));
}

TEST_F(GnomeProxyStoreTest, TheUsersBypassListSurvivesSwitchesAndOff)
{
    UserSets("org.gnome.system.proxy", "ignore-hosts", "['*.corp.example', '192.168.0.0/16']");
    // The user's entries keep their order and 'local' is added once, however many switches follow.
    const QString kept = QStringLiteral("['*.corp.example', '192.168.0.0/16', 'local']");

    ASSERT_TRUE(store.apply(ProxyOptionList::forProxy("", "10.1.2.3:80")));
    EXPECT_EQ(GSettingsGet(Proxy, QStringLiteral("ignore-hosts")), kept);
    ASSERT_TRUE(store.apply(ProxyOptionList::forDirect("")));
    EXPECT_EQ(GSettingsGet(Proxy, QStringLiteral("ignore-hosts")), kept);
    ASSERT_TRUE(store.apply(ProxyOptionList::forProxy("", "10.4.5.6:81")));
    EXPECT_EQ(GSettingsGet(Proxy, QStringLiteral("ignore-hosts")), kept);
}

TEST_F(GnomeProxyStoreTest, ARollbackPutsBackTheUsersValuesAndDefaults)
{
    // Earlier tests leave values behind in all four schemas; without the reset, the defaults
    // expected at the end would not be what the rollback saved.
    for (const char* schema : {"org.gnome.system.proxy", "org.gnome.system.proxy.http",
                               "org.gnome.system.proxy.https", "org.gnome.system.proxy.ftp"}) {
        UserResets(schema);
    }
    UserSets("org.gnome.system.proxy", "mode", "'auto'");
    UserSets("org.gnome.system.proxy.https", "host", "'proxy.example'");
    // Has to be taken before the switch, as it captures the values to go back to.
    const SystemProxyStore::Rollback rollback = store.saveForRollback();
    ASSERT_TRUE(rollback);

    ASSERT_TRUE(store.apply(ProxyOptionList::forProxy("", "10.1.2.3:80")));
    ASSERT_TRUE(rollback());

    EXPECT_EQ(GSettingsGet(Proxy, QStringLiteral("mode")), "'auto'");
    EXPECT_EQ(GSettingsGet(Proxy + QStringLiteral(".https"), QStringLiteral("host")), "'proxy.example'");
    EXPECT_EQ(GSettingsGet(Proxy + QStringLiteral(".http"), QStringLiteral("host")), "''");
    EXPECT_EQ(GSettingsGet(Proxy + QStringLiteral(".http"), QStringLiteral("port")), "8080");
    EXPECT_EQ(GSettingsGet(Proxy, QStringLiteral("ignore-hosts")),
              QStringLiteral("['localhost', '127.0.0.0/8', '::1']"));
}

// GIO keeps settings in the process when it has no real backend; the store must not call that a
// success. The backend is chosen once per process, so the check runs in a child of this program.
TEST(GnomeProxyStoreWithoutBackend, RefusesWhenNoOtherProgramWouldSeeTheChange)
{
    // Only the child started below has this variable set. It makes the checks and returns, which
    // also keeps it from starting a child of its own.
    if (qEnvironmentVariable("VELTRANE_GNOME_CHILD") == QStringLiteral("memory")) {
        GnomeProxyStore store;
        // The schema is present, so the refusal below comes from the backend and not from a
        // missing schema.
        EXPECT_TRUE(GnomeProxyStore::schemaInstalled());
        EXPECT_FALSE(GnomeProxyStore::available());
        EXPECT_FALSE(store.apply(ProxyOptionList::forProxy("", "10.1.2.3:80")));
        EXPECT_FALSE(store.lastError().empty());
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
    // A filter that matches nothing also exits with 0, so the count proves that the test ran; it
    // must change if this suite gains a test. The output is still unread here, because the message
    // above is evaluated only on failure.
    EXPECT_TRUE(child.readAllStandardOutput().contains("[  PASSED  ] 1 test"));
}

} // namespace
