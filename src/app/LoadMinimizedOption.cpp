#include "app/LoadMinimizedOption.h"

#include <QSettings>

namespace LoadMinimizedOption {
namespace {

const QString Key = QStringLiteral("Options/LoadMinimized");

QSettings store(const QString& applicationName)
{
    return QSettings(QSettings::IniFormat, QSettings::UserScope, applicationName, applicationName);
}

} // namespace

bool Read(const QString& applicationName)
{
    const QString text = store(applicationName).value(Key, QStringLiteral("False")).toString();
    return text.trimmed().compare(QLatin1String("True"), Qt::CaseInsensitive) == 0;
}

void Write(const QString& applicationName, bool value)
{
    QSettings settings = store(applicationName);
    settings.setValue(Key, value ? QStringLiteral("True") : QStringLiteral("False"));
    settings.sync(); // stored at once, as the user chose it
}

} // namespace LoadMinimizedOption
