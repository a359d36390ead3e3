/*
 * Tries to take the lock that belongs to a list file and turns the outcome into what the caller
 * needs: the held lock, or a message, a title and an exit status.
 */
#include "win32/SingleInstance.h"

#include "win32/WinText.h"

namespace win32 {

SingleInstance SingleInstance::Take(const std::filesystem::path& listFile)
{
    SingleInstance result;
    auto lock = std::make_unique<veltrane::InstanceLock>(veltrane::InstanceLock::For(listFile));
    switch (lock->tryLock()) {
    case veltrane::InstanceLock::Result::Taken:
        // Only this case hands the lock on; in the others it is destroyed on return.
        result.lock = std::move(lock);
        break;
    // The exit status stays 0 here, unlike for an unusable lock file.
    case veltrane::InstanceLock::Result::HeldByAnother:
        result.message = "You're already running an instance of this app. ";
        result.title = "Multiple instances";
        break;
    case veltrane::InstanceLock::Result::Unusable:
        result.message =
            "The lock file " + Utf8(lock->path().wstring()) +
            ", which keeps a second Veltrane away from the same proxy list, could not be used: " +
            lock->reason() + ".";
        result.title = "Veltrane";
        result.exitCode = 1;
        break;
    }
    return result;
}

} // namespace win32
