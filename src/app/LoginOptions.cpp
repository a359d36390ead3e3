#include "app/LoginOptions.h"

#include "app/AutostartEntry.h"
#include "app/OptionsFile.h"

namespace LoginOptions {
namespace {

const QString RepairKey = QStringLiteral("Options/RepairAtLogin");

} // namespace

QString StartEntryName()
{
    return QStringLiteral("veltrane.desktop");
}

QString RepairEntryName()
{
    return QStringLiteral("veltrane-repair.desktop");
}

bool ReadStartAtLogin()
{
    return AutostartEntry::Exists(StartEntryName());
}

QString WriteStartAtLogin(bool on, const QString& programPath)
{
    if (!on)
        return AutostartEntry::Remove(StartEntryName());
    return AutostartEntry::Write(StartEntryName(), QStringLiteral("[Desktop Entry]\n"
                                                                  "Type=Application\n"
                                                                  "Name=Veltrane\n"
                                                                  "Comment=Proxy switcher, started at login\n"
                                                                  "Exec=%1\n"
                                                                  "Icon=veltrane\n"
                                                                  "Terminal=false\n"
                                                                  "X-GNOME-Autostart-enabled=true\n")
                                                       .arg(AutostartEntry::ExecArgument(programPath)));
}

bool ReadRepairAtLogin(const QString& applicationName)
{
    return OptionsFile::ReadFlag(applicationName, RepairKey, true);
}

QString WriteRepairAtLogin(const QString& applicationName, bool on)
{
    OptionsFile::WriteFlag(applicationName, RepairKey, on);
    if (on)
        return AutostartEntry::Remove(RepairEntryName());
    // The standard way to switch off a system-wide entry for one user: the same name, Hidden=true.
    return AutostartEntry::Write(RepairEntryName(), QStringLiteral("[Desktop Entry]\n"
                                                                   "Type=Application\n"
                                                                   "Name=Veltrane Proxy Repair\n"
                                                                   "Exec=veltrane-proxy off --if-left-on\n"
                                                                   "Hidden=true\n"));
}

} // namespace LoginOptions
