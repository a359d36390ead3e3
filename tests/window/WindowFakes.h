/*
 * Implements the interfaces the window logic talks to with plain objects that a test sets up and
 * reads. View keeps the journal of calls, and Browser and Health write into whatever journal they
 * are handed, so calls to different objects can be compared in one order. Proxy, Keeper and Login
 * write no journal; they hold state, counters and the refusal or problem text a test wants to
 * play. Loop runs nothing by itself: posted work waits for runPosted or turn, and a timer ticks in
 * turn or when a test calls its tick. Timer and Loop refer to each other, so a Loop must outlive
 * the timers it made.
 */
#pragma once

// A front-end without a toolkit: every call of the window logic is written down as one line, in
// order, so a test reads what a user would have seen.

#include "window/ListFileKeeper.h"
#include "window/LoginItems.h"
#include "window/PaneBrowser.h"
#include "window/SystemProxySwitch.h"
#include "window/WindowHealth.h"
#include "window/WindowLoop.h"
#include "window/WindowView.h"

#include <algorithm>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace fakes {

using namespace veltrane::window;

// Uses the control's enum value as the index, so the 15 names must stand in the order of Control.
// A control added there needs its name at the same place here, since the index is not checked.
inline std::string Name(Control control)
{
    static const char* const names[] = {
        "Command1",         "Command4",     "Command5",         "mnuSetRandom",     "mnuDisableProxy1",
        "mnuDisableProxy2", "mnuMinimized", "mnuStartAtLogin",  "mnuRepairAtLogin", "mnuWorkingOnly",
        "mnuFailover",      "mnuCheckAll",  "mnuCheckSelected", "mnuCheckFailed",   "mnuStopCheck"};
    return names[static_cast<int>(control)];
}

// Besides the journal, the last state of panels, controls, address and tray is kept, for tests
// that ask how things ended and not how they got there. The two queries, addressText and
// trayIconAdded, leave no line.
struct View final : WindowView
{
    std::vector<std::string> calls;
    std::map<std::string, bool> enabled;
    std::map<int, std::string> panels;
    // A test may set this directly to play a user typing.
    std::string address;
    bool trayAdded = false;
    bool yes = false;                 // the answer to questions
    std::string chosenFile;           // the open-file dialog's answer
    bool stayOnScreen = true;         // showOnScreen's answer
    std::function<void()> whileModal; // runs inside every modal call (the window closing, say)

    void note(std::string line) { calls.push_back(std::move(line)); }
    // Callers note their line first and read their answer afterwards, so whileModal finds the
    // question already in the journal and can still change yes or chosenFile. It stays set and
    // runs again at the next modal call.
    void modal()
    {
        if (whileModal)
            whileModal();
    }

    void setPanelText(Panel panel, const std::string& text) override
    {
        // The journal uses the enum value as the panel's number, as in "panel1 Current Proxy:
        // Disabled".
        panels[static_cast<int>(panel)] = text;
        note("panel" + std::to_string(static_cast<int>(panel)) + " " + text);
    }
    void addLogLine(const std::string& line) override { note("log " + line); }
    void setAddressText(const std::string& text) override
    {
        address = text;
        note("address " + text);
    }
    std::string addressText() const override { return address; }
    void setProgress(int value, int max) override
    {
        note("progress " + std::to_string(value) + "/" + std::to_string(max));
    }
    void rememberAddress(const std::string& text, bool typed) override
    {
        note((typed ? "typed " : "visited ") + text);
    }
    void setControlEnabled(Control control, bool on) override
    {
        // A control has no entry here until it is first set, so a count of 0 tells a test that the
        // logic left it alone.
        enabled[Name(control)] = on;
        note("enable " + Name(control) + (on ? " 1" : " 0"));
    }
    void setControlChecked(Control control, bool on) override
    {
        note("check " + Name(control) + (on ? " 1" : " 0"));
    }
    // Adding the icon succeeds each time; this fake plays no desktop without a tray.
    bool addTrayIcon(TrayPicture picture, const std::string& tip) override
    {
        trayAdded = true;
        note(std::string("addtray ") + (picture == TrayPicture::Enabled ? "on " : "off ") + tip);
        return true;
    }
    void modifyTrayIcon(TrayPicture picture, const std::string& tip) override
    {
        note(std::string("tray ") + (picture == TrayPicture::Enabled ? "on " : "off ") + tip);
    }
    void setTrayTipText(const std::string& text) override { note("traytip " + text); }
    void showBalloon(BalloonIcon icon, const std::string& title, const std::string& text) override
    {
        note("balloon " + std::to_string(static_cast<int>(icon)) + " " + title + " | " + text);
    }
    bool trayIconAdded() const override { return trayAdded; }
    void removeTrayIcon() override
    {
        trayAdded = false;
        note("removetray");
    }
    // The icon kind is not written down, so a test on the journal cannot notice a change of it.
    void showMessage(const std::string& text, const std::string& title, MessageIcon) override
    {
        note("message " + title + " | " + text);
        modal();
    }
    bool askYesNo(const std::string& text, const std::string& title) override
    {
        note("ask " + title + " | " + text);
        modal();
        return yes;
    }
    // The third argument is dropped in the same way; title and filter are what a test can check.
    std::string chooseOpenFile(const std::string& title, const std::string& filter,
                               const std::string&) override
    {
        note("open " + title + " | " + filter);
        modal();
        return chosenFile;
    }
    void enterLoadStep(int step) override { note("step " + std::to_string(step)); }
    void enterUnloadStep(int step) override { note("unload " + std::to_string(step)); }
    void setWindowIcons() override { note("icons"); }
    void installMessageBoxHook() override { note("hook"); }
    void attachAddressCompletion() override { note("completion"); }
    // With stayOnScreen false this plays a window that was closed while it was being shown.
    bool showOnScreen() override
    {
        note("show");
        return stayOnScreen;
    }
    void removeMessageBoxHook() override { note("unhook"); }
    void openAddDialog() override { note("adddialog"); }
    void openImportDialog() override { note("importdialog"); }
    void popupToolbarMenu(ToolbarMenu menu) override
    {
        note(menu == ToolbarMenu::File ? "menu File" : "menu Options");
    }
    void setHiddenInTray(bool hidden) override { note(hidden ? "hide" : "shownormal"); }

    // The calls made since `from`, and a mark to take the next ones from.
    std::vector<std::string> since(std::size_t from) const
    {
        // The position must be a mark taken from this same view, not beyond its end. The lines are
        // copied, so later calls do not change a result a test has kept.
        return {calls.begin() + static_cast<long>(from), calls.end()};
    }
    std::size_t mark() const { return calls.size(); }
};

// The name goes in front of each line, which keeps two panes apart in one journal, as in "pane
// back" and "wb navigate2 about:blank". The journal is not owned and must outlive the browser.
struct Browser final : PaneBrowser
{
    std::string name;
    std::vector<std::string>* journal;
    // Navigating does not change this; a test sets the address the pane is to report.
    std::string location;
    Browser(std::string n, std::vector<std::string>* j) : name(std::move(n)), journal(j) {}
    void Navigate(const std::string& url) override { journal->push_back(name + " navigate " + url); }
    void Navigate2(const std::string& url) override { journal->push_back(name + " navigate2 " + url); }
    void GoBack() override { journal->push_back(name + " back"); }
    void GoForward() override { journal->push_back(name + " forward"); }
    void Refresh() override { journal->push_back(name + " refresh"); }
    void Stop() override { journal->push_back(name + " stop"); }
    void setSilent(bool silent) override { journal->push_back(name + (silent ? " silent" : " loud")); }
    std::string LocationURL() const override { return location; }
};

// Stands for the one system setting, with "off" for no proxy. A refused call counts in applies but
// leaves server as it was, so a test can tell an attempt from a change.
struct Proxy final : SystemProxySwitch
{
    bool refuse = false;
    bool desktop = true;
    std::string server = "off";
    int applies = 0;
    bool SetConnectionOptions(const std::string& text) override
    {
        ++applies;
        if (refuse)
            return false;
        server = text;
        return true;
    }
    bool DisableConnectionProxy() override
    {
        ++applies;
        if (refuse)
            return false;
        server = "off";
        return true;
    }
    bool HasDesktopStore() const override { return desktop; }
};

// Timer needs the name for its pointer; its destructor, which uses Loop's members, is defined
// below Loop.
struct Loop;

struct Timer final : WindowTimer
{
    ~Timer() override;
    Loop* loop = nullptr;
    // Calling this directly ticks the timer whether it is active or not. A tick does not clear
    // active, so the timer repeats until someone stops it.
    std::function<void()> tick;
    int ms = 0;
    bool active = false;
    void start(int milliseconds) override
    {
        ms = milliseconds;
        active = true;
    }
    void setInterval(int milliseconds) override { ms = milliseconds; }
    void stop() override { active = false; }
    bool isActive() const override { return active; }
    int interval() const override { return ms; }
};

struct Loop final : WindowLoop
{
    std::mutex postedMutex; // work is posted from the check's threads too
    std::deque<std::function<void()>> posted;
    std::map<std::string, Timer*> timers; // the last one made of each name
    // Holds each timer made here that still exists. The pointers own nothing; ~Timer takes its own
    // out.
    std::vector<Timer*> live;
    // Time stands still unless a test changes this.
    std::int64_t clock = 1'700'000'000;
    void post(std::function<void()> work) override
    {
        const std::lock_guard lock(postedMutex);
        posted.push_back(std::move(work));
    }
    bool anyPosted()
    {
        const std::lock_guard lock(postedMutex);
        return !posted.empty();
    }
    // The caller owns the timer, the loop just remembers it. A second timer of the same name takes
    // over the entry in timers, while the first stays in live and keeps ticking.
    std::unique_ptr<WindowTimer> makeTimer(const std::string& name, std::function<void()> onTimeout) override
    {
        auto timer = std::make_unique<Timer>();
        timer->loop = this;
        timer->tick = std::move(onTimeout);
        timers[name] = timer.get();
        live.push_back(timer.get());
        return timer;
    }
    std::int64_t now() const override { return clock; }
    void runPosted()
    {
        for (;;) {
            std::function<void()> work;
            {
                const std::lock_guard lock(postedMutex);
                if (posted.empty())
                    return;
                work = std::move(posted.front());
                // The work is taken out under the lock but runs after its release, because it may
                // call post, which takes the same mutex and would otherwise block. Work posted
                // meanwhile runs in this call too, so work that always posts itself again would
                // never let it end.
                posted.pop_front();
            }
            work();
        }
    }
    // One turn of an event loop: the posted work, then every active timer once.
    void turn()
    {
        runPosted();
        // A tick may create or destroy timers, so the loop walks a copy. Looking each pointer up
        // in live before using it skips those destroyed on the way; new ones wait for the next
        // turn.
        const std::vector<Timer*> now = live;
        for (Timer* timer : now) {
            if (std::find(live.begin(), live.end(), timer) != live.end() && timer->active)
                timer->tick();
        }
        // Runs what the ticks have posted, so that a test finds it done when the turn ends.
        runPosted();
    }
};

inline Timer::~Timer()
{
    if (!loop)
        return;
    std::erase(loop->live, this);
    // The name keeps its entry with a null pointer. If a newer timer has taken the name over, the
    // entry is left alone.
    for (auto& [name, timer] : loop->timers) {
        if (timer == this)
            timer = nullptr;
    }
}

// Does not touch the list: it returns the report or problem a test has set and counts the calls.
struct Keeper final : ListFileKeeper
{
    ReadReport report;
    std::string problem;
    int reads = 0;
    int saves = 0;
    ReadReport readListFile() override
    {
        ++reads;
        return report;
    }
    std::string saveListFile() override
    {
        ++saves;
        return problem;
    }
};

struct Login final : LoginItems
{
    bool start = false;
    std::string problem;
    bool startAtLogin() const override { return start; }
    // With a problem set, the stored state stays as it was, as when the entry could not be
    // written.
    std::string setStartAtLogin(bool on) override
    {
        if (problem.empty())
            start = on;
        return problem;
    }
    std::string setRepairAtLogin(bool) override { return problem; }
};

// Health features whose answers a test sets.
struct Health final : WindowHealth
{
    std::vector<std::string>* journal;
    bool picksWorking = false;
    bool failsOver = false;
    bool paused = false;
    explicit Health(std::vector<std::string>* j) : journal(j) {}
    void UserPicked() override { journal->push_back("health userpicked"); }
    bool PickRandomWorking() override { return picksWorking; }
    void RotationTick() override { journal->push_back("health tick"); }
    bool rotationPaused() const override { return paused; }
    // Calls reload, and only when it is set to fail over; the second callback is not used.
    bool Failover(const std::function<void()>& reload, const std::function<void()>&) override
    {
        if (failsOver)
            reload();
        return failsOver;
    }
    void PageLoaded() override { journal->push_back("health pageloaded"); }
    void Shutdown() override { journal->push_back("health shutdown"); }
};

} // namespace fakes
