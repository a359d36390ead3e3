#pragma once

#include "window/LoginItems.h"

#include <QString>

// The two Options items about login, each kept as an XDG autostart entry of the user's.
//
// "Start Veltrane at Login" (off by default): ~/.config/autostart/veltrane.desktop starts this program.
// "Repair Proxy at Login" (on by default; the option itself is in the settings file): while off,
// ~/.config/autostart/veltrane-repair.desktop with Hidden=true switches off the system-wide entry that
// runs `veltrane-proxy off --if-left-on` at login.
class LoginOptions final : public veltrane::window::LoginItems
{
public:
    // `programPath`: the program the start entry starts.
    explicit LoginOptions(QString programPath) : m_programPath(std::move(programPath)) {}

    bool startAtLogin() const override;
    std::string setStartAtLogin(bool on) override;
    std::string setRepairAtLogin(bool on) override;

    // The entries' file names, the system-wide repair entry's among them.
    static QString StartEntryName();
    static QString RepairEntryName();

private:
    QString m_programPath;
};
