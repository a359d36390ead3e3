#pragma once

#include <filesystem>
#include <string>

#include "proxy/UserFolders.h"

namespace veltrane {

// The proxy list file that Veltrane reads at start: of "proxy_backup.txt" beside the program and
// "proxy_backup.txt" or "proxy_backup-2.txt" in the user's data folder, the one saved last; the one
// beside the program when there is none. programFolder: the folder of the executables.
std::filesystem::path ProgramListFile(const std::filesystem::path& programFolder);

// The folder of the running executable; empty when the system does not say.
std::filesystem::path RunningProgramFolder();

} // namespace veltrane
