#pragma once

#include "check/WorkingPicks.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

class ActivityLog;
class AppContext;
class CheckResults;
class CheckRun;
class ProxySwitcher;
class QLabel;
class modSystray;

// What one main window does with the health check: the check commands and their progress panel,
// picks among working entries (each re-checked just before it is used), rotation and failover.
class ProxyHealth final : public QObject
{
    Q_OBJECT

public:
    ProxyHealth(AppContext* context, ActivityLog* log, modSystray* tray, ProxySwitcher* switcher,
                QLabel* panel, QObject* parent = nullptr);
    ~ProxyHealth() override;

    // The window is closing: a check is stopped with what it found kept and saved, and a pick still
    // waiting for its re-check is dropped, so that nothing switches the proxy after the shutdown.
    void Shutdown();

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
    bool PickRandomWorking();
    void UseFastest();
    bool isPicking() const;

    // ---- Rotation (Timer1) ----
    // One rotation step: another working entry, re-checked, then switched to; none working turns the
    // proxy off once and pauses rotation until the user picks a proxy.
    void RotationTick();
    bool rotationPaused() const { return m_rotationPaused; }
    // The user chose a proxy: rotation goes on.
    void UserPicked() { m_rotationPaused = false; }

    // ---- Failover ----
    // A navigation error while a proxy is in use: moves to another working entry and calls reload,
    // at most three times in a row; false when today's reaction must run instead (option off, or
    // three failovers in a row already). `fallback` runs when no working entry answers.
    bool Failover(const std::function<void()>& reload, const std::function<void()>& fallback);
    void PageLoaded() { m_failoversInARow = 0; }

    std::mt19937_64& generator() { return m_generator; }

signals:
    void checkingChanged(bool checking);

private:
    void startCheck(std::vector<std::string> entries);
    void startCheck(std::function<std::vector<std::string>()> entries, std::size_t count);
    void takeResults();
    std::vector<veltrane::CheckResult> stamped(std::vector<veltrane::CheckResult> results) const;
    void checkEnded(bool cancelled);
    void showProgress();

    void tellNoneKnownToWork();
    std::vector<std::size_t> workingPositions() const;
    std::vector<std::string> entriesAt(const std::vector<std::size_t>& positions) const;
    // The working entries other than `current`, not resting, in a uniform random order.
    std::vector<std::string> otherWorkingEntries(const std::string& current, std::int64_t now);
    void tryInOrder(std::vector<std::string> candidates, std::function<void()> whenNone,
                    std::function<void()> whenSwitched = {});
    void tryNext();
    void recheckEnded();

    AppContext* m_context;
    ActivityLog* m_log;
    modSystray* m_tray;
    ProxySwitcher* m_switcher;
    QPointer<QLabel> m_panel;
    QPointer<CheckResults> m_results;

    std::unique_ptr<CheckRun> m_check;
    bool m_announced = false; // the check's start is in the log
    bool m_wholeList = false; // the check is of every entry of the list

    struct Pick
    {
        std::vector<std::string> candidates;
        std::size_t next = 0;
        std::function<void()> whenNone;
        std::function<void()> whenSwitched;
    };
    Pick m_pick;
    std::unique_ptr<CheckRun> m_recheck;

    veltrane::CooldownList m_cooldowns;
    bool m_rotationPaused = false;
    int m_failoversInARow = 0;
    std::mt19937_64 m_generator;
};
