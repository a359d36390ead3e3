/*
 * Turns the outcome of taking the instance lock into either nothing, so that the start goes on, or
 * the message and exit code with which it ends.
 */
#include "window/SingleInstance.h"

#include "proxy/UserFolders.h"

namespace veltrane::window {

std::optional<StartRefusal> SingleInstanceRule(veltrane::InstanceLock::Result result,
                                               const veltrane::InstanceLock& lock)
{
    switch (result) {
    case veltrane::InstanceLock::Result::Taken:
        return std::nullopt;
    case veltrane::InstanceLock::Result::HeldByAnother:
        // Counts as an ordinary end, with exit code 0 and nothing for standard error; an unusable
        // lock gives 1 and asks for the text there too.
        return StartRefusal{"You're already running an instance of this app. ", "Multiple instances", 0,
                            false};
    case veltrane::InstanceLock::Result::Unusable:
        break;
    }
    return StartRefusal{
        "The lock file " + veltrane::Utf8Of(lock.path()) +
            ", which keeps a second Veltrane away from the same proxy list, could not be used: " +
            lock.reason() + ".",
        "Veltrane", 1, true};
}

} // namespace veltrane::window
