#include "window/HealthCommands.h"

#include "window/CheckBatches.h"
#include "window/CheckResultsStore.h"
#include "window/SharedProxyList.h"
#include "window/WindowLogic.h"
#include "window/WindowLoop.h"
#include "window/WindowSession.h"
#include "window/WindowView.h"
#include "window/WorkingPickTexts.h"

#include <algorithm>

namespace veltrane::window {
namespace {

// A pick waits for one re-check at a time: it should answer within seconds, not the full time a
// check of the list may allow.
constexpr std::chrono::milliseconds LongestRecheck{5000};

} // namespace

HealthCommands::HealthCommands(WindowSession& session, WindowView& view, WindowLogic& logic, WindowLoop& loop)
    : m_session(session), m_view(view), m_logic(logic), m_loop(loop), m_results(session.results()),
      m_generator(std::random_device{}())
{
    if (!m_results.loadProblem().empty())
        m_view.addLogLine("=> Check results set aside: " + m_results.loadProblem());
    m_saveListener = m_results.saveFailed.add([this](const std::string& problem) {
        m_view.addLogLine("=> Check results could not be saved: " + problem);
    });
    m_resultsListener = m_results.changed.add([this](const std::vector<std::string>&) { followResults(); });
}

HealthCommands::~HealthCommands()
{
    Shutdown();
    m_results.changed.remove(m_resultsListener);
    m_results.saveFailed.remove(m_saveListener);
}

void HealthCommands::dropLater(std::unique_ptr<CheckBatches> run)
{
    std::shared_ptr<CheckBatches> dropped(std::move(run));
    m_loop.post([dropped] {});
}

void HealthCommands::ShowCheckState(bool checking)
{
    m_view.setControlEnabled(Control::mnuCheckAll, !checking);
    m_view.setControlEnabled(Control::mnuCheckSelected, !checking);
    m_view.setControlEnabled(Control::mnuCheckFailed, !checking);
    m_view.setControlEnabled(Control::mnuStopCheck, checking);
}

void HealthCommands::Shutdown()
{
    m_recheck.reset();
    m_pick = {};
    if (!m_check)
        return;
    // A window closed during a check: what was found so far is kept.
    m_check->cancel();
    m_check->finishNow();
    std::vector<veltrane::CheckResult> found = m_check->takeResults();
    m_check.reset();
    m_results.record(found);
    m_results.save();
    ShowCheckState(false);
}

// ---- Checking the list ----

void HealthCommands::CheckAll()
{
    const veltrane::ProxyList& list = m_session.list().list();
    std::vector<std::string> entries;
    entries.reserve(list.size());
    for (std::size_t i = 0; i < list.size(); ++i)
        entries.push_back(list.proxyText(i));
    startCheck(std::move(entries));
}

void HealthCommands::CheckSelected(const std::vector<bool>& listFlags)
{
    const veltrane::ProxyList& list = m_session.list().list();
    std::vector<std::string> entries;
    for (std::size_t i = 0; i < listFlags.size() && i < list.size(); ++i) {
        if (listFlags[i])
            entries.push_back(list.proxyText(i));
    }
    startCheck(std::move(entries));
}

void HealthCommands::CheckFailedAgain()
{
    const veltrane::ProxyList& list = m_session.list().list();
    const CheckResultsStore* results = &m_results;
    std::vector<std::string> entries;
    for (std::size_t i = 0; i < list.size(); ++i) {
        std::string entry = list.proxyText(i);
        const veltrane::CheckResult* result = results->find(entry);
        if (result && !result->working())
            entries.push_back(std::move(entry));
    }
    startCheck(std::move(entries));
}

void HealthCommands::StopChecking()
{
    if (m_check)
        m_check->cancel();
}

bool HealthCommands::isChecking() const
{
    return m_check != nullptr;
}

void HealthCommands::startCheck(std::vector<std::string> entries)
{
    if (m_check)
        return;
    entries = veltrane::UniqueEntries(std::move(entries));
    if (entries.empty()) {
        m_view.showBalloon(BalloonIcon::Error, "Error", "There is no proxy to check.");
        return;
    }
    m_view.addLogLine("=> Checking " + std::to_string(entries.size()) + " proxies..");
    m_panel.started(entries);
    m_check = std::make_unique<CheckBatches>(m_session.options().checkOptions(), std::move(entries), m_loop);
    m_check->advanced = [this] {
        takeResults();
    };
    m_check->finished = [this](bool cancelled) {
        checkEnded(cancelled);
    };
    m_check->start();
    showProgress();
    ShowCheckState(true);
}

std::vector<veltrane::CheckResult> HealthCommands::stamped(std::vector<veltrane::CheckResult> results) const
{
    // Freshness and "Checked" are measured on one clock: the results' own.
    const std::int64_t now = m_results.now();
    for (veltrane::CheckResult& result : results)
        result.checkedAt = now;
    return results;
}

void HealthCommands::takeResults()
{
    m_results.record(stamped(m_check->takeResults()));
    showProgress();
}

void HealthCommands::showProgress()
{
    if (!m_check)
        return;
    const veltrane::CheckProgress& p = m_check->progress();
    m_view.setPanelText(Panel::Check, m_panel.during(p.done, p.total, p.working));
}

void HealthCommands::followResults()
{
    const CheckResultsStore* results = &m_results;
    const std::optional<std::string> text =
        m_panel.afterResults([results](const std::string& entry) { return results->find(entry); });
    if (text)
        m_view.setPanelText(Panel::Check, *text);
}

void HealthCommands::checkEnded(bool cancelled)
{
    takeResults();
    const veltrane::CheckProgress p = m_check->progress();
    m_results.saveLater();
    m_panel.ended(p.done, p.total);
    if (cancelled)
        m_view.addLogLine("=> Check stopped: " + std::to_string(p.working) + " of " + std::to_string(p.done) +
                          " working");
    else
        m_view.addLogLine("=> Check done: " + std::to_string(p.working) + " of " + std::to_string(p.total) +
                          " working");
    // This runs inside the run's own report: it goes once that has returned.
    dropLater(std::move(m_check));
    ShowCheckState(false);
}

// ---- Picks ----

std::vector<std::size_t> HealthCommands::workingPositions() const
{
    const veltrane::ProxyList& list = m_session.list().list();
    const CheckResultsStore* results = &m_results;
    return veltrane::WorkingPositions(
        list.size(), [&](std::size_t i) { return results->find(list.proxyText(i)); },
        veltrane::WorkingPickRules{}, results->now());
}

std::vector<std::string> HealthCommands::entriesAt(const std::vector<std::size_t>& positions) const
{
    const veltrane::ProxyList& list = m_session.list().list();
    std::vector<std::string> entries;
    entries.reserve(positions.size());
    for (const std::size_t position : positions)
        entries.push_back(list.proxyText(position));
    return veltrane::UniqueEntries(std::move(entries));
}

bool HealthCommands::PickRandomWorking()
{
    if (!m_session.options().randomWorkingOnly())
        return false;
    const veltrane::ProxyList& list = m_session.list().list();
    const CheckResultsStore* results = &m_results;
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

void HealthCommands::UseFastest()
{
    const veltrane::ProxyList& list = m_session.list().list();
    const CheckResultsStore* results = &m_results;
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

void HealthCommands::tellNoneKnownToWork()
{
    const veltrane::ProxyList& list = m_session.list().list();
    const CheckResultsStore* results = &m_results;
    const bool allChecked = EveryEntryFreshlyChecked(
        list.size(), [&](std::size_t i) { return results->find(list.proxyText(i)); },
        veltrane::WorkingPickRules{}, results->now());
    m_view.showBalloon(BalloonIcon::Error, "Error", NoWorkingEntryText(allChecked));
}

bool HealthCommands::isPicking() const
{
    return m_recheck != nullptr;
}

void HealthCommands::tryInOrder(std::vector<std::string> candidates, std::function<void()> whenNone,
                                std::function<void()> whenSwitched)
{
    m_recheck.reset(); // a newer pick replaces one still waiting
    m_pick = Pick{std::move(candidates), 0, std::move(whenNone), std::move(whenSwitched)};
    tryNext();
}

void HealthCommands::tryNext()
{
    if (m_pick.next >= m_pick.candidates.size()) {
        const std::function<void()> whenNone = std::move(m_pick.whenNone);
        m_pick = {};
        if (whenNone)
            whenNone();
        return;
    }
    veltrane::CheckOptions options = m_session.options().checkOptions();
    options.timeout = std::min(options.timeout, LongestRecheck);
    m_recheck = std::make_unique<CheckBatches>(
        options, std::vector<std::string>{m_pick.candidates[m_pick.next++]}, m_loop);
    m_recheck->finished = [this](bool) {
        recheckEnded();
    };
    m_recheck->start();
}

void HealthCommands::recheckEnded()
{
    const std::vector<veltrane::CheckResult> results = stamped(m_recheck->takeResults());
    const std::string entry = m_pick.candidates[m_pick.next - 1];
    dropLater(std::move(m_recheck));
    m_results.record(results);
    const bool works = !results.empty() && results.front().working();
    if (!works) {
        m_cooldowns.cool(entry, m_results.now());
        m_view.addLogLine("=> Proxy failed its check: " + entry);
        tryNext();
        return;
    }
    const std::function<void()> whenSwitched = std::move(m_pick.whenSwitched);
    m_pick = {};
    if (m_logic.SwitchToPicked(entry) && whenSwitched)
        whenSwitched();
}

std::vector<std::string> HealthCommands::otherWorkingEntries(const std::string& current, std::int64_t now)
{
    std::vector<std::string> entries = entriesAt(veltrane::RandomTryOrder(workingPositions(), m_generator));
    std::erase_if(entries, [&](const std::string& entry) {
        return entry == current || m_cooldowns.resting(entry, now);
    });
    return entries;
}

// ---- Rotation ----

void HealthCommands::RotationTick()
{
    const ProxyStatus& state = m_session.proxyStatus();
    if (m_rotationPaused || !state.inUse() || isPicking())
        return;
    const std::string current = state.proxyText();
    const std::int64_t now = m_results.now();
    std::vector<std::string> candidates = otherWorkingEntries(current, now);
    // The proxy in use is the last resort: kept when it still works and no other does.
    candidates.push_back(current);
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

bool HealthCommands::Failover(const std::function<void()>& reload, const std::function<void()>& fallback)
{
    const ProxyStatus& state = m_session.proxyStatus();
    if (!m_session.options().failoverOnError() || !state.inUse())
        return false;
    if (m_failoversInARow >= 3) {
        m_failoversInARow = 0;
        return false;
    }
    const std::string current = state.proxyText();
    const std::int64_t now = m_results.now();
    m_cooldowns.cool(current, now);
    std::vector<std::string> candidates = otherWorkingEntries(current, now);
    if (candidates.empty())
        return false;
    ++m_failoversInARow;
    m_view.addLogLine("=> Proxy error: switching to another working proxy..");
    tryInOrder(std::move(candidates), fallback, reload);
    return true;
}

} // namespace veltrane::window
