#pragma once

#include <QString>

// The one persistent option, "Start Veltrane Minimized", in the per-user settings store under
// (application name, "Options", "LoadMinimized") as the text "True" or "False".
namespace LoadMinimizedOption {

// A missing value, and any text other than "True" (in any letter case), reads as false.
bool Read(const QString& applicationName);
void Write(const QString& applicationName, bool value);

} // namespace LoadMinimizedOption
