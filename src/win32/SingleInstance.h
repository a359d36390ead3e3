#pragma once

#include "proxy/InstanceLock.h"

#include <filesystem>
#include <memory>
#include <string>

namespace win32 {

// The one-instance rule at start: one Veltrane per list file, held by the list's lock for the whole
// run. A decision of the window, kept apart so that it can move to the window logic.
struct SingleInstance
{
    std::unique_ptr<veltrane::InstanceLock> lock; // held when the program may run
    // What the user is told when it may not (empty when it may), and the exit status then.
    std::string message;
    std::string title;
    int exitCode = 0;

    static SingleInstance Take(const std::filesystem::path& listFile);
};

} // namespace win32
