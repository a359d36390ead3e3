#pragma once

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>

namespace veltrane {

struct CheckOptions;

// What a check asks for, how it knows the answer is right and how long it waits: the [Check]
// section of Veltrane's settings file, shared by the window and veltrane-proxy.
//   [Check]
//   CheckUrl=http://example.com/
//   ExpectedText=Example Domain
//   JudgeUrl=http://203.0.113.7:8089/
//   TimeoutSeconds=10
//   MaxSockets=256
struct CheckSettings
{
    static constexpr const char* DefaultCheckUrl = "http://example.com/";
    // Part of the page's title since the domain was set aside for examples; a captive portal or an
    // error page does not carry it.
    static constexpr const char* DefaultExpectedText = "Example Domain";
    static constexpr double LongestTimeoutSeconds = 600;

    std::string checkUrl = DefaultCheckUrl;
    std::string expectedText = DefaultExpectedText;
    std::string judgeUrl;                             // empty: no judge, anonymity stays unknown
    std::optional<std::chrono::milliseconds> timeout; // TimeoutSeconds, when above 0 and at most 600
    std::optional<std::size_t> maxSockets;            // MaxSockets, when above 0

    // The settings in the file; the defaults for whatever it does not hold (or when it is missing).
    // A blank value, or a number that cannot be used, counts as not there.
    static CheckSettings read(const std::filesystem::path& settingsFile);

    // The check's options: these settings over the options' own defaults.
    CheckOptions options() const;
};

// Veltrane's settings file: $XDG_CONFIG_HOME/Veltrane/Veltrane.ini (default ~/.config); on Windows
// %APPDATA%\Veltrane\Veltrane.ini. Where Qt keeps the window's settings in INI form.
std::filesystem::path VeltraneSettingsFile();
// The same for a program of another name (the window's settings go by its executable's name):
// <config>/<name>/<name>.ini.
std::filesystem::path SettingsFileOf(const std::string& applicationName);

} // namespace veltrane
