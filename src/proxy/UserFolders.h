#pragma once

#include <filesystem>
#include <string>

namespace veltrane {

// The folder an environment variable names (its text read as UTF-8); empty when it is unset or empty.
std::filesystem::path EnvironmentPath(const char* name);

// Veltrane's own state, which is not the user's list (check results, the record of a proxy left on):
// $XDG_STATE_HOME/Veltrane, by default ~/.local/state/Veltrane; %LOCALAPPDATA%\Veltrane on Windows.
std::filesystem::path StateFolder();

// Paths and UTF-8 texts, both ways, on every platform.
std::filesystem::path PathFromUtf8(const std::string& text);
std::string Utf8Of(const std::filesystem::path& path);

} // namespace veltrane
