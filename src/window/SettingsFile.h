#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace veltrane::window {

// The per-user settings file in the INI form Qt writes (Veltrane.ini): read through the same reader
// as veltrane-proxy's [Check] section; a write replaces one key's line (or adds it, and its section),
// keeping every other line as it was, and replaces the file atomically.
class SettingsFile final
{
public:
    explicit SettingsFile(std::filesystem::path file) : m_file(std::move(file)) {}

    // The file of an application name: $XDG_CONFIG_HOME/<name>/<name>.ini (~/.config by default), on
    // Windows %APPDATA%\<name>\<name>.ini.
    static SettingsFile For(const std::string& applicationName);

    const std::filesystem::path& path() const { return m_file; }

    std::optional<std::string> read(const std::string& section, const std::string& key) const;
    // "True" or "False" in any letter case, blanks around it ignored; `fallback` for anything else.
    bool readFlag(const std::string& section, const std::string& key, bool fallback) const;
    // Empty on success, otherwise why the file could not be written.
    std::string write(const std::string& section, const std::string& key, const std::string& text) const;
    std::string writeFlag(const std::string& section, const std::string& key, bool value) const;

private:
    std::filesystem::path m_file;
};

} // namespace veltrane::window
