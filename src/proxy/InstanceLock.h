#pragma once

#include <chrono>
#include <filesystem>
#include <string>

#include "proxy/NativeFile.h"

namespace veltrane {

// The lock that makes one Veltrane the owner of one list file. The window holds it for its whole run;
// tools that change that list (or repair what a Veltrane left) ask it whether a Veltrane is running.
// It is an advisory lock held by an open file (flock on Linux, LockFileEx on Windows), so the system
// releases it when the holder dies, however it dies: a lock file left behind is never "stale".
class InstanceLock final
{
public:
    enum class Result {
        Taken,         // this process holds the lock now
        HeldByAnother, // another process holds it
        Unusable,      // the lock file cannot be created or opened: see reason()
    };

    explicit InstanceLock(std::filesystem::path lockFile);
    ~InstanceLock();
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    // Creates the lock file's folder when missing, then tries, giving up within a fifth of a second
    // (a lock held only by another's HeldByAnother is free again by then).
    Result tryLock();
    // The same, waiting up to `patience` for another holder to let go: for a lock that guards a
    // short write, where waiting is right and giving up is not.
    Result lockWithin(std::chrono::milliseconds patience);
    void unlock();
    bool held() const { return m_file != native::NoHandle(); }

    const std::filesystem::path& path() const { return m_path; }
    // Why the last tryLock() gave Unusable, in words (the system's message).
    const std::string& reason() const { return m_reason; }

    // Whether another process holds the lock at `lockFile`, tried without keeping it. A missing or
    // unusable lock file is not held.
    static bool HeldByAnother(const std::filesystem::path& lockFile);

    // The lock file that guards `listFile`: beside the file it names once links are followed (what a
    // save replaces), named after that file.
    static std::filesystem::path For(const std::filesystem::path& listFile);

private:
    std::filesystem::path m_path;
    native::Handle m_file;
    std::string m_reason;
};

} // namespace veltrane
