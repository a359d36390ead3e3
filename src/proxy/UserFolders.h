#pragma once

#include <filesystem>

namespace veltrane {

// The folder an environment variable names (its text read as UTF-8); empty when it is unset or empty.
std::filesystem::path EnvironmentPath(const char* name);

// Veltrane's own state, which is not the user's list (check results, the record of a proxy left on):
// $XDG_STATE_HOME/Veltrane, by default ~/.local/state/Veltrane; %LOCALAPPDATA%\Veltrane on Windows.
std::filesystem::path StateFolder();

} // namespace veltrane
