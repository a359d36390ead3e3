/*
 * Stores the two page hosts in the per-user INI settings of the named application.
 */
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

} // namespace

void SetHosts(const QString& applicationName, const QString& counterHost, const QString& productHost)
{
    // Written under the name the caller passes, so a reader must open the settings with that name.
    QSettings settings = store(applicationName);
    settings.setValue(CounterKey, counterHost);
    settings.setValue(ProductKey, productHost);
    // Flushes both values before the function returns.
    settings.sync();
}

} // namespace WebAddresses
