#include "proxy/system/KdeProxyStore.h"

#include <optional>
#include <string>
#include <utility>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include "proxy/system/KioProxySettings.h"

namespace veltrane {

KdeProxyStore::KdeProxyStore(QString configDir, QDBusConnection bus)
    : m_configDir(std::move(configDir)), m_bus(std::move(bus))
{}

QString KdeProxyStore::defaultConfigDir()
{
    // Relative values are invalid in the XDG base directory rules and are ignored.
    const QString xdg = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (!xdg.isEmpty() && QDir::isAbsolutePath(xdg)) {
        return xdg;
    }
    return QDir::homePath() + QStringLiteral("/.config");
}

QString KdeProxyStore::filePath() const
{
    const QString dir = m_configDir.isEmpty() ? defaultConfigDir() : m_configDir;
    return dir + QLatin1Char('/') +
           QLatin1String(KioProxySettings::FileName.data(), KioProxySettings::FileName.size());
}

bool KdeProxyStore::apply(const ProxyOptionList& list)
{
    m_error.clear();
    const QString path = filePath();

    std::string text;
    QFile current(path);
    if (current.exists()) {
        // A file that cannot be read cannot be rewritten without losing what it holds.
        if (!current.open(QIODevice::ReadOnly)) {
            m_error = QStringLiteral("cannot read %1: %2").arg(path, current.errorString());
            return false;
        }
        const QByteArray bytes = current.readAll();
        if (current.error() != QFileDevice::NoError) {
            m_error = QStringLiteral("cannot read %1: %2").arg(path, current.errorString());
            return false;
        }
        text.assign(bytes.constData(), static_cast<std::size_t>(bytes.size()));
    }

    const std::optional<std::string> edited = KioProxySettings::Apply(text, list);
    if (!edited) {
        m_error = QStringLiteral("the proxy text has no usable address and port");
        return false;
    }

    if (!QDir().mkpath(QFileInfo(path).absolutePath())) {
        m_error = QStringLiteral("cannot create the folder of %1").arg(path);
        return false;
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        m_error = QStringLiteral("cannot write %1: %2").arg(path, file.errorString());
        return false;
    }
    const qint64 size = static_cast<qint64>(edited->size());
    if (file.write(edited->data(), size) != size || !file.commit()) {
        m_error = QStringLiteral("cannot write %1: %2").arg(path, file.errorString());
        return false;
    }
    return true;
}

void KdeProxyStore::settingsChanged()
{
    if (m_bus.isConnected()) {
        m_bus.send(reparseSignal());
    }
}

QDBusMessage KdeProxyStore::reparseSignal()
{
    QDBusMessage signal =
        QDBusMessage::createSignal(QStringLiteral("/KIO/Scheduler"), QStringLiteral("org.kde.KIO.Scheduler"),
                                   QStringLiteral("reparseSlaveConfiguration"));
    signal << QString();
    return signal;
}

} // namespace veltrane
