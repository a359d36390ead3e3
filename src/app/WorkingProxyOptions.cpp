#include "app/WorkingProxyOptions.h"

#include <QSettings>


namespace WorkingProxyOptions {
namespace {

QSettings store(const QString& applicationName)
{
    return QSettings(QSettings::IniFormat, QSettings::UserScope, applicationName, applicationName);
}

bool readFlag(const QString& applicationName, const QString& key, bool fallback)
{
    const QString text = store(applicationName).value(key).toString().trimmed();
    if (text.isEmpty())
        return fallback;
    return text.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0;
}

void write(const QString& applicationName, const QString& key, const QVariant& value)
{
    QSettings settings = store(applicationName);
    settings.setValue(key, value);
    settings.sync(); // stored at once, as the user chose it
}

QString flag(bool value) { return value ? QStringLiteral("True") : QStringLiteral("False"); }

} // namespace

bool RandomWorkingOnly(const QString& applicationName)
{
    return readFlag(applicationName, QStringLiteral("Options/RandomWorkingOnly"), true);
}

void SetRandomWorkingOnly(const QString& applicationName, bool value)
{
    write(applicationName, QStringLiteral("Options/RandomWorkingOnly"), flag(value));
}

int RotateMinutes(const QString& applicationName)
{
    bool ok = false;
    const int minutes = store(applicationName).value(QStringLiteral("Options/RotateMinutes")).toString().toInt(&ok);
    for (const int choice : RotateChoices) {
        if (ok && minutes == choice)
            return minutes;
    }
    return 0;
}

void SetRotateMinutes(const QString& applicationName, int minutes)
{
    write(applicationName, QStringLiteral("Options/RotateMinutes"), QString::number(minutes));
}

bool FailoverOnError(const QString& applicationName)
{
    return readFlag(applicationName, QStringLiteral("Options/FailoverOnError"), false);
}

void SetFailoverOnError(const QString& applicationName, bool value)
{
    write(applicationName, QStringLiteral("Options/FailoverOnError"), flag(value));
}

veltrane::CheckOptions CheckOptions(const QString& applicationName)
{
    QSettings settings = store(applicationName);
    settings.beginGroup(QStringLiteral("Check"));
    veltrane::CheckOptions options;
    const auto text = [&settings](const char* key, std::string& into) {
        const QString value = settings.value(QLatin1String(key)).toString();
        if (!value.isEmpty())
            into = value.toStdString();
    };
    text("CheckUrl", options.checkUrl);
    text("ExpectedText", options.expectedText);
    text("JudgeUrl", options.judgeUrl);
    bool ok = false;
    const double seconds = settings.value(QStringLiteral("TimeoutSeconds")).toString().toDouble(&ok);
    if (ok && seconds > 0 && seconds <= 600)
        options.timeout = std::chrono::milliseconds(static_cast<long long>(seconds * 1000));
    const int sockets = settings.value(QStringLiteral("MaxSockets")).toString().toInt(&ok);
    if (ok && sockets > 0)
        options.maxSockets = static_cast<std::size_t>(sockets);
    if (veltrane::ProxyChecker::problemWith(options))
        return {};
    return options;
}

} // namespace WorkingProxyOptions
