#pragma once

#include "proxy/InstanceLock.h"

#include <optional>
#include <string>

namespace veltrane::window {

// One Veltrane per list file: what a start that could not take the list's lock tells the user, and
// how the process then ends. Nothing when the lock was taken and the start goes on.
struct StartRefusal
{
    std::string text;
    std::string title;
    int exitCode = 0;
    bool alsoOnStandardError = false;
};

std::optional<StartRefusal> SingleInstanceRule(veltrane::InstanceLock::Result result,
                                               const veltrane::InstanceLock& lock);

} // namespace veltrane::window
