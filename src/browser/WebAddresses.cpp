#include "browser/WebAddresses.h"

#include <QSettings>

namespace WebAddresses {
namespace {

const QString CounterKey = QStringLiteral("WebAddresses/CounterPageHost");
const QString ProductKey = QStringLiteral("WebAddresses/ProductPageHost");

QSettings store(const QString& applicationName)
{
    return QSettings(QSettings::IniFormat, QSettings::UserScope, applicationName, applicationName);
}

QString host(const QString& applicationName, const QString& key, const QString& fallback)
{
    const QString value = store(applicationName).value(key).toString().trimmed();
    return value.isEmpty() ? fallback : value;
}

} // namespace

QString CounterPage(const QString& applicationName)
{
    return QStringLiteral("http://") + host(applicationName, CounterKey, QStringLiteral("example.com"));
}

QString ProductPage(const QString& applicationName)
{
    return QStringLiteral("http://") + host(applicationName, ProductKey, QStringLiteral("example.org")) +
           QStringLiteral("/?page=veltrane");
}

void SetHosts(const QString& applicationName, const QString& counterHost, const QString& productHost)
{
    QSettings settings = store(applicationName);
    settings.setValue(CounterKey, counterHost);
    settings.setValue(ProductKey, productHost);
    settings.sync();
}

} // namespace WebAddresses
