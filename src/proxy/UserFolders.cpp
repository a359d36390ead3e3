/*
 * Finds the per-user state folder from environment variables and converts paths to and from UTF-8.
 */
#include "proxy/UserFolders.h"

#include <cstdlib>
#include <string>

namespace veltrane {

std::filesystem::path EnvironmentPath(const char* name)
{
    const char* value = std::getenv(name);
    if (!value || !*value)
        return {};
    return PathFromUtf8(value);
}

std::filesystem::path PathFromUtf8(const std::string& text)
{
    // char8_t makes the path read the bytes as UTF-8 on Windows too.
    return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

std::string Utf8Of(const std::filesystem::path& path)
{
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

std::filesystem::path StateFolder()
{
#ifdef _WIN32
    return EnvironmentPath("LOCALAPPDATA") / "Veltrane";
#else
    std::filesystem::path state = EnvironmentPath("XDG_STATE_HOME");
    // An unset variable gives an empty path, which is not absolute, so it falls back like a
    // relative one.
    if (!state.is_absolute())
        state = EnvironmentPath("HOME") / ".local" / "state";
    return state / "Veltrane";
#endif
}

} // namespace veltrane
