/*
 * Reads the [Check] keys from the settings file and lays them over built-in defaults to form the
 * options of a check. read() starts from a default-built CheckSettings and replaces just what the
 * file gives in usable form, so bad input ends in a default and not in an error. The two numbers
 * stay optional until options() merges them with the defaults that CheckOptions carries. The path
 * helpers work out where that file lives on each platform.
 */
#include "check/CheckSettings.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <map>
#include <string>

#include "check/IniSection.h"
#include "check/ProxyChecker.h"
#include "proxy/ProxyListFile.h"
#include "proxy/UserFolders.h"

namespace veltrane {

namespace {

// The whole text must be the number: from_chars stops at the first character it can't use, so
// "10s" leaves end short and gives nothing. An empty text, a leading blank or a plus sign fails
// too, as does a minus sign for an unsigned type.
template <typename Number> std::optional<Number> numberIn(const std::string& text)
{
    Number n{};
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
    if (ec != std::errc() || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return n;
}

std::optional<std::chrono::milliseconds> timeoutIn(const std::string& text)
{
    const std::optional<double> seconds = numberIn<double>(text);
    // Written as !(x > 0) so that a parsed "nan" is refused as well; "inf" falls to the upper
    // limit.
    if (!seconds || !(*seconds > 0) || *seconds > CheckSettings::LongestTimeoutSeconds) {
        return std::nullopt;
    }
    // Rounds to whole milliseconds but keeps at least 1, so a tiny positive timeout doesn't become
    // zero: 0.0004 s rounds to 0 and becomes 1 ms, 2.5 s becomes 2500 ms.
    return std::chrono::milliseconds(std::max<long long>(1, std::llround(*seconds * 1000)));
}

std::optional<std::size_t> socketsIn(const std::string& text)
{
    const std::optional<std::size_t> sockets = numberIn<std::size_t>(text);
    return sockets && *sockets > 0 ? sockets : std::nullopt;
}

} // namespace

CheckSettings CheckSettings::read(const std::filesystem::path& settingsFile)
{
    CheckSettings settings;
    std::string text;
    if (modFunctions::ReadWholeFile(settingsFile, text).status != modFunctions::ReadStatus::Read) {
        return settings;
    }
    const std::map<std::string, std::string> keys = ReadIniSection(text, "Check");
    const auto valueOf = [&keys](const char* key) {
        const auto found = keys.find(key);
        return found == keys.end() ? std::string() : found->second;
    };
    const auto take = [&valueOf](const char* key, std::string& into) {
        if (std::string value = valueOf(key); !value.empty()) {
            into = std::move(value);
        }
    };
    take("CheckUrl", settings.checkUrl);
    take("ExpectedText", settings.expectedText);
    take("JudgeUrl", settings.judgeUrl);
    settings.timeout = timeoutIn(valueOf("TimeoutSeconds"));
    settings.maxSockets = socketsIn(valueOf("MaxSockets"));
    return settings;
}

CheckOptions CheckSettings::options() const
{
    CheckOptions options;
    options.checkUrl = checkUrl;
    options.expectedText = expectedText;
    options.judgeUrl = judgeUrl;
    options.timeout = timeout.value_or(options.timeout);
    options.maxSockets = maxSockets.value_or(options.maxSockets);
    return options;
}

std::filesystem::path SettingsFileOf(const std::string& applicationName)
{
    const std::filesystem::path name = PathFromUtf8(applicationName);
    const std::filesystem::path file = PathFromUtf8(applicationName + ".ini");
#ifdef _WIN32
    return EnvironmentPath("APPDATA") / name / file;
#else
    std::filesystem::path config = EnvironmentPath("XDG_CONFIG_HOME");
    // An unset or relative XDG_CONFIG_HOME is passed over, so the result doesn't depend on the
    // working directory through that variable.
    if (!config.is_absolute()) {
        config = EnvironmentPath("HOME") / ".config";
    }
    return config / name / file;
#endif
}

std::filesystem::path VeltraneSettingsFile()
{
    return SettingsFileOf("Veltrane");
}

} // namespace veltrane
