/*
 * Reads and writes option texts in a per-user INI file, opening a new QSettings for each call, so
 * no state is kept between calls.
 */
#include "app/OptionsFile.h"

namespace OptionsFile {

QSettings Store(const QString& applicationName)
{
    // The name serves as both organization and application, so "veltrane" gives
    // veltrane/veltrane.ini under the user's settings folder.
    return QSettings(QSettings::IniFormat, QSettings::UserScope, applicationName, applicationName);
}

QString Path(const QString& applicationName)
{
    return Store(applicationName).fileName();
}

bool ReadFlag(const QString& applicationName, const QString& key, bool fallback)
{
    // A missing key yields an empty text, which matches neither word and so ends at the fallback.
    const QString text = Store(applicationName).value(key).toString().trimmed();
    if (text.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
        return true;
    if (text.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
        return false;
    return fallback;
}

void WriteFlag(const QString& applicationName, const QString& key, bool value)
{
    Write(applicationName, key, value ? QStringLiteral("True") : QStringLiteral("False"));
}

void Write(const QString& applicationName, const QString& key, const QString& text)
{
    QSettings settings = Store(applicationName);
    settings.setValue(key, text);
    settings.sync();
}

} // namespace OptionsFile
