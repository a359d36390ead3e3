/*
 * Carries out the proxy commands through modProxy and reports how they went. The shared state
 * changes only after modProxy has succeeded; a failure leaves it as it was and shows an error
 * balloon. Set Random Proxy first offers the pick to ProxyHealth, when one is set, and otherwise
 * draws from the whole list itself.
 */
#include "app/ProxySwitcher.h"

#include "app/ActivityLog.h"
#include "app/AppContext.h"
#include "app/ProxyHealth.h"
#include "app/ProxyState.h"
#include "app/RandomPick.h"
#include "desktop/modSystray.h"
#include "proxy/ProxyListModel.h"
#include "proxy/system/modProxy.h"

#include <chrono>
#include <random>

ProxySwitcher::ProxySwitcher(AppContext* context, ActivityLog* log, modSystray* tray)
    : m_context(context), m_log(log), m_tray(tray)
{}

void ProxySwitcher::UseProxyAt(int row)
{
    const ProxyListModel* list = m_context->proxyList();
    // Covers both -1 for no selection and a row past the end of the list.
    if (row < 0 || row >= list->count()) {
        ShowError(QStringLiteral("No proxy is selected. Select one in the list first."));
        return;
    }
    UseProxyText(list->proxyText(row));
}

bool ProxySwitcher::UseProxyText(const QString& proxyText)
{
    if (!modProxy::SetConnectionOptions(QString(), proxyText)) {
        m_log->AddItem(QStringLiteral("=> Proxy could not be use! "));
        ShowError(QStringLiteral("Proxy could not be set!"));
        return false;
    }
    ReportProxySet(proxyText);
    return true;
}

void ProxySwitcher::SetRandomProxy()
{
    const ProxyListModel* list = m_context->proxyList();
    m_log->AddItem(QStringLiteral("=> Random proxy started.."));
    // Tested before either kind of pick, because an empty list has no row to read.
    if (list->count() == 0) {
        ShowError(QStringLiteral("The proxy list is empty. Add or load proxies first."));
        return;
    }
    // True means the health check has taken over and will switch or report later, once its
    // re-check answers, so nothing is reported here. On false the plain pick below runs.
    if (m_health && m_health->PickRandomWorking())
        return;
    // Seeded afresh on every run, from the system's entropy and the clock.
    std::seed_seq seed{std::random_device{}(),
                       static_cast<unsigned>(std::chrono::steady_clock::now().time_since_epoch().count())};
    std::mt19937_64 generator(seed);
    const int position = veltrane::PickRandomPosition(list->count(), generator);
    // Positions count from 1 and rows from 0: in a list of five, position 5 is row 4.
    const QString proxyText = list->proxyText(position - 1);
    // A failure here shows the balloon only, while UseProxyText also writes a log line.
    if (!modProxy::SetConnectionOptions(QString(), proxyText)) {
        ShowError(QStringLiteral("Proxy could not be set!"));
        return;
    }
    ReportProxySet(proxyText);
}

void ProxySwitcher::TurnProxyOff()
{
    if (!modProxy::DisableConnectionProxy(QString())) {
        m_log->AddItem(QStringLiteral("=> Proxy could not disabled! "));
        ShowError(QStringLiteral("Proxy could not be disabled!"));
        return;
    }
    // Panel 1, the "Turn Proxy Off" items, the tray picture, tooltip and TrayTipText of every window.
    m_context->proxyState()->setOff();
    m_log->AddItem(QStringLiteral("=> Proxy disabled.. "));
    m_tray->ShowBalloon(modSystray::NIIF_INFO, QStringLiteral("Proxy Disabled"),
                        QStringLiteral("Proxy - Disabled"));
}

void ProxySwitcher::ReportProxySet(const QString& proxyText)
{
    // This signals changed even when the same proxy is set again, so every window refreshes after
    // each successful command.
    m_context->proxyState()->setInUse(proxyText);
    m_log->AddItem(QStringLiteral("=> Using proxy : ") + proxyText);
    m_log->AddItem(QStringLiteral("=> Proxy ready to use.. "));
    m_tray->ShowBalloon(modSystray::NIIF_INFO, QStringLiteral("Proxy has been set"),
                        QStringLiteral("Proxy - ") + proxyText);
}

void ProxySwitcher::ShowError(const QString& text)
{
    m_tray->ShowBalloon(modSystray::NIIF_ERROR, QStringLiteral("Error"), text);
}
