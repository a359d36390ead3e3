#pragma once

#include <filesystem>
#include <string>

namespace veltrane {

// The proxy list file that Veltrane reads at start: "proxy_backup.txt" beside the program when its
// folder can be written, otherwise the user's copy in the per-user data folder once there is one
// (else the file that came with the program). programFolder: the folder of the executables.
std::filesystem::path ProgramListFile(const std::filesystem::path& programFolder);

// The folder of the running executable; empty when the system does not say.
std::filesystem::path RunningProgramFolder();

// Paths to and from UTF-8 text, the same on every system.
std::filesystem::path PathFromUtf8(const std::string& text);
std::string Utf8Of(const std::filesystem::path& path);

} // namespace veltrane
