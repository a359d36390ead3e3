#include "check/CheckSettings.h"

#include <cstdlib>
#include <map>
#include <string>

#include "check/IniSection.h"
#include "proxy/ProxyListFile.h"
#include "proxy/UserFolders.h"

namespace veltrane {

namespace {

} // namespace

CheckSettings CheckSettings::read(const std::filesystem::path& settingsFile)
{
    CheckSettings settings;
    std::string text;
    if (modFunctions::ReadWholeFile(settingsFile, text).status != modFunctions::ReadStatus::Read) {
        return settings;
    }
    const std::map<std::string, std::string> keys = ReadIniSection(text, "Check");
    const auto take = [&keys](const char* key, std::string& into) {
        const auto found = keys.find(key);
        if (found != keys.end()) {
            into = found->second;
        }
    };
    take("CheckUrl", settings.checkUrl);
    take("ExpectedText", settings.expectedText);
    take("JudgeUrl", settings.judgeUrl);
    return settings;
}

std::filesystem::path VeltraneSettingsFile()
{
#ifdef _WIN32
    return EnvironmentPath("APPDATA") / "Veltrane" / "Veltrane.ini";
#else
    std::filesystem::path config = EnvironmentPath("XDG_CONFIG_HOME");
    if (!config.is_absolute()) {
        config = EnvironmentPath("HOME") / ".config";
    }
    return config / "Veltrane" / "Veltrane.ini";
#endif
}

} // namespace veltrane
