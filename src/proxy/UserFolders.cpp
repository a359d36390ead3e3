#include "proxy/UserFolders.h"

#include <cstdlib>
#include <string>

namespace veltrane {

std::filesystem::path EnvironmentPath(const char* name)
{
    const char* value = std::getenv(name);
    if (!value || !*value)
        return {};
    const std::string text(value);
    return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

std::filesystem::path StateFolder()
{
#ifdef _WIN32
    return EnvironmentPath("LOCALAPPDATA") / "Veltrane";
#else
    std::filesystem::path state = EnvironmentPath("XDG_STATE_HOME");
    if (!state.is_absolute())
        state = EnvironmentPath("HOME") / ".local" / "state";
    return state / "Veltrane";
#endif
}

} // namespace veltrane
