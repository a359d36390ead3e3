// What every system proxy store promises, checked against each store this platform has.

#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "proxy/system/MemoryProxyStore.h"
#include "proxy/system/ProxyOptionList.h"
#include "proxy/system/SystemProxyStore.h"
#ifdef _WIN32
#include "proxy/system/WinInetProxyStore.h"
#else
#include <unistd.h>

#include "proxy/system/GnomeProxyStore.h"
#include "proxy/system/KdeProxyStore.h"
#endif

using namespace veltrane;

namespace {

// One store on settings of this test's own, and the means it has to refuse a change.
class StoreHarness
{
public:
    // Harnesses are deleted through a pointer to this base, and KdeHarness removes its directory
    // in its destructor.
    virtual ~StoreHarness() = default;
    // Empty when the store can be tested here; otherwise why not.
    virtual std::string unavailable() const { return {}; }
    // Each call makes a new store object, but all of them work on the same settings, so one store
    // can read what another wrote.
    virtual std::unique_ptr<SystemProxyStore> store() = 0;
    // A store on the same settings, and a list that it refuses.
    virtual std::pair<std::unique_ptr<SystemProxyStore>, ProxyOptionList> refusal() = 0;
    // Whether the store keeps the proxy text exactly as given (the platform's own contract) rather
    // than the plain address and port that desktop settings get.
    virtual bool keepsExactText() const { return false; }
    // When false, only the check of the bypass text is left out; flags and server are still
    // compared.
    virtual bool keepsBypass() const { return true; }
};

class MemoryHarness final : public StoreHarness
{
public:
    // The state is shared rather than copied, which lets the store of the test see what the
    // refusing store did.
    std::unique_ptr<SystemProxyStore> store() override { return std::make_unique<MemoryProxyStore>(m_state); }
    std::pair<std::unique_ptr<SystemProxyStore>, ProxyOptionList> refusal() override
    {
        // The flag sits in the shared state, so from here on the harness's earlier stores refuse
        // changes too. Reading still works, and that is all the test does with them afterwards.
        m_state->refuses = true;
        return {store(), ProxyOptionList::forProxy("", "10.7.7.7:77")};
    }
    bool keepsExactText() const override { return true; }

private:
    std::shared_ptr<MemoryProxyState> m_state = std::make_shared<MemoryProxyState>();
};

#ifdef _WIN32

// Wine's WinINet keeps flags and server but not the bypass list.
bool underWine()
{
    // Wine's ntdll exports wine_get_version and the one of Windows does not. The handle from
    // GetModuleHandle is not counted, so it must not be freed.
    const HMODULE ntdll = ::GetModuleHandleA("ntdll.dll");
    return ntdll && ::GetProcAddress(ntdll, "wine_get_version");
}

// Has the signature of the WinINet call that the store takes as a function pointer. The error code
// is set before FALSE is returned, so that the store has a reason to report.
BOOL WINAPI refuseEverything(HINTERNET, DWORD, LPVOID, DWORD)
{
    ::SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
}

class WinInetHarness final : public StoreHarness
{
public:
    std::unique_ptr<SystemProxyStore> store() override { return std::make_unique<WinInetProxyStore>(); }
    std::pair<std::unique_ptr<SystemProxyStore>, ProxyOptionList> refusal() override
    {
        // Nothing makes WinINet refuse on demand; the store sees the refusal the platform gives.
        return {std::make_unique<WinInetProxyStore>(&refuseEverything),
                ProxyOptionList::forProxy("", "10.7.7.7:77")};
    }
    bool keepsExactText() const override { return true; }
    bool keepsBypass() const override { return !underWine(); }
};

#else

class GnomeHarness final : public StoreHarness
{
public:
    std::string unavailable() const override
    {
        // Without a usable backend the tests are skipped with this reason instead of failing.
        return GnomeProxyStore::available()
                   ? std::string()
                   : "no GNOME proxy schema or no GSettings backend (run-isolated.sh "
                     "gives the tests a keyfile store)";
    }
    std::unique_ptr<SystemProxyStore> store() override { return std::make_unique<GnomeProxyStore>(); }
    std::pair<std::unique_ptr<SystemProxyStore>, ProxyOptionList> refusal() override
    {
        // Valid in the list, but an address of five parts names no machine.
        return {store(), ProxyOptionList::forProxy("", "10.7.7.7.7:77")};
    }
};

class KdeHarness final : public StoreHarness
{
public:
    KdeHarness()
    {
        static int count = 0;
        // The process number keeps test programs that run side by side apart, and the counter
        // separates the harnesses within one process.
        m_dir = std::filesystem::temp_directory_path() /
                ("veltrane-kde-" + std::to_string(::getpid()) + "-" + std::to_string(++count));
        std::filesystem::create_directories(m_dir);
    }
    ~KdeHarness() override
    {
        // The overload with an error code does not report a failed removal by throwing, which
        // would end the program inside a destructor.
        std::error_code ec;
        std::filesystem::remove_all(m_dir, ec);
    }
    std::unique_ptr<SystemProxyStore> store() override
    {
        // No bus is used, so the tests neither need a session nor tell running KDE programs to
        // reread their settings.
        return std::make_unique<KdeProxyStore>(m_dir.string(), KdeProxyStore::SignalBus::None);
    }
    std::pair<std::unique_ptr<SystemProxyStore>, ProxyOptionList> refusal() override
    {
        // Five address parts, as for GNOME: the list accepts the text and the store has to refuse
        // it.
        return {store(), ProxyOptionList::forProxy("", "10.7.7.7.7:77")};
    }

private:
    std::filesystem::path m_dir;
};

#endif

using HarnessMaker = std::unique_ptr<StoreHarness> (*)();

struct StoreKind
{
    const char* name;
    // A maker instead of a finished harness, so that nothing is created for a store until its test
    // starts.
    HarnessMaker make;
};

// Gives each harness type a plain function with the same signature, whose address can stand in the
// table below.
template <typename H> std::unique_ptr<StoreHarness> makeHarness()
{
    return std::make_unique<H>();
}

const StoreKind Kinds[] = {
    {"memory", &makeHarness<MemoryHarness>},
#ifdef _WIN32
    {"wininet", &makeHarness<WinInetHarness>},
#else
    {"gnome", &makeHarness<GnomeHarness>},
    {"kde", &makeHarness<KdeHarness>},
#endif
};

class StoreContract : public ::testing::TestWithParam<StoreKind>
{
protected:
    void SetUp() override
    {
        harness = GetParam().make();
        if (const std::string why = harness->unavailable(); !why.empty()) {
            // The macro returns from SetUp and the test body is not run, so the store that is
            // still null is not used.
            GTEST_SKIP() << why;
        }
        store = harness->store();
    }

    ProxyReading readBack()
    {
        // EXPECT rather than ASSERT, because a fatal assertion can only be used in a function that
        // returns void. After a failed read the caller gets a default reading.
        const std::optional<ProxyReading> reading = store->read();
        EXPECT_TRUE(reading.has_value()) << store->lastError();
        return reading.value_or(ProxyReading{});
    }

    void set(const char* server)
    {
        // A failure here leaves only this helper; the test body that called it goes on.
        ASSERT_TRUE(store->apply(ProxyOptionList::forProxy("", server))) << store->lastError();
    }

    std::unique_ptr<StoreHarness> harness;
    // Declared after the harness and so destroyed before it: the store is gone when KdeHarness
    // deletes the directory.
    std::unique_ptr<SystemProxyStore> store;
};

TEST_P(StoreContract, SetIsReadBackWithServerAndBypass)
{
    set("10.1.2.3:80");
    const ProxyReading reading = readBack();
    EXPECT_TRUE(reading.usesProxy());
    EXPECT_FALSE(reading.automatic());
    EXPECT_EQ(reading.server, "10.1.2.3:80");
    if (harness->keepsBypass()) {
        // The semicolons around both texts make this a match of a whole entry: "local" is found in
        // "a;local" but not in "localhost".
        EXPECT_NE((";" + reading.bypass + ";").find(";local;"), std::string::npos) << reading.bypass;
    }
}

TEST_P(StoreContract, OffIsDirectOnlyAndKeepsTheServer)
{
    set("10.1.2.3:80");
    ASSERT_TRUE(store->apply(ProxyOptionList::forDirect(""))) << store->lastError();
    const ProxyReading reading = readBack();
    // The flags must be exactly direct; a proxy flag left beside it would fail.
    EXPECT_EQ(reading.flags, ProxyOptionList::ProxyTypeDirect);
    EXPECT_EQ(reading.server, "10.1.2.3:80");
}

TEST_P(StoreContract, OffTwiceSucceedsBothTimesWithTheSameState)
{
    set("10.4.5.6:8080");
    ASSERT_TRUE(store->apply(ProxyOptionList::forDirect(""))) << store->lastError();
    const ProxyReading first = readBack();
    EXPECT_TRUE(store->apply(ProxyOptionList::forDirect(""))) << store->lastError();
    // Whole readings are compared, so the second switch-off may not lose the server or the bypass
    // list either.
    EXPECT_EQ(readBack(), first);
}

TEST_P(StoreContract, ARefusalSaysWhyAndChangesNothing)
{
    set("10.1.2.3:80");
    const ProxyReading before = readBack();
    // Taken after the first reading, because preparing the refusal may change the harness's state.
    auto [refusing, list] = harness->refusal();

    EXPECT_FALSE(refusing->apply(list));
    EXPECT_FALSE(refusing->lastError().empty());
    // The notifications are sent after a refusal too, and they must not write the refused change.
    refusing->settingsChanged();
    refusing->refresh();
    EXPECT_EQ(readBack(), before);
}

TEST_P(StoreContract, ARollbackPutsBackWhatTheStoreHeld)
{
    set("10.1.2.3:80");
    ASSERT_TRUE(store->apply(ProxyOptionList::forDirect("")));
    const ProxyReading before = readBack();
    const SystemProxyStore::Rollback rollback = store->saveForRollback();
    ASSERT_TRUE(rollback);

    set("10.9.8.7:3128");
    ASSERT_TRUE(readBack().usesProxy());
    EXPECT_TRUE(rollback());
    EXPECT_EQ(readBack(), before);
}

TEST_P(StoreContract, LeadingZerosAreKeptOnlyWhereThePlatformTakesTheTextAsItIs)
{
    set("010.001.002.003:00080");
    // The same input has two right answers: the exact text for the memory and WinINet stores, the
    // plain numbers for the GNOME and KDE ones.
    EXPECT_EQ(readBack().server, harness->keepsExactText() ? "010.001.002.003:00080" : "10.1.2.3:80");
}

INSTANTIATE_TEST_SUITE_P(EveryStore, StoreContract, ::testing::ValuesIn(Kinds),
                         [](const ::testing::TestParamInfo<StoreKind>& info) {
                             // Becomes part of the test's name, so a name in Kinds must be unique
                             // and made of letters and digits.
                             return std::string(info.param.name);
                         });

} // namespace
