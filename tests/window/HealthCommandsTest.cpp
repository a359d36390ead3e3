// The health features of the window logic over the real checker and fake proxies on loopback: the
// check's panel and menu items, Use Fastest and the report of its switch, and what a pick says when
// nothing works. The window's thread is the test's own, turned by hand.
#include "FakeProxyFleet.h"
#include "WindowFakes.h"

#include "window/CheckResultsStore.h"
#include "window/HealthCommands.h"
#include "window/SharedProxyList.h"
#include "window/WindowLogic.h"
#include "window/WindowSession.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

using namespace veltrane::window;

namespace {

const std::string App = "VeltraneHealthLogicTest";
const std::string PageText = "Veltrane check page";

std::filesystem::path ResultsFile()
{
    return std::filesystem::temp_directory_path() / "veltrane-health-logic-test.tsv";
}

// Removes what an earlier run left before anything reads it.
struct Fresh
{
    Fresh()
    {
        std::filesystem::remove(ResultsFile());
        std::filesystem::remove(SettingsFile::For(App).path());
        const SettingsFile settings = SettingsFile::For(App);
        settings.write("Check", "CheckUrl", "http://veltrane.invalid/");
        settings.write("Check", "ExpectedText", PageText);
        settings.write("Check", "TimeoutSeconds", "5");
    }
    ~Fresh()
    {
        std::filesystem::remove(ResultsFile());
        std::filesystem::remove(SettingsFile::For(App).path());
    }
};

class HealthCommandsTest : public testing::Test
{
protected:
    void fill(const FakeProxyFleet& fleet)
    {
        for (const std::string& entry : fleet.entries()) {
            const auto colon = entry.find(':');
            list.append(entry.substr(0, colon), entry.substr(colon + 1));
        }
    }
    // Turns the window's loop (and the session's) until the condition holds, at most 20 s.
    bool turnUntil(const std::function<bool()>& done)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!done()) {
            if (std::chrono::steady_clock::now() > end)
                return false;
            loop.turn();
            sessionLoop.turn();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return true;
    }
    bool checkAll()
    {
        health.CheckAll();
        return turnUntil([this] { return !health.isChecking(); });
    }

    Fresh fresh;
    SharedProxyList list;
    fakes::Keeper keeper;
    fakes::Loop sessionLoop;
    CheckResultsStore results{ResultsFile(), sessionLoop};
    WindowSession session{App, list, keeper, results};
    fakes::Proxy proxy;
    fakes::Login login;
    fakes::View view;
    fakes::Browser pane{"pane", &view.calls};
    fakes::Browser hidden{"wb", &view.calls};
    fakes::Loop loop;
    WindowLogic logic{WindowLogic::Wiring{session, view, pane, hidden, proxy, loop, login}};
    HealthCommands health{session, view, logic, loop};
};

TEST_F(HealthCommandsTest, UseFastestSwitchesAsUseSelectedDoesButtonsIncludedAndThePanelFollowsTheResults)
{
    using B = FakeBehaviour;
    FakeProxyFleet fleet(
        {{"127.1.8.1", 0, B::Slow}, {"127.1.8.2", 0, B::Working}, {"127.1.8.3", 0, B::Refusing}}, PageText,
        std::chrono::milliseconds(1000));
    fill(fleet);
    logic.setHealth(&health);

    std::size_t from = view.mark();
    ASSERT_TRUE(checkAll());
    EXPECT_THAT(view.since(from),
                testing::IsSupersetOf({"log => Checking 3 proxies..", "enable mnuCheckAll 0",
                                       "enable mnuStopCheck 1", "enable mnuCheckAll 1",
                                       "enable mnuStopCheck 0", "log => Check done: 2 of 3 working"}));
    EXPECT_EQ(view.panels[static_cast<int>(Panel::Check)], "Checked 3 / 3, 2 working");

    from = view.mark();
    health.UseFastest();
    ASSERT_TRUE(turnUntil([this] { return !health.isPicking(); }));
    const std::string fastest = fleet.entries()[1];
    EXPECT_EQ(proxy.server, fastest);
    const std::vector<std::string> after = view.since(from);
    EXPECT_THAT(after,
                testing::IsSupersetOf({"panel1 Current Proxy: " + fastest, "log => Using proxy : " + fastest,
                                       std::string("log => Proxy ready to use.. "),
                                       "balloon 1 Proxy has been set | Proxy - " + fastest,
                                       std::string("enable Command1 0"), std::string("enable Command4 1")}));

    // The fastest one's re-check said it works; a later one finds it dead: the panel follows.
    veltrane::CheckResult dead;
    dead.entry = fastest;
    dead.outcome = veltrane::CheckOutcome::Refused;
    dead.checkedAt = results.now();
    results.record({dead});
    EXPECT_EQ(view.panels[static_cast<int>(Panel::Check)], "Checked 3 / 3, 1 working");
    logic.setHealth(nullptr);
}

TEST_F(HealthCommandsTest, UseFastestWithNothingWorkingRightAfterACheckSaysNoEntryWorks)
{
    using B = FakeBehaviour;
    FakeProxyFleet fleet({{"127.1.8.4", 0, B::Refusing}, {"127.1.8.5", 0, B::WrongAnswer}}, PageText);
    fill(fleet);
    health.UseFastest();
    EXPECT_EQ(view.calls.back(),
              "balloon 3 Error | No proxy of the list is known to work. Check the list first.");
    ASSERT_TRUE(checkAll());
    health.UseFastest();
    EXPECT_EQ(view.calls.back(),
              "balloon 3 Error | No entry of the list works: every one failed its last check.");
    EXPECT_EQ(proxy.server, "off");
}

// A results file damaged while the window ran (another program wrote it) is set aside when the check
// saves, the copy kept and the window's log told where it went; the new results are saved.
TEST_F(HealthCommandsTest, AResultsFileFoundDamagedAtTheSaveIsSetAsideAndTheLogSaysSo)
{
    using B = FakeBehaviour;
    FakeProxyFleet fleet({{"127.1.8.6", 0, B::Working}}, PageText);
    fill(fleet);
    const std::filesystem::path copy = ResultsFile().string() + ".damaged";
    std::filesystem::remove(copy);
    std::ofstream(ResultsFile(), std::ios::binary) << "not a results file\n";

    const std::size_t from = view.mark();
    ASSERT_TRUE(checkAll());
    const auto setAsideLine = [this, from]() -> std::string {
        for (const std::string& call : view.since(from)) {
            if (call.rfind("log => Check results set aside: ", 0) == 0)
                return call;
        }
        return {};
    };
    ASSERT_TRUE(turnUntil([&] { return !setAsideLine().empty(); }));
    EXPECT_NE(setAsideLine().find(copy.string()), std::string::npos) << setAsideLine();
    std::ifstream kept(copy, std::ios::binary);
    std::string first;
    std::getline(kept, first);
    EXPECT_EQ(first, "not a results file");
    kept.close();
    std::filesystem::remove(copy);

    CheckResultsStore reread(ResultsFile(), sessionLoop);
    EXPECT_TRUE(reread.loadProblem().empty());
    ASSERT_NE(reread.find(fleet.entries()[0]), nullptr);
    EXPECT_TRUE(reread.find(fleet.entries()[0])->working());
}

} // namespace
