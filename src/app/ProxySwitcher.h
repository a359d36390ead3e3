#pragma once

#include <QString>

class ActivityLog;
class AppContext;
class ProxyHealth;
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
    // Uses the entry with this text ("address:port" as in the list); false when a store refused.
    bool UseProxyText(const QString& proxyText);
    void SetRandomProxy();
    void TurnProxyOff();

    // With picks among working proxies, Set Random Proxy hands its pick to the health check.
    void setHealth(ProxyHealth* health) { m_health = health; }

private:
    void ReportProxySet(const QString& proxyText);
    void ShowError(const QString& text);

    AppContext* m_context;
    ActivityLog* m_log;
    modSystray* m_tray;
    ProxyHealth* m_health = nullptr;
};
