#pragma once

#include "check/ProxyChecker.h"
#include "window/SettingsFile.h"

#include <array>
#include <string>

namespace veltrane::window {

// The window's options in the settings file, section [Options], each stored as the text it always
// was: LoadMinimized (False), RepairAtLogin (True), RandomWorkingOnly (True), RotateMinutes (0 = off),
// FailoverOnError (False); and the check's [Check] section that veltrane-proxy reads too.
class WindowOptions final
{
public:
    explicit WindowOptions(SettingsFile file) : m_file(std::move(file)) {}

    // The rotation's choices in minutes, 0 for off.
    static constexpr std::array<int, 5> RotateChoices{0, 1, 5, 10, 30};

    const SettingsFile& file() const { return m_file; }

    bool loadMinimized() const;
    void setLoadMinimized(bool on) const;
    bool repairAtLogin() const;
    void setRepairAtLogin(bool on) const;
    bool randomWorkingOnly() const;
    void setRandomWorkingOnly(bool on) const;
    // One of RotateChoices; anything else reads as 0.
    int rotateMinutes() const;
    void setRotateMinutes(int minutes) const;
    bool failoverOnError() const;
    void setFailoverOnError(bool on) const;
    // The check's options; a value that cannot be used falls back to its default.
    veltrane::CheckOptions checkOptions() const;
    // "http://" + CounterPageHost (default example.com), and the product page.
    std::string counterPage() const;
    std::string productPage() const;

private:
    SettingsFile m_file;
};

} // namespace veltrane::window
