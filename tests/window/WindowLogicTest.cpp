// The window logic driven as a front-end drives it, with a view that writes down what it is told:
// the reports of every switching command in their places and order, the buttons, the list
// commands, the load and shutdown steps, the pane's reactions. No toolkit, no display.
#include "WindowFakes.h"

#include "window/CheckResultsStore.h"
#include "window/SharedProxyList.h"
#include "window/WindowLogic.h"
#include "window/WindowSession.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using namespace veltrane::window;
using testing::ElementsAre;
using testing::IsSupersetOf;

namespace {

// Names the settings file of the session, so the fixture must delete the file under this same
// name.
const std::string App = "VeltraneLogicTest";

// One window with its own view, panes and loop. Session, proxy and login come from outside, so two
// of these behave like two windows of one program. Both panes write into the view's journal, which
// puts page loads and display changes in one order. The logic is declared last and so destroyed
// first, while the objects it was wired to still exist.
struct Window
{
    Window(WindowSession& session, fakes::Proxy& proxy, fakes::Login& login)
        : pane("pane", &view.calls), hidden("wb", &view.calls),
          logic(WindowLogic::Wiring{session, view, pane, hidden, proxy, loop, login})
    {}
    fakes::View view;
    fakes::Browser pane;
    fakes::Browser hidden;
    fakes::Loop loop;
    WindowLogic logic;
};

class WindowLogicTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // The file is deleted before the window is built, so that no setting of an earlier test
        // reaches the logic.
        std::filesystem::remove(SettingsFile::For(App).path());
        window = std::make_unique<Window>(session, proxy, login);
    }
    void TearDown() override { std::filesystem::remove(SettingsFile::For(App).path()); }

    // The new window shares session, list, system proxy and login entries with the first, but has
    // a journal and a loop of its own: look at its own view for what it was told.
    std::unique_ptr<Window> openAnother() { return std::make_unique<Window>(session, proxy, login); }
    void add(const char* address, const char* port) { list.append(address, port); }
    fakes::View& view() { return window->view; }

    SharedProxyList list;
    fakes::Keeper keeper;
    // No test turns this loop, so work posted to it stays in its queue.
    fakes::Loop sessionLoop;
    CheckResultsStore results{std::filesystem::temp_directory_path() / "veltrane-logic-test-results.tsv",
                              sessionLoop};
    // Built from list, keeper and results and therefore declared after them. The window comes
    // last, so it is gone before anything it uses.
    WindowSession session{App, list, keeper, results};
    fakes::Proxy proxy;
    fakes::Login login;
    std::unique_ptr<Window> window;
};

// The lines of a successful switch in their fixed order: panel, the two menu items, tray picture,
// tray tip, log, balloon. Start and Stop are left out on purpose, since the ways of switching
// differ in whether they set those buttons.
std::vector<std::string> UseSelectedReport(const std::string& entry)
{
    return {"panel1 Current Proxy: " + entry, "enable mnuDisableProxy1 1",
            "enable mnuDisableProxy2 1",      "tray on Proxy - " + entry,
            "traytip Proxy - " + entry,       "log => Using proxy : " + entry,
            "log => Proxy ready to use.. ",   "balloon 1 Proxy has been set | Proxy - " + entry};
}

TEST_F(WindowLogicTest, UseSelectedProxyReportsInFourPlacesInOrderAndARefusalChangesNoDisplay)
{
    add("10.1.2.3", "80");
    std::size_t from = view().mark();
    window->logic.UseSelectedProxy(0);
    // The hidden browser loads the counter page before the switch is tried, so this line also
    // opens the two failing cases below.
    std::vector<std::string> expected{"wb navigate2 http://example.com"};
    for (const std::string& line : UseSelectedReport("10.1.2.3:80"))
        expected.push_back(line);
    EXPECT_EQ(view().since(from), expected);
    EXPECT_EQ(proxy.server, "10.1.2.3:80");
    EXPECT_EQ(view().enabled.count("Command1"), 0u) << "Use Selected leaves the buttons alone";

    proxy.refuse = true;
    from = view().mark();
    window->logic.UseSelectedProxy(0);
    // No panel, menu or tray line may appear here: the displays go on showing the proxy that is
    // really in use.
    EXPECT_THAT(view().since(from),
                ElementsAre("wb navigate2 http://example.com", "log => Proxy could not be use! ",
                            "balloon 3 Error | Proxy could not be set!"));

    from = view().mark();
    // A row of -1 means that nothing is selected. The proxy still refuses at this point, yet the
    // message is about the selection, so the row is checked before any switch is tried.
    window->logic.UseSelectedProxy(-1);
    EXPECT_THAT(view().since(from),
                ElementsAre("wb navigate2 http://example.com",
                            "balloon 3 Error | No proxy is selected. Select one in the list first."));
}

TEST_F(WindowLogicTest, EveryWayOfSwitchingReportsAsUseSelectedAndTheButtonsShowTheProxyOn)
{
    add("10.1.2.3", "80");
    std::size_t from = view().mark();
    // Takes the entry as text and not as a row, and loads no counter page: the expected lines
    // start directly with the report.
    ASSERT_TRUE(window->logic.SwitchToPicked("10.1.2.3:80"));
    std::vector<std::string> expected = UseSelectedReport("10.1.2.3:80");
    // The buttons follow the report here, with Start off and Stop on. In Command1_Click, tested
    // below, they come first.
    expected.push_back("enable Command1 0");
    expected.push_back("enable Command4 1");
    EXPECT_EQ(view().since(from), expected);

    // A refused pick leaves the buttons as they were.
    proxy.refuse = true;
    from = view().mark();
    EXPECT_FALSE(window->logic.SwitchToPicked("10.1.2.3:80"));
    EXPECT_THAT(view().since(from),
                ElementsAre("log => Proxy could not be use! ", "balloon 3 Error | Proxy could not be set!"));
}

TEST_F(WindowLogicTest, StartAndStopSetTheButtonsFirstThenSwitch)
{
    add("10.1.2.3", "80");
    std::size_t from = view().mark();
    window->logic.Command1_Click(0);
    // A superset check ignores both order and further lines, so the line after it pins down
    // separately that the button is the first thing to change.
    EXPECT_THAT(view().since(from),
                IsSupersetOf({"enable Command1 0", "enable Command4 1", "log => Ready use proxy.."}));
    EXPECT_EQ(view().since(from).at(0), "enable Command1 0");
    EXPECT_EQ(proxy.server, "10.1.2.3:80");

    // The logic makes its timers when it is built, which is why the name is found before FormLoad
    // has run.
    fakes::Timer* timer1 = window->loop.timers.at("Timer1");
    // Started by hand, as no rotation is set in this test, to see that Stop ends a running timer.
    timer1->start(60000);
    from = view().mark();
    window->logic.Command4_Click();
    // The exact list fixes the whole order: both buttons, the log, the hidden browser sent to a
    // blank page, and then the same displays a switch changes.
    EXPECT_THAT(view().since(from),
                ElementsAre("enable Command1 1", "enable Command4 0", "log => Disable proxy..",
                            "wb navigate2 about:blank", "panel1 Current Proxy: Disabled",
                            "enable mnuDisableProxy1 0", "enable mnuDisableProxy2 0",
                            "tray off Veltrane - Disabled", "traytip Proxy - Disabled",
                            "log => Proxy disabled.. ", "balloon 1 Proxy Disabled | Proxy - Disabled"));
    EXPECT_FALSE(timer1->isActive());
    EXPECT_EQ(proxy.server, "off");
}

TEST_F(WindowLogicTest, SetRandomProxyNeedsEntriesAndHandsThePickToTheHealthFeaturesFirst)
{
    std::size_t from = view().mark();
    window->logic.Command5_Click();
    // The line saying that the random proxy has started is logged even though the empty list leads
    // to an error; the balloon carries the real outcome.
    EXPECT_THAT(view().since(from),
                ElementsAre("log => Starting random proxy..", "log => Random proxy started..",
                            "balloon 3 Error | The proxy list is empty. Add or load proxies first."));

    add("10.9.9.9", "9999");
    fakes::Health health(&view().calls);
    // The health object is a local of this test while the window belongs to the fixture and lives
    // longer, so it must be detached again before the test ends.
    window->logic.setHealth(&health);
    health.picksWorking = true;
    from = view().mark();
    window->logic.SetRandomProxy();
    // PickRandomWorking answered true, which settles the pick: the logic makes no choice of its
    // own, and server stays "off".
    EXPECT_THAT(view().since(from), ElementsAre("health userpicked", "log => Random proxy started.."));
    EXPECT_EQ(proxy.server, "off");

    health.picksWorking = false;
    // Now the health features decline and the logic picks by itself. With a single entry in the
    // list the random choice is certain.
    window->logic.SetRandomProxy();
    EXPECT_EQ(proxy.server, "10.9.9.9:9999");
    window->logic.setHealth(nullptr);
}

TEST_F(WindowLogicTest, TheLoadStepsRunInOrderAndTheListIsReadOnScreenUnlessMinimized)
{
    add("10.1.2.3", "80");
    keeper.report.logLines = {"=> read"};
    window->logic.FormLoad();
    // This checks that each step does its part but not in which order; the filtered list below
    // does that.
    EXPECT_THAT(view().calls, IsSupersetOf({"step 1",      "icons",
                                            "step 2",      "hook",
                                            "step 3",      "log Load proxy list..",
                                            "step 4",      "log => Current proxy disabled..",
                                            "step 5",      "progress 100/100",
                                            "step 6",      "addtray off Veltrane - Disabled",
                                            "step 7",      "completion",
                                            "step 8",      "pane navigate http://example.com",
                                            "step 9",      "address => Checking connection to host..",
                                            "step 10",     "log => Connect to host..",
                                            "step 11",     "check mnuMinimized 0",
                                            "step 12",     "show",
                                            "step 13",     "step 14",
                                            "log => read", "panel2 Proxies: 1",
                                            "step 15",     "enable mnuSetRandom 1"}));
    std::vector<std::string> ordered;
    for (const std::string& call : view().calls) {
        // Searching backwards from position 0 can match only at the very start, so this is a
        // prefix test. The line "log => read" is the keeper's own "=> read" with the view's
        // prefix; its place shows that the file is read in step 14, after the window was shown in
        // step 12.
        if (call.rfind("step ", 0) == 0 || call == "show" || call == "log => read")
            ordered.push_back(call);
    }
    EXPECT_THAT(ordered, ElementsAre("step 1", "step 2", "step 3", "step 4", "step 5", "step 6", "step 7",
                                     "step 8", "step 9", "step 10", "step 11", "step 12", "show", "step 13",
                                     "step 14", "log => read", "step 15"));
    EXPECT_EQ(proxy.applies, 1) << "the proxy goes off once at the first window's start";
    EXPECT_EQ(keeper.reads, 1);

    // A second window neither resets the proxy nor reads the file again; minimised, it is not shown.
    session.options().setLoadMinimized(true);
    auto second = openAnother();
    second->logic.FormLoad();
    // Both counters keep the 1 from the first window. Switching the proxy off again here would
    // take it from a window that is using it.
    EXPECT_EQ(proxy.applies, 1);
    EXPECT_EQ(keeper.reads, 1);
    EXPECT_THAT(second->view.calls, testing::Not(testing::Contains("show")));
    EXPECT_THAT(second->view.calls, testing::Contains("check mnuMinimized 1"));
}

TEST_F(WindowLogicTest, AWindowClosedWhileBeingPutOnScreenReadsNoList)
{
    // The load must stop at once when showing reports that the window is gone: "show" stays the
    // last line, and the steps after it, with the reading of the file, do not run.
    view().stayOnScreen = false;
    window->logic.FormLoad();
    EXPECT_EQ(view().calls.back(), "show");
    EXPECT_EQ(keeper.reads, 0);
}

TEST_F(WindowLogicTest, ANoticeOfTheListFileComesOnceTheLoadHasEndedAndNotAfterTheShutdown)
{
    keeper.report.notice = "The proxy list file x could not be read";
    window->logic.FormLoad();
    // The notice is posted to the window's loop and not shown by FormLoad itself, so it appears
    // once the queue is run.
    EXPECT_THAT(view().calls, testing::Not(testing::Contains(testing::StartsWith("message"))));
    window->loop.runPosted();
    EXPECT_THAT(view().calls,
                testing::Contains("message Veltrane | The proxy list file x could not be read"));

    // Posted, then the window ended first: nothing is shown.
    auto second = openAnother();
    session.takeBackupRead(); // already read: no second notice either way
    second->logic.FormUnload(false);
    second->loop.runPosted();
    EXPECT_THAT(second->view.calls, testing::Not(testing::Contains(testing::StartsWith("message"))));
}

TEST_F(WindowLogicTest, ShutdownTurnsTheProxyOffOnlyInTheLastWindowAndSavesTheList)
{
    add("10.1.2.3", "80");
    window->logic.FormLoad();
    auto second = openAnother();
    second->logic.FormLoad();
    window->logic.UseSelectedProxy(0);
    // The switch was made in the first window. The second learns of it through the shared session,
    // and its panel 1 changes without any call on its own logic.
    EXPECT_EQ(second->view.panels[1], "Current Proxy: 10.1.2.3:80") << "every window shows the one proxy";

    keeper.problem = "The proxy list could not be saved";
    // Called with true, the unload shows the problem the keeper reported while saving.
    second->logic.FormUnload(true);
    EXPECT_EQ(proxy.server, "10.1.2.3:80") << "the other window still shows it in use";
    EXPECT_THAT(second->view.calls,
                testing::Contains("message Veltrane | The proxy list could not be saved"));

    const std::size_t from = view().mark();
    // The keeper still reports its problem, but with false no message appears. This is the last
    // window, so now the system proxy goes off as well.
    window->logic.FormUnload(false);
    EXPECT_EQ(proxy.server, "off");
    EXPECT_THAT(view().since(from), testing::Not(testing::Contains(testing::StartsWith("message"))));
    EXPECT_THAT(view().since(from),
                IsSupersetOf({"unload 1", "unhook", "unload 2", "unload 3", "unload 4", "removetray"}));
    // One save for each window that closed. A repeated unload of the same window does nothing
    // more, so the figure is still 2 afterwards.
    EXPECT_EQ(keeper.saves, 2);
    window->logic.FormUnload(false);
    EXPECT_EQ(keeper.saves, 2) << "once";
}

TEST_F(WindowLogicTest, RemoveAllAsksAndAClosedWindowOrANoChangesNothing)
{
    add("10.1.2.3", "80");
    std::size_t from = view().mark();
    // The view's answer is no unless a test sets yes, so this first question leaves the list
    // alone.
    window->logic.Command3_Click();
    EXPECT_THAT(
        view().since(from),
        ElementsAre("log => Remove all proxy..",
                    "ask Confirmation | All proxies will be removed from the list. \r\n\r\nAre you sure?"));
    EXPECT_EQ(list.count(), 1u);

    view().yes = true;
    // Closes the window while the question is on screen. The answer that then comes back is yes,
    // and the logic has to notice that its window has ended before it acts on it.
    view().whileModal = [this] {
        window->logic.FormUnload(false);
    };
    window->logic.RemoveAll();
    EXPECT_EQ(list.count(), 1u) << "the window closed while the question was open";

    // The first window has ended by now, so a fresh one on the same list shows that a plain yes
    // does remove the entries.
    auto second = openAnother();
    second->view.yes = true;
    from = second->view.mark();
    second->logic.RemoveAll();
    EXPECT_EQ(list.count(), 0u);
    EXPECT_THAT(second->view.since(from),
                IsSupersetOf({"log => Proxy list removed ", "panel2 Proxies: 0", "enable mnuSetRandom 0"}));
}

TEST_F(WindowLogicTest, LoadProxyListNamesAFileItCannotReadAndDropsRepeatedAddresses)
{
    // Same address with another port: repeats are judged by the address alone, and the entry that
    // came first, with port 80, is the one that stays.
    add("10.1.2.3", "80");
    add("10.1.2.3", "81");
    view().chosenFile = (std::filesystem::temp_directory_path() / "veltrane-no-such-list.txt").string();
    std::size_t from = view().mark();
    window->logic.LoadProxyList();
    // Repeats are dropped even though the file could not be read, hence one proxy in the panel.
    // The std::string wrappers are needed because the elements of a braced list must all have the
    // same type, and the middle one is a concatenation.
    EXPECT_THAT(view().since(from),
                IsSupersetOf({std::string("open Select proxy list | Veltrane - Proxy List (*.txt)|*.txt"),
                              "message Load Proxy List | The proxy list " + view().chosenFile +
                                  " could not be read: the file does not exist.",
                              std::string("panel2 Proxies: 1")}));
    EXPECT_EQ(list.proxyText(0), "10.1.2.3:80");
}

TEST_F(WindowLogicTest, TheFilterRefusesBlockedAddressesWithItsMessage)
{
    // The result says whether to cancel: false lets the navigation go on, true stops it.
    EXPECT_FALSE(window->logic.WebBrowser1_BeforeNavigate2("http://example.com/page"));
    std::size_t from = view().mark();
    EXPECT_TRUE(window->logic.WebBrowser1_BeforeNavigate2("http://www.youtube.com/watch"));
    EXPECT_THAT(view().since(from),
                ElementsAre("log => Could not find this page!",
                            "message Veltrane - Anonymous Web Surfing v1.0 | Can not view this page"));
    // The two escaped bytes are one accented letter in UTF-8, so the filter must cope with a host
    // name outside ASCII. The dot after them ends the second escape; a hex digit there would be
    // read as part of it.
    EXPECT_TRUE(window->logic.WebBrowser1_BeforeNavigate2("http://h\xc3\xa9.example/film.avi"));
}

TEST_F(WindowLogicTest, ANavigationErrorTurnsTheProxyOffAndItsErrorPageCompletesADocument)
{
    add("10.1.2.3", "80");
    window->logic.FormLoad();
    window->logic.UseSelectedProxy(0);
    // failsOver is false to begin with, so Failover declines and the logic falls back to turning
    // the proxy off.
    fakes::Health health(&view().calls);
    window->logic.setHealth(&health);

    std::size_t from = view().mark();
    window->logic.WebBrowser1_NavigateError();
    // Kept as one copy, because the checks on order below compare iterators into the same vector.
    const std::vector<std::string> after = view().since(from);
    EXPECT_THAT(after, IsSupersetOf({"balloon 1 Proxy Error | Veltrane - Internet Connection Error",
                                     "log => Disable proxy..", "log => Proxy disabled.. "}));
    EXPECT_EQ(proxy.server, "off");
    // Start and [Random Proxy] follow, as after any completed document; the error page ends no run
    // of failovers and is not offered as a visited address.
    EXPECT_TRUE(view().enabled["Command1"]);
    EXPECT_TRUE(view().enabled["Command5"]);
    EXPECT_FALSE(view().enabled["Command4"]);
    EXPECT_THAT(after, testing::Not(testing::Contains("health pageloaded")));
    EXPECT_THAT(after, testing::Not(testing::Contains(testing::StartsWith("visited"))));
    const auto last = std::find(after.rbegin(), after.rend(), "enable Command5 1");
    const auto reaction = std::find(after.begin(), after.end(), "log => Proxy disabled.. ");
    // Turns both finds into positions. A reverse iterator r stands at rend - r - 1: with 10 lines
    // and a match on the last one, that is 10 - 0 - 1 = 9. A missing line fails the check too,
    // since it gives -1 for the page or the full length for the reaction.
    EXPECT_LT(reaction - after.begin(), after.rend() - last - 1) << "the page completes after the reaction";

    // Failing over: no turn-off, the pane reloads.
    window->logic.UseSelectedProxy(0);
    health.failsOver = true;
    from = view().mark();
    window->logic.WebBrowser1_NavigateError();
    // The refresh comes from the reload callback the logic hands to Failover.
    EXPECT_THAT(view().since(from), testing::Contains("pane refresh"));
    EXPECT_EQ(proxy.server, "10.1.2.3:80");
    window->logic.setHealth(nullptr);
}

TEST_F(WindowLogicTest, ACompletedPageEnablesStartAndRandomAndIsRemembered)
{
    // The fake pane does not follow navigation, so the address to be remembered is set by hand.
    window->pane.location = "http://example.com/";
    std::size_t from = view().mark();
    window->logic.WebBrowser1_DocumentComplete();
    EXPECT_THAT(view().since(from),
                ElementsAre("enable Command1 1", "enable Command5 1", "visited http://example.com/"));
}

TEST_F(WindowLogicTest, RotationStartsTimer1OnlyWhileAProxyIsInUseAndTicksGoToTheHealthFeatures)
{
    add("10.1.2.3", "80");
    fakes::Timer* timer1 = window->loop.timers.at("Timer1");
    EXPECT_EQ(timer1->interval(), 60000);
    // Choosing 5 minutes stores the interval but starts nothing while no proxy is in use. The next
    // switch starts the timer with 5 * 60000 = 300000 milliseconds.
    window->logic.mnuRotate_Click(5);
    EXPECT_FALSE(timer1->isActive()) << "nothing in use";
    window->logic.UseSelectedProxy(0);
    EXPECT_TRUE(timer1->isActive());
    EXPECT_EQ(timer1->interval(), 5 * 60000);

    fakes::Health health(&view().calls);
    window->logic.setHealth(&health);
    // With rotation on and health features attached, the tick is passed on to them and the logic
    // does not switch by itself.
    timer1->tick();
    EXPECT_EQ(view().calls.back(), "health tick");
    window->logic.TurnProxyOff();
    EXPECT_FALSE(timer1->isActive());

    // Off: the single rotation to a random proxy, then the timer stops.
    window->logic.mnuRotate_Click(0);
    timer1->start(60000);
    timer1->tick();
    EXPECT_EQ(proxy.server, "10.1.2.3:80");
    EXPECT_FALSE(timer1->isActive());
    window->logic.setHealth(nullptr);
}

TEST_F(WindowLogicTest, TheLoginItemsGoBackWhenTheirEntryCannotBeWritten)
{
    login.problem = "cannot create the folder";
    std::size_t from = view().mark();
    window->logic.mnuStartAtLogin_Click(true);
    window->logic.mnuRepairAtLogin_Click(false);
    // The menu tick returns to the opposite of what was asked for, 0 after true and 1 after false,
    // so the menu does not show a change that failed.
    EXPECT_THAT(view().since(from),
                ElementsAre("check mnuStartAtLogin 0",
                            "log => The login entry could not be changed: cannot create the folder",
                            "check mnuRepairAtLogin 1",
                            "log => The login entry could not be changed: cannot create the folder"));
}

TEST_F(WindowLogicTest, GoBrowsesTheTypedAddressAndRemembersIt)
{
    // Puts the text into the address box as a user would; the logic reads it back through
    // addressText.
    view().address = "http://example.org/x";
    std::size_t from = view().mark();
    window->logic.cmdGo_Click();
    // The pane is silenced before it navigates, and the address is remembered as typed, unlike
    // that of a completed page, which is noted as visited.
    EXPECT_THAT(view().since(from),
                ElementsAre("pane silent", "pane navigate http://example.org/x", "typed http://example.org/x",
                            "log => Browsing http://example.org/x"));
}

TEST_F(WindowLogicTest, EachToolbarButtonDoesItsOwnThing)
{
    // Asked from the options and not written out here, so the Stumble row follows the setting.
    const std::string counterPage = session.options().counterPage();
    const struct
    {
        const char* key;
        // A string and not a char pointer, because the last row is put together at run time and
        // needs an owner for its text.
        std::string call;
    } cases[] = {
        {"File", "menu File"},
        {"Options", "menu Options"},
        {"Back", "pane back"},
        {"Forward", "pane forward"},
        {"Refresh", "pane refresh"},
        {"Stop", "pane stop"},
        {"Stumble", "pane navigate " + counterPage},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        const std::size_t from = view().mark();
        window->logic.JCToolbar1_ButtonClick(c.key);
        // One element means one call: a button that also logged something or touched another
        // control would fail here.
        EXPECT_THAT(view().since(from), ElementsAre(c.call));
    }
    const std::size_t from = view().mark();
    // A key the toolbar does not know must pass without any call at all.
    window->logic.JCToolbar1_ButtonClick("Home"); // no such button
    EXPECT_TRUE(view().since(from).empty());
}

} // namespace
