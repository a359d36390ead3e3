/*
 * Maps two on/off choices to autostart entries, which AutostartEntry looks up, writes and removes
 * by file name. The start option is on while its entry exists. The repair option works the other
 * way round: its entry exists to switch something off. Both setters return the text AutostartEntry
 * gives back.
 */
#include "app/LoginOptions.h"

#include "app/AutostartEntry.h"

QString LoginOptions::StartEntryName()
{
    return QStringLiteral("veltrane.desktop");
}

QString LoginOptions::RepairEntryName()
{
    // A user's autostart entry overrides a system-wide one only when the file names match, so this
    // must stay equal to the installed entry's name.
    return QStringLiteral("veltrane-repair.desktop");
}

bool LoginOptions::startAtLogin() const
{
    // Only the file name is asked about, so an entry that starts a different program path counts
    // as on too.
    return AutostartEntry::Exists(StartEntryName());
}

std::string LoginOptions::setStartAtLogin(bool on)
{
    if (!on)
        return AutostartEntry::Remove(StartEntryName()).toStdString();
    return AutostartEntry::Write(StartEntryName(), QStringLiteral("[Desktop Entry]\n"
                                                                  "Type=Application\n"
                                                                  "Name=Veltrane\n"
                                                                  "Comment=Proxy switcher, started at login\n"
                                                                  "Exec=%1\n"
                                                                  "Icon=veltrane\n"
                                                                  "Terminal=false\n"
                                                                  "X-GNOME-Autostart-enabled=true\n")
                                                       .arg(AutostartEntry::ExecArgument(m_programPath)))
        .toStdString();
}

std::string LoginOptions::setRepairAtLogin(bool on)
{
    // On means having no entry of the user's own, which lets the system-wide one apply again.
    if (on)
        return AutostartEntry::Remove(RepairEntryName()).toStdString();
    // The standard way to switch off a system-wide entry for one user: the same name, Hidden=true.
    return AutostartEntry::Write(RepairEntryName(), QStringLiteral("[Desktop Entry]\n"
                                                                   "Type=Application\n"
                                                                   "Name=Veltrane Proxy Repair\n"
                                                                   "Exec=veltrane-proxy off --if-left-on\n"
                                                                   "Hidden=true\n"))
        .toStdString();
}
