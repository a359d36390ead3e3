#pragma once

#include "proxy/system/SystemProxyStore.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QString>

namespace veltrane {

// KDE Plasma's proxy settings: the "Proxy Settings" group of kioslaverc, written as KDE's own
// settings page writes it, then KIO's reparse signal on the session bus so that running KDE
// programs reread it. Plasma 5 and 6 read the same file and listen to the same signal.
class KdeProxyStore final : public SystemProxyStore
{
public:
    // configDir: the folder of kioslaverc; empty means $XDG_CONFIG_HOME, else ~/.config, at the
    // time of each change. bus: where the reparse signal goes; a disconnected one skips it.
    explicit KdeProxyStore(QString configDir = {}, QDBusConnection bus = QDBusConnection::sessionBus());

    static QString defaultConfigDir();
    QString filePath() const;

    // Rewrites kioslaverc atomically, keeping every other group, key and comment as it was.
    bool apply(const ProxyOptionList& list) override;
    // Sends KIO's reparse signal when there is a session bus.
    void settingsChanged() override;
    void refresh() override {}

    QString name() const override { return QStringLiteral("KDE"); }
    bool isDesktopStore() const override { return true; }
    QString lastError() const override { return m_error; }

    // KIO's scheduler in every KDE program connects to this signal (any sender) and rereads its
    // configuration: path /KIO/Scheduler, interface org.kde.KIO.Scheduler, member
    // reparseSlaveConfiguration, one string argument (empty: every protocol).
    static QDBusMessage reparseSignal();

private:
    QString m_configDir;
    QDBusConnection m_bus;
    QString m_error;
};

} // namespace veltrane
