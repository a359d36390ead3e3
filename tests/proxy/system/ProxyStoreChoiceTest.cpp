/*
 * Checks the decision which proxy stores to use, made purely from a filled-in environment
 * structure, so no desktop has to be running. A table covers the override, the two desktop
 * variables and whether the GNOME settings can be written; separate tests cover Windows and the
 * text of the warning. The order of the chosen stores is part of each expectation, with the engine
 * at the end.
 */
#include "proxy/system/ProxyStoreChoice.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

using veltrane::ChooseProxyStores;
using veltrane::ProxyStoreEnvironment;
using K = veltrane::ProxyStoreKind;

namespace {

struct ChoiceCase
{
    std::string storeOverride;
    std::string currentDesktop;
    std::string sessionDesktop;
    bool schema;
    std::vector<K> expected;
    // Only whether there is a warning is compared here; its wording has a test of its own.
    bool warns;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// ChoiceCase. Without it a failing row would be shown as raw bytes.
void PrintTo(const ChoiceCase& c, std::ostream* os)
{
    *os << "override=\"" << c.storeOverride << "\" current=\"" << c.currentDesktop << "\" session=\""
        << c.sessionDesktop << "\" schema=" << c.schema;
}

class ProxyStoreChoiceTable : public ::testing::TestWithParam<ChoiceCase>
{
};

TEST_P(ProxyStoreChoiceTable, ChoosesTheStoresOfTheEnvironment)
{
    const ChoiceCase& c = GetParam();
    ProxyStoreEnvironment env;
    env.storeOverride = c.storeOverride;
    env.currentDesktop = c.currentDesktop;
    env.sessionDesktop = c.sessionDesktop;
    env.gnomeSettingsWritable = c.schema;

    const veltrane::ProxyStoreChoice choice = ChooseProxyStores(env);
    EXPECT_EQ(choice.stores, c.expected);
    // The warning is streamed so that an unexpected one shows its text.
    EXPECT_EQ(!choice.warning.empty(), c.warns) << choice.warning;
}

// A known override wins over the desktop and is matched without regard to case or outer blanks, so
// " KDE " gives KDE and the engine but not GNOME. It also skips the schema check: "gnome" chooses
// GNOME even where the schema column is false. Without an override, the current desktop is read as
// names separated by colons, which is why "neon:kde" is KDE and "NotKDE" is not. GNOME joins in on
// any desktop when its settings are writable, and with neither one the engine stands alone.
INSTANTIATE_TEST_SUITE_P(Table, ProxyStoreChoiceTable,
                         ::testing::Values(
                             // by desktop
                             ChoiceCase{"", "KDE", "", true, {K::Kde, K::Gnome, K::Engine}, false},
                             ChoiceCase{"", "KDE", "", false, {K::Kde, K::Engine}, false},
                             ChoiceCase{"", "", "KDE", true, {K::Kde, K::Gnome, K::Engine}, false},
                             ChoiceCase{"", "", "plasmawayland", true, {K::Kde, K::Gnome, K::Engine}, false},
                             ChoiceCase{"", "neon:kde", "", true, {K::Kde, K::Gnome, K::Engine}, false},
                             ChoiceCase{"", "ubuntu:GNOME", "ubuntu", true, {K::Gnome, K::Engine}, false},
                             ChoiceCase{"", "X-Cinnamon", "cinnamon", true, {K::Gnome, K::Engine}, false},
                             ChoiceCase{"", "XFCE", "xfce", true, {K::Gnome, K::Engine}, false},
                             ChoiceCase{"", "LXQt", "", true, {K::Gnome, K::Engine}, false},
                             ChoiceCase{"", "Budgie:GNOME", "", true, {K::Gnome, K::Engine}, false},
                             ChoiceCase{"", "", "", true, {K::Gnome, K::Engine}, false},
                             ChoiceCase{"", "MATE", "", false, {K::Engine}, false},
                             ChoiceCase{"", "", "", false, {K::Engine}, false},
                             // a name that merely contains KDE is not KDE
                             ChoiceCase{"", "NotKDE", "", true, {K::Gnome, K::Engine}, false},
                             // the override replaces the desktop stores
                             ChoiceCase{"gnome", "KDE", "", true, {K::Gnome, K::Engine}, false},
                             ChoiceCase{"gnome", "", "", false, {K::Gnome, K::Engine}, false},
                             ChoiceCase{"kde", "GNOME", "", true, {K::Kde, K::Engine}, false},
                             ChoiceCase{" KDE ", "", "", true, {K::Kde, K::Engine}, false},
                             // an unknown override is ignored with a warning
                             ChoiceCase{"dconf", "KDE", "", true, {K::Kde, K::Gnome, K::Engine}, true},
                             // and so are the names of the test stores: no outside value reaches them
                             ChoiceCase{"memory", "KDE", "", true, {K::Kde, K::Gnome, K::Engine}, true},
                             ChoiceCase{"refuse", "", "", true, {K::Gnome, K::Engine}, true},
                             ChoiceCase{" Memory ", "", "", false, {K::Engine}, true},
                             ChoiceCase{"memory2", "", "", false, {K::Engine}, true}));

TEST(ProxyStoreChoice, WindowsWritesWinInetWhateverTheDesktopVariablesSay)
{
    ProxyStoreEnvironment env;
    env.windows = true;
    env.currentDesktop = "KDE";
    EXPECT_EQ(ChooseProxyStores(env).stores, (std::vector<K>{K::WinInet, K::Engine}));
    // The override has no effect on Windows either, not even with the name of a test store.
    env.storeOverride = "refuse";
    EXPECT_EQ(ChooseProxyStores(env).stores, (std::vector<K>{K::WinInet, K::Engine}));
}

TEST(ProxyStoreChoice, WarningQuotesTheOverrideWithoutControlCharacters)
{
    ProxyStoreEnvironment env;
    // The line break inside the value must come out as a question mark, so the warning stays on
    // one line.
    env.storeOverride = "x\ny";
    const std::string warning = ChooseProxyStores(env).warning;
    EXPECT_NE(warning.find("\"x?y\""), std::string::npos) << warning;
    EXPECT_EQ(warning.find('\n'), std::string::npos);
}

} // namespace
