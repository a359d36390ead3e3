#pragma once

#include <filesystem>
#include <string>

namespace veltrane {

// What a check asks for and how it knows the answer is right: the [Check] section of Veltrane's
// settings file, shared by the window and veltrane-proxy.
//   [Check]
//   CheckUrl=http://example.com/
//   ExpectedText=Example Domain
//   JudgeUrl=http://203.0.113.7:8089/
struct CheckSettings
{
    static constexpr const char* DefaultCheckUrl = "http://example.com/";
    // Part of the page's title since the domain was set aside for examples; a captive portal or an
    // error page does not carry it.
    static constexpr const char* DefaultExpectedText = "Example Domain";

    std::string checkUrl = DefaultCheckUrl;
    std::string expectedText = DefaultExpectedText;
    std::string judgeUrl; // empty: no judge, anonymity stays unknown

    // The settings in the file; the defaults for whatever it does not hold (or when it is missing).
    static CheckSettings read(const std::filesystem::path& settingsFile);
};

// Veltrane's settings file: $XDG_CONFIG_HOME/Veltrane/Veltrane.ini (default ~/.config); on Windows
// %APPDATA%\Veltrane\Veltrane.ini. Where Qt keeps the window's settings in INI form.
std::filesystem::path VeltraneSettingsFile();

} // namespace veltrane
