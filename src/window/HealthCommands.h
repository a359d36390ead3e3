#pragma once

#include "check/WorkingPicks.h"
#include "window/CheckPanel.h"
#include "window/WindowHealth.h"

#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace veltrane::window {

class CheckBatches;
class CheckResultsStore;
class WindowLogic;
class WindowLoop;
class WindowSession;
class WindowView; // namespace veltrane::window

// What one main window does with the health check: the check commands and their progress panel,
// picks among working entries (each re-checked just before it is used), rotation and failover.
class HealthCommands final : public WindowHealth
{
public:
    // The window's view shows what it does; its logic switches to a picked entry.
    HealthCommands(WindowSession& session, WindowView& view, WindowLogic& logic, WindowLoop& loop);
    ~HealthCommands() override;
    HealthCommands(const HealthCommands&) = delete;
    HealthCommands& operator=(const HealthCommands&) = delete;

    // The window is closing: a check is stopped with what it found kept and saved, and a pick still
    // waiting for its re-check is dropped, so that nothing switches the proxy after the shutdown.
    void Shutdown() override;

    // ---- Checking the list ----
    void CheckAll();
    void CheckSelected(const std::vector<bool>& listFlags);
    void CheckFailedAgain();
    void StopChecking();
    bool isChecking() const;

    // ---- Picks ----
    // A random pick among working entries, when the option is on and results exist; false when the
    // plain random pick applies instead. The switch (or the error balloon) comes once the re-check
    // has answered.
    bool PickRandomWorking() override;
    void UseFastest();
    bool isPicking() const;

    // ---- Rotation (Timer1) ----
    // One rotation step: another working entry, re-checked, then switched to; none working turns the
    // proxy off once and pauses rotation until the user picks a proxy.
    void RotationTick() override;
    bool rotationPaused() const override { return m_rotationPaused; }
    // The user chose a proxy: rotation goes on.
    void UserPicked() override { m_rotationPaused = false; }

    // ---- Failover ----
    // A navigation error while a proxy is in use: moves to another working entry and calls reload,
    // at most three times in a row; false when today's reaction must run instead (option off, or
    // three failovers in a row already). `fallback` runs when no working entry answers.
    bool Failover(const std::function<void()>& reload, const std::function<void()>& fallback) override;
    void PageLoaded() override { m_failoversInARow = 0; }

    std::mt19937_64& generator() { return m_generator; }

private:
    // The check items follow whether a check runs.
    void ShowCheckState(bool checking);
    void startCheck(std::vector<std::string> entries);
    void takeResults();
    std::vector<veltrane::CheckResult> stamped(std::vector<veltrane::CheckResult> results) const;
    void checkEnded(bool cancelled);
    void showProgress();
    void followResults();

    void tellNoneKnownToWork();
    std::vector<std::size_t> workingPositions() const;
    std::vector<std::string> entriesAt(const std::vector<std::size_t>& positions) const;
    // The working entries other than `current`, not resting, in a uniform random order.
    std::vector<std::string> otherWorkingEntries(const std::string& current, std::int64_t now);
    void tryInOrder(std::vector<std::string> candidates, std::function<void()> whenNone,
                    std::function<void()> whenSwitched = {});
    void tryNext();
    void recheckEnded();

    // Deletes a finished run once the call that reported its end has returned.
    void dropLater(std::unique_ptr<CheckBatches> run);

    WindowSession& m_session;
    WindowView& m_view;
    WindowLogic& m_logic;
    WindowLoop& m_loop;
    CheckResultsStore& m_results;
    CheckPanel m_panel;
    std::size_t m_resultsListener = 0;
    std::size_t m_saveListener = 0;

    std::unique_ptr<CheckBatches> m_check;

    struct Pick
    {
        std::vector<std::string> candidates;
        std::size_t next = 0;
        std::function<void()> whenNone;
        std::function<void()> whenSwitched;
    };
    Pick m_pick;
    std::unique_ptr<CheckBatches> m_recheck;

    veltrane::CooldownList m_cooldowns;
    bool m_rotationPaused = false;
    int m_failoversInARow = 0;
    std::mt19937_64 m_generator;
};

} // namespace veltrane::window
