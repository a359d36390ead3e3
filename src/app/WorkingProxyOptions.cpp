/*
 * Reads and writes the options through OptionsFile under the application name the caller gives. No
 * value is kept here: each getter asks OptionsFile again.
 */
#include "app/WorkingProxyOptions.h"

#include "app/OptionsFile.h"
#include "check/CheckSettings.h"

#include <filesystem>

namespace WorkingProxyOptions {
namespace {

const QString RandomWorkingOnlyKey = QStringLiteral("Options/RandomWorkingOnly");
const QString RotateMinutesKey = QStringLiteral("Options/RotateMinutes");
const QString FailoverOnErrorKey = QStringLiteral("Options/FailoverOnError");

} // namespace

bool RandomWorkingOnly(const QString& applicationName)
{
    return OptionsFile::ReadFlag(applicationName, RandomWorkingOnlyKey, true);
}

void SetRandomWorkingOnly(const QString& applicationName, bool value)
{
    OptionsFile::WriteFlag(applicationName, RandomWorkingOnlyKey, value);
}

int RotateMinutes(const QString& applicationName)
{
    // A stored 5 returns 5; a 7, a missing value or text that is no number gives 0, which is off.
    // The ok flag tells a failed conversion from a real number.
    bool ok = false;
    const int minutes = OptionsFile::Store(applicationName).value(RotateMinutesKey).toString().toInt(&ok);
    for (const int choice : RotateChoices) {
        if (ok && minutes == choice)
            return minutes;
    }
    return 0;
}

void SetRotateMinutes(const QString& applicationName, int minutes)
{
    // Written as given; the check against RotateChoices happens on reading.
    OptionsFile::Write(applicationName, RotateMinutesKey, QString::number(minutes));
}

bool FailoverOnError(const QString& applicationName)
{
    return OptionsFile::ReadFlag(applicationName, FailoverOnErrorKey, false);
}

void SetFailoverOnError(const QString& applicationName, bool value)
{
    OptionsFile::WriteFlag(applicationName, FailoverOnErrorKey, value);
}

veltrane::CheckOptions CheckOptions(const QString& applicationName)
{
    // The same reader as veltrane-proxy's, on the file of this application name.
    const std::filesystem::path file(OptionsFile::Path(applicationName).toStdU16String());
    const veltrane::CheckOptions options = veltrane::CheckSettings::read(file).options();
    // If the set as read still has a problem, all of it is replaced by default-constructed
    // options, not just the value at fault.
    if (veltrane::ProxyChecker::problemWith(options))
        return {};
    return options;
}

} // namespace WorkingProxyOptions
