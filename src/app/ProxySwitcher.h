#pragma once

#include <QString>

#include <random>

class ActivityLog;
class AppContext;
class modSystray;

// The commands that switch the system proxy for one main window, and their reports: the shared
// proxy state (status bar panel 1, the "Turn Proxy Off" items, the tray picture and tooltips of
// every window), this window's activity log and its balloon.
class ProxySwitcher final
{
public:
    ProxySwitcher(AppContext* context, ActivityLog* log, modSystray* tray);

    // Uses the entry of the given row, the one the list view reports selected; -1 when none is.
    void UseProxyAt(int row);
    void SetRandomProxy();
    void TurnProxyOff();

private:
    void ReportProxySet(const QString& proxyText);
    void ShowError(const QString& text);

    AppContext* m_context;
    ActivityLog* m_log;
    modSystray* m_tray;
    std::mt19937 m_generator;
};
