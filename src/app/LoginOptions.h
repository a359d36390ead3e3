#pragma once

#include <QString>

// The two Options items about login, each kept as an XDG autostart entry of the user's.
//
// "Start Veltrane at Login" (off by default): ~/.config/autostart/veltrane.desktop starts this program.
// "Repair Proxy at Login" (on by default, saved in the settings store under "Options", "RepairAtLogin"
// as "True" or "False"): while off, ~/.config/autostart/veltrane-repair.desktop with Hidden=true
// switches off the system-wide entry that runs `veltrane-proxy off --if-left-on` at login.
namespace LoginOptions {

bool ReadStartAtLogin();
// Empty on success, otherwise what went wrong in words.
QString WriteStartAtLogin(bool on, const QString& programPath);

bool ReadRepairAtLogin(const QString& applicationName);
QString WriteRepairAtLogin(const QString& applicationName, bool on);

// The entries' file names, the system-wide repair entry's among them.
QString StartEntryName();
QString RepairEntryName();

} // namespace LoginOptions
