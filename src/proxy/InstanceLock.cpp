#include "proxy/InstanceLock.h"

#include <system_error>

#ifndef _WIN32
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <time.h>
#include <unistd.h>
#endif

namespace veltrane {

namespace {

#ifdef _WIN32
native::Handle OpenLockFile(const std::filesystem::path& path, std::error_code& error)
{
    HANDLE file = ::CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_ALWAYS,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        error = native::LastError();
    return file;
}

// True when taken; false with no error when another holds it.
bool LockNow(native::Handle file, std::error_code& error)
{
    OVERLAPPED whole{};
    if (::LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &whole))
        return true;
    const DWORD code = ::GetLastError();
    if (code != ERROR_LOCK_VIOLATION && code != ERROR_IO_PENDING)
        error = std::error_code(static_cast<int>(code), std::system_category());
    return false;
}
#else
native::Handle OpenLockFile(const std::filesystem::path& path, std::error_code& error)
{
    // O_NOFOLLOW: a link planted at the lock's place is not followed to a file elsewhere.
    const int file = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600);
    if (file < 0)
        error = native::LastError();
    return file;
}

bool LockNow(native::Handle file, std::error_code& error)
{
    if (::flock(file, LOCK_EX | LOCK_NB) == 0)
        return true;
    if (errno != EWOULDBLOCK)
        error = native::LastError();
    return false;
}
#endif

void PauseBriefly()
{
#ifdef _WIN32
    ::Sleep(20);
#else
    const timespec pause{0, 20 * 1000 * 1000};
    ::nanosleep(&pause, nullptr);
#endif
}

} // namespace

InstanceLock::InstanceLock(std::filesystem::path lockFile)
    : m_path(std::move(lockFile)), m_file(native::NoHandle())
{}

InstanceLock::~InstanceLock()
{
    unlock();
}

InstanceLock::Result InstanceLock::tryLock()
{
    return lockWithin(std::chrono::milliseconds(200));
}

InstanceLock::Result InstanceLock::lockWithin(std::chrono::milliseconds patience)
{
    unlock();
    m_reason.clear();
    std::error_code error;
    if (m_path.has_parent_path())
        std::filesystem::create_directories(m_path.parent_path(), error);
    if (error) {
        m_reason = error.message();
        return Result::Unusable;
    }
    native::Handle file = OpenLockFile(m_path, error);
    if (file == native::NoHandle()) {
        m_reason = error.message();
        return Result::Unusable;
    }
    // A process that only asks whether the lock is held (HeldByAnother) takes it for an instant: a
    // refusal is believed only when it lasts.
    bool taken = LockNow(file, error);
    const auto giveUp = std::chrono::steady_clock::now() + patience;
    while (!taken && !error && std::chrono::steady_clock::now() < giveUp) {
        PauseBriefly();
        taken = LockNow(file, error);
    }
    if (taken) {
        m_file = file;
        return Result::Taken;
    }
    std::error_code ignored;
    native::Close(file, ignored);
    if (error) {
        m_reason = error.message();
        return Result::Unusable;
    }
    return Result::HeldByAnother;
}

void InstanceLock::unlock()
{
    if (m_file == native::NoHandle())
        return;
    // Closing the file releases the lock; the file stays, so that no other process can be holding
    // a lock on a file that is no longer at the lock's place.
    std::error_code ignored;
    native::Close(m_file, ignored);
    m_file = native::NoHandle();
}

bool InstanceLock::HeldByAnother(const std::filesystem::path& lockFile)
{
    std::error_code error;
    if (!std::filesystem::exists(lockFile, error))
        return false;
    native::Handle file = OpenLockFile(lockFile, error);
    if (file == native::NoHandle())
        return false;
    const bool taken = LockNow(file, error);
    std::error_code ignored;
    native::Close(file, ignored); // releases it again when it was taken
    return !taken && !error;
}

std::filesystem::path InstanceLock::For(const std::filesystem::path& listFile)
{
    // Named after the file the list's writes reach, not after a link to it: every way to the list
    // asks the one lock its owner holds.
    const std::filesystem::path real = native::FollowLinks(listFile);
    std::filesystem::path lock = real;
    lock.replace_filename("." + real.filename().string() + ".lock");
    return lock;
}

} // namespace veltrane
