#pragma once

#include "check/ProxyChecker.h"

#include <QString>

#include <array>

// The options of the health check and of the picks among working proxies, in the per-user settings
// store beside "Start Veltrane Minimized": [Options] RandomWorkingOnly (True by default),
// RotateMinutes (0 = off), FailoverOnError (False by default); and the [Check] section that
// veltrane-proxy reads too: CheckUrl, ExpectedText, JudgeUrl, TimeoutSeconds, MaxSockets.
namespace WorkingProxyOptions {

bool RandomWorkingOnly(const QString& applicationName);
void SetRandomWorkingOnly(const QString& applicationName, bool value);

// The rotation's choices in minutes, 0 for off.
inline constexpr std::array<int, 5> RotateChoices{0, 1, 5, 10, 30};

// One of RotateChoices; anything else reads as 0.
int RotateMinutes(const QString& applicationName);
void SetRotateMinutes(const QString& applicationName, int minutes);

bool FailoverOnError(const QString& applicationName);
void SetFailoverOnError(const QString& applicationName, bool value);

// The check's options; a value that cannot be used falls back to its default.
veltrane::CheckOptions CheckOptions(const QString& applicationName);

} // namespace WorkingProxyOptions
