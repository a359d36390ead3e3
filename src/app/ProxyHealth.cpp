/*
 * Checks the list's proxies and uses the results to switch to one that works. A check of the list
 * starts in startCheck(); its batches are recorded and shown as they come, and checkEnded() closes
 * it. Picks, rotation and failover instead build a list of candidates for tryInOrder(). From there
 * tryNext() and recheckEnded() take turns, re-checking one entry at a time until one works and
 * goes to SwitchToPicked(), or none is left. The two kinds of run are held apart in m_check and
 * m_recheck, so a pick can go on during a check of the list.
 */
#include "app/ProxyHealth.h"

#include "app/AppContext.h"
#include "app/CheckResults.h"
#include "app/CheckRun.h"
#include "app/ProxyListModel.h"
#include "window/WindowLogic.h"
#include "window/WindowView.h"
#include "window/WorkingPickTexts.h"

#include <algorithm>

namespace {

// A pick waits for one re-check at a time: it should answer within seconds, not the full time a
// check of the list may allow.
constexpr std::chrono::milliseconds LongestRecheck{5000};

using veltrane::window::BalloonIcon;
using veltrane::window::Panel;

} // namespace

ProxyHealth::ProxyHealth(AppContext* context, veltrane::window::WindowView& view,
                         veltrane::window::WindowLogic& logic, QObject* parent)
    : QObject(parent), m_context(context), m_view(view), m_logic(logic), m_results(context->checkResults()),
      m_generator(std::random_device{}())
{
    if (!m_results->loadProblem().isEmpty())
        m_view.addLogLine("=> Check results set aside: " + m_results->loadProblem().toStdString());
    connect(m_results, &CheckResults::saveFailed, this, [this](const QString& problem) {
        m_view.addLogLine("=> Check results could not be saved: " + problem.toStdString());
    });
    connect(m_results, &CheckResults::changed, this, &ProxyHealth::followResults);
}

ProxyHealth::~ProxyHealth()
{
    Shutdown();
}

// Can be called more than once: the destructor calls it again, and with no check left it returns
// early.
void ProxyHealth::Shutdown()
{
    // Deleting the re-check cancels it and waits for its thread. With the pick emptied as well,
    // neither of its callbacks runs during shutdown.
    m_recheck.reset();
    m_pick = {};
    if (!m_check)
        return;
    // A window closed during a check: what was found so far is kept.
    m_check->cancel();
    // finishNow() does not emit finished(), so checkEnded() will not run: the results are taken,
    // recorded and saved here instead.
    m_check->finishNow();
    std::vector<veltrane::CheckResult> found = m_check->takeResults();
    m_check.reset();
    if (m_results) {
        m_results->record(found);
        m_results->save();
    }
    emit checkingChanged(false);
}

// ---- Checking the list ----

void ProxyHealth::CheckAll()
{
    // The run gets the entries' texts, not their positions, so the list may change while the check
    // goes on.
    const veltrane::ProxyList& list = m_context->proxyList()->list();
    std::vector<std::string> entries;
    entries.reserve(list.size());
    for (std::size_t i = 0; i < list.size(); ++i)
        entries.push_back(list.proxyText(i));
    startCheck(std::move(entries));
}

void ProxyHealth::CheckSelected(const std::vector<bool>& listFlags)
{
    const veltrane::ProxyList& list = m_context->proxyList()->list();
    std::vector<std::string> entries;
    // Both sizes bound the loop: with flags {true, false, true} and a list of two, only the first
    // entry is checked, and a list longer than the flags has its tail left out.
    for (std::size_t i = 0; i < listFlags.size() && i < list.size(); ++i) {
        if (listFlags[i])
            entries.push_back(list.proxyText(i));
    }
    startCheck(std::move(entries));
}

void ProxyHealth::CheckFailedAgain()
{
    const veltrane::ProxyList& list = m_context->proxyList()->list();
    const CheckResults* results = m_results;
    std::vector<std::string> entries;
    for (std::size_t i = 0; i < list.size(); ++i) {
        std::string entry = list.proxyText(i);
        const veltrane::CheckResult* result = results->find(entry);
        // An entry without a result has never been checked, which is not a failure, so it is left
        // out.
        if (result && !result->working())
            entries.push_back(std::move(entry));
    }
    startCheck(std::move(entries));
}

void ProxyHealth::StopChecking()
{
    // This only asks the run to stop. m_check stays set, and isChecking() true, until finished()
    // brings control to checkEnded().
    if (m_check)
        m_check->cancel();
}

bool ProxyHealth::isChecking() const
{
    return m_check != nullptr;
}

void ProxyHealth::startCheck(std::vector<std::string> entries)
{
    // One check of the list at a time: a request during a running one is dropped without a
    // message.
    if (m_check)
        return;
    // Repeated entries are removed first, so the count in the log is of different proxies, and the
    // empty test below covers a selection of nothing.
    entries = veltrane::UniqueEntries(std::move(entries));
    if (entries.empty()) {
        m_view.showBalloon(BalloonIcon::Error, "Error", "There is no proxy to check.");
        return;
    }
    m_view.addLogLine("=> Checking " + std::to_string(entries.size()) + " proxies..");
    // The panel must see the entries before the next line moves them into the run.
    m_panel.started(entries);
    m_check = std::make_unique<CheckRun>(m_context->session().options().checkOptions(), std::move(entries));
    connect(m_check.get(), &CheckRun::advanced, this, &ProxyHealth::takeResults);
    connect(m_check.get(), &CheckRun::finished, this, &ProxyHealth::checkEnded);
    m_check->start();
    showProgress();
    emit checkingChanged(true);
}

std::vector<veltrane::CheckResult> ProxyHealth::stamped(std::vector<veltrane::CheckResult> results) const
{
    // Freshness and "Checked" are measured on one clock: the results' own.
    const std::int64_t now = m_results->now();
    // The clock is read once, so all results of one batch carry the same time.
    for (veltrane::CheckResult& result : results)
        result.checkedAt = now;
    return results;
}

void ProxyHealth::takeResults()
{
    m_results->record(stamped(m_check->takeResults()));
    showProgress();
}

void ProxyHealth::showProgress()
{
    if (!m_check)
        return;
    const veltrane::CheckProgress& p = m_check->progress();
    m_view.setPanelText(Panel::Check, m_panel.during(p.done, p.total, p.working));
}

void ProxyHealth::followResults()
{
    const CheckResults* results = m_results;
    // No text back means the panel keeps what it shows.
    const std::optional<std::string> text =
        m_panel.afterResults([results](const std::string& entry) { return results->find(entry); });
    if (text)
        m_view.setPanelText(Panel::Check, *text);
}

void ProxyHealth::checkEnded(bool cancelled)
{
    // Fetches what was reported after the last batch, so that the counts and the saved results
    // below include it.
    takeResults();
    const veltrane::CheckProgress p = m_check->progress();
    m_results->saveLater();
    m_panel.ended(p.done, p.total);
    // A stopped check is measured against what it got through: 12 working after 40 of 100 reads
    // "12 of 40", while a complete one is measured against the total.
    if (cancelled)
        m_view.addLogLine("=> Check stopped: " + std::to_string(p.working) + " of " + std::to_string(p.done) +
                          " working");
    else
        m_view.addLogLine("=> Check done: " + std::to_string(p.working) + " of " + std::to_string(p.total) +
                          " working");
    // This runs inside the run's own signal: it goes once the signal has returned.
    m_check.release()->deleteLater();
    // m_check is already null here, so a listener that asks isChecking() gets false and can start
    // another check.
    emit checkingChanged(false);
}

// ---- Picks ----

std::vector<std::size_t> ProxyHealth::workingPositions() const
{
    const veltrane::ProxyList& list = m_context->proxyList()->list();
    const CheckResults* results = m_results;
    return veltrane::WorkingPositions(
        list.size(), [&](std::size_t i) { return results->find(list.proxyText(i)); },
        veltrane::WorkingPickRules{}, results->now());
}

// Turns positions into texts, which stay valid if the list changes between re-checks. Positions
// must come from the current list. Equal entries are merged, so a proxy listed twice is not
// re-checked twice in one pick.
std::vector<std::string> ProxyHealth::entriesAt(const std::vector<std::size_t>& positions) const
{
    const veltrane::ProxyList& list = m_context->proxyList()->list();
    std::vector<std::string> entries;
    entries.reserve(positions.size());
    for (const std::size_t position : positions)
        entries.push_back(list.proxyText(position));
    return veltrane::UniqueEntries(std::move(entries));
}

// Returns false when the caller should make its plain pick, and true when the pick is dealt with
// here. True does not mean switched: the re-checks may still be running, or the user was told that
// none works.
bool ProxyHealth::PickRandomWorking()
{
    if (!m_context->session().options().randomWorkingOnly())
        return false;
    const veltrane::ProxyList& list = m_context->proxyList()->list();
    const CheckResults* results = m_results;
    bool anyChecked = false;
    for (std::size_t i = 0; i < list.size() && !anyChecked; ++i)
        anyChecked = results->find(list.proxyText(i)) != nullptr;
    if (!anyChecked)
        return false; // nothing is known yet: the plain pick
    const std::vector<std::size_t> working = workingPositions();
    const auto none = [this] {
        tellNoneKnownToWork();
    };
    if (working.empty()) {
        none();
        return true;
    }
    tryInOrder(entriesAt(veltrane::RandomTryOrder(working, m_generator)), none);
    return true;
}

void ProxyHealth::UseFastest()
{
    const veltrane::ProxyList& list = m_context->proxyList()->list();
    const CheckResults* results = m_results;
    // The order comes from recorded results, so the fastest known entry is tried first but still
    // has to pass a re-check before it is used.
    const std::vector<std::size_t> order = veltrane::FastestTryOrder(
        workingPositions(), [&](std::size_t i) { return results->find(list.proxyText(i)); });
    const auto none = [this] {
        tellNoneKnownToWork();
    };
    if (order.empty()) {
        none();
        return;
    }
    tryInOrder(entriesAt(order), none);
}

void ProxyHealth::tellNoneKnownToWork()
{
    const veltrane::ProxyList& list = m_context->proxyList()->list();
    const CheckResults* results = m_results;
    const bool allChecked = veltrane::window::EveryEntryFreshlyChecked(
        list.size(), [&](std::size_t i) { return results->find(list.proxyText(i)); },
        veltrane::WorkingPickRules{}, results->now());
    m_view.showBalloon(BalloonIcon::Error, "Error", veltrane::window::NoWorkingEntryText(allChecked));
}

bool ProxyHealth::isPicking() const
{
    return m_recheck != nullptr;
}

// Starts a pick and returns without waiting for its re-checks. A pick that is replaced ends
// silently: neither of its callbacks runs.
void ProxyHealth::tryInOrder(std::vector<std::string> candidates, std::function<void()> whenNone,
                             std::function<void()> whenSwitched)
{
    m_recheck.reset(); // a newer pick replaces one still waiting
    m_pick = Pick{std::move(candidates), 0, std::move(whenNone), std::move(whenSwitched)};
    tryNext();
}

void ProxyHealth::tryNext()
{
    if (m_pick.next >= m_pick.candidates.size()) {
        // The callback is moved out and the pick cleared before the call, so that the callback can
        // start a new pick without having it wiped afterwards.
        const std::function<void()> whenNone = std::move(m_pick.whenNone);
        m_pick = {};
        if (whenNone)
            whenNone();
        return;
    }
    veltrane::CheckOptions options = m_context->session().options().checkOptions();
    // The shorter limit wins: a check timeout of 20 seconds becomes 5 here, while one of 2 seconds
    // stays 2.
    options.timeout = std::min(options.timeout, LongestRecheck);
    // The index moves on as the entry is taken, so during a re-check the entry being tried is at
    // next - 1, where recheckEnded() looks for it.
    m_recheck =
        std::make_unique<CheckRun>(options, std::vector<std::string>{m_pick.candidates[m_pick.next++]});
    connect(m_recheck.get(), &CheckRun::finished, this, &ProxyHealth::recheckEnded);
    m_recheck->start();
}

void ProxyHealth::recheckEnded()
{
    const std::vector<veltrane::CheckResult> results = stamped(m_recheck->takeResults());
    const std::string entry = m_pick.candidates[m_pick.next - 1];
    // This runs inside the run's own signal, so deletion has to wait. Releasing it also empties
    // m_recheck before tryNext() stores a new run there, which would otherwise delete this one on
    // the spot.
    m_recheck.release()->deleteLater();
    m_results->record(results);
    // A run that ends without any result counts as a failure.
    const bool works = !results.empty() && results.front().working();
    if (!works) {
        m_cooldowns.cool(entry, m_results->now());
        m_view.addLogLine("=> Proxy failed its check: " + entry);
        tryNext();
        return;
    }
    const std::function<void()> whenSwitched = std::move(m_pick.whenSwitched);
    // Cleared before the switch, so that whatever the switch or the callback sets off finds no old
    // pick. The callback runs only if SwitchToPicked() reports success.
    m_pick = {};
    if (m_logic.SwitchToPicked(entry) && whenSwitched)
        whenSwitched();
}

// Gives the working entries in random order, without the current one and those still resting after
// a recent failure.
std::vector<std::string> ProxyHealth::otherWorkingEntries(const std::string& current, std::int64_t now)
{
    std::vector<std::string> entries = entriesAt(veltrane::RandomTryOrder(workingPositions(), m_generator));
    std::erase_if(entries, [&](const std::string& entry) {
        return entry == current || m_cooldowns.resting(entry, now);
    });
    return entries;
}

// ---- Rotation ----

void ProxyHealth::RotationTick()
{
    const veltrane::window::ProxyStatus& state = m_context->proxyStatus();
    // A tick during a pick is skipped. Otherwise ticks that come faster than the re-checks finish
    // would replace the pick each time, and it would never get through its candidates.
    if (m_rotationPaused || !state.inUse() || isPicking())
        return;
    const std::string current = state.proxyText();
    const std::int64_t now = m_results->now();
    std::vector<std::string> candidates = otherWorkingEntries(current, now);
    // The proxy in use is the last resort: kept when it still works and no other does.
    candidates.push_back(current);
    // This runs only after the proxy in use, last in the list, has failed its re-check too.
    tryInOrder(std::move(candidates), [this] {
        m_rotationPaused = true;
        m_logic.TurnProxyOff();
        m_view.showBalloon(
            BalloonIcon::Error, "Error",
            "No working proxy is left: the proxy is off and rotation is paused until you pick a "
            "proxy.");
    });
}

// ---- Failover ----

bool ProxyHealth::Failover(const std::function<void()>& reload, const std::function<void()>& fallback)
{
    const veltrane::window::ProxyStatus& state = m_context->proxyStatus();
    if (!m_context->session().options().failoverOnError() || !state.inUse())
        return false;
    // Three failovers may follow one another. The next error returns false, leaving it to the
    // caller, and sets the count back to 0, so the one after that may switch again.
    if (m_failoversInARow >= 3) {
        m_failoversInARow = 0;
        return false;
    }
    const std::string current = state.proxyText();
    const std::int64_t now = m_results->now();
    // The proxy that failed rests from now on, so a failover soon after this one does not come
    // straight back to it.
    m_cooldowns.cool(current, now);
    std::vector<std::string> candidates = otherWorkingEntries(current, now);
    if (candidates.empty())
        return false;
    ++m_failoversInARow;
    m_view.addLogLine("=> Proxy error: switching to another working proxy..");
    // Once a switch succeeds, reload runs; if no candidate passes its re-check, fallback runs.
    // When this method returns false, it has called neither.
    tryInOrder(std::move(candidates), fallback, reload);
    return true;
}
