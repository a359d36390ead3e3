// The lock that makes one Veltrane the owner of a list file: held across processes, free again the
// moment its holder dies however it dies, and places where it cannot exist reported as such.
#include "proxy/InstanceLock.h"

#include <filesystem>
#include <fstream>
#include <string>

#include <csignal>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;
using veltrane::InstanceLock;

class InstanceLockTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::string pattern = (fs::temp_directory_path() / "veltrane-lock.XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        folder = pattern;
        ::chmod(folder.c_str(), 0755);
    }
    void TearDown() override
    {
        std::error_code ignored;
        fs::permissions(folder, fs::perms::all, ignored);
        fs::remove_all(folder, ignored);
    }

    // A child process that takes the lock and keeps it until killed; returns once it holds it.
    pid_t holdInChild(const fs::path& lockFile)
    {
        int ready[2];
        EXPECT_EQ(::pipe(ready), 0);
        const pid_t child = ::fork();
        if (child == 0) {
            InstanceLock lock(lockFile);
            const char result = lock.tryLock() == InstanceLock::Result::Taken ? 'y' : 'n';
            [[maybe_unused]] auto written = ::write(ready[1], &result, 1);
            for (;;)
                ::pause();
        }
        ::close(ready[1]);
        char result = 0;
        EXPECT_EQ(::read(ready[0], &result, 1), 1);
        ::close(ready[0]);
        EXPECT_EQ(result, 'y');
        return child;
    }

    fs::path folder;
};

TEST_F(InstanceLockTest, TheLockOfAListFileLivesBesideItNamedAfterIt)
{
    EXPECT_EQ(InstanceLock::For("/opt/veltrane/proxy_backup.txt"),
              fs::path("/opt/veltrane/.proxy_backup.txt.lock"));
    EXPECT_EQ(InstanceLock::For("/home/u/.local/share/Veltrane/proxy_backup-2.txt"),
              fs::path("/home/u/.local/share/Veltrane/.proxy_backup-2.txt.lock"));
}

// A link to a list, a link to that link, and a dangling link all lead to the lock of the file a save
// of the list replaces: whoever reaches the list by a link asks its owner's lock.
TEST_F(InstanceLockTest, ALinkToAListLeadsToTheListsOwnLock)
{
    fs::create_directory(folder / "real");
    std::ofstream(folder / "real" / "proxy_backup.txt") << "10.1.2.3:80\r\n";
    fs::create_symlink("real/proxy_backup.txt", folder / "link.txt");
    fs::create_symlink(folder / "link.txt", folder / "link-of-link.txt");
    fs::create_symlink("real/new.txt", folder / "dangling.txt");
    const fs::path own = folder / "real" / ".proxy_backup.txt.lock";
    EXPECT_EQ(InstanceLock::For(folder / "link.txt"), own);
    EXPECT_EQ(InstanceLock::For(folder / "link-of-link.txt"), own);
    EXPECT_EQ(InstanceLock::For(folder / "dangling.txt"), folder / "real" / ".new.txt.lock");
}

TEST_F(InstanceLockTest, HeldByAnotherProcessUntilThatProcessIsKilled)
{
    const fs::path lockFile = InstanceLock::For(folder / "proxy_backup.txt");
    EXPECT_FALSE(InstanceLock::HeldByAnother(lockFile)) << "no file yet";

    const pid_t holder = holdInChild(lockFile);
    EXPECT_TRUE(InstanceLock::HeldByAnother(lockFile));
    EXPECT_TRUE(InstanceLock::HeldByAnother(lockFile)) << "asking does not take it";
    InstanceLock mine(lockFile);
    EXPECT_EQ(mine.tryLock(), InstanceLock::Result::HeldByAnother);
    EXPECT_FALSE(mine.held());
    InstanceLock otherList(InstanceLock::For(folder / "proxy_backup-2.txt"));
    EXPECT_EQ(otherList.tryLock(), InstanceLock::Result::Taken) << "one lock per list file";

    // SIGKILL: no code of the holder runs, the system alone frees the lock; its file stays.
    ::kill(holder, SIGKILL);
    ::waitpid(holder, nullptr, 0);
    EXPECT_TRUE(fs::exists(lockFile));
    EXPECT_FALSE(InstanceLock::HeldByAnother(lockFile));
    EXPECT_EQ(mine.tryLock(), InstanceLock::Result::Taken);
    EXPECT_TRUE(mine.held());

    // Held by this process: another process sees it held; released, it does not.
    const pid_t prober = ::fork();
    if (prober == 0)
        ::_exit(InstanceLock::HeldByAnother(lockFile) ? 0 : 1);
    int status = -1;
    ::waitpid(prober, &status, 0);
    EXPECT_EQ(WEXITSTATUS(status), 0);
    mine.unlock();
    EXPECT_FALSE(InstanceLock::HeldByAnother(lockFile));
}

TEST_F(InstanceLockTest, AProbeAtTheMomentOfAStartDoesNotRefuseIt)
{
    const fs::path lockFile = InstanceLock::For(folder / "proxy_backup.txt");
    const pid_t prober = ::fork();
    if (prober == 0) {
        for (;;)
            InstanceLock::HeldByAnother(lockFile);
    }
    for (int start = 0; start < 20; ++start) {
        InstanceLock lock(lockFile);
        EXPECT_EQ(lock.tryLock(), InstanceLock::Result::Taken) << "start " << start;
    }
    ::kill(prober, SIGKILL);
    ::waitpid(prober, nullptr, 0);
}

// Run as a user file modes apply to ("nobody" under root, as CI runs), in a child process so the
// test's own process keeps its rights. Each place must give Unusable with the system's reason, and
// HeldByAnother must not report it as held.
TEST_F(InstanceLockTest, PlacesWhereNoLockCanBeAreUnusableNotHeld)
{
    const struct
    {
        const char* place;
        const char* listFile;
        const char* reason;
    } cases[] = {
        {"the folder is a plain file", "plain/proxy_backup.txt", nullptr},
        {"the folder may not be written", "closed/proxy_backup.txt", "Permission denied"},
        {"a folder at the lock's place", "dirlock/proxy_backup.txt", "Is a directory"},
        {"a link at the lock's place", "link/proxy_backup.txt", "Too many levels of symbolic links"},
        {"a lock file the user may not write", "readonly/proxy_backup.txt", "Permission denied"},
        {"a folder that may not be entered", "locked/inner/proxy_backup.txt", "Permission denied"},
    };
    std::ofstream(folder / "plain") << "a file";
    for (const char* sub : {"closed", "dirlock/.proxy_backup.txt.lock", "link", "readonly", "locked/inner"})
        fs::create_directories(folder / sub);
    fs::create_symlink(folder / "elsewhere", folder / "link/.proxy_backup.txt.lock");
    std::ofstream(folder / "readonly/.proxy_backup.txt.lock");
    ::chmod((folder / "readonly/.proxy_backup.txt.lock").c_str(), 0444);
    ::chmod((folder / "locked").c_str(), 0);

    uid_t uid = ::getuid();
    gid_t gid = ::getgid();
    if (uid == 0) {
        const passwd* nobody = ::getpwnam("nobody");
        if (!nobody)
            GTEST_SKIP() << "running as root, and there is no user nobody to drop to";
        uid = nobody->pw_uid;
        gid = nobody->pw_gid;
        // Made by root: nobody may write none of these, but may enter the test's folder.
    } else {
        ::chmod((folder / "closed").c_str(), 0555);
    }
    if (::getuid() == 0)
        ::chmod((folder / "closed").c_str(), 0755);

    for (const auto& c : cases) {
        SCOPED_TRACE(c.place);
        int report[2];
        ASSERT_EQ(::pipe(report), 0);
        const pid_t child = ::fork();
        if (child == 0) {
            ::close(report[0]);
            if (::getuid() == 0 && (::setgid(gid) != 0 || ::setuid(uid) != 0))
                ::_exit(2);
            InstanceLock lock(InstanceLock::For(folder / c.listFile));
            std::string result = lock.tryLock() == InstanceLock::Result::Unusable ? "unusable|" : "other|";
            result += lock.reason() + "|";
            result += InstanceLock::HeldByAnother(lock.path()) ? "held" : "free";
            [[maybe_unused]] auto written = ::write(report[1], result.data(), result.size());
            ::_exit(0);
        }
        ::close(report[1]);
        std::string result;
        char buffer[256];
        for (ssize_t n; (n = ::read(report[0], buffer, sizeof buffer)) > 0;)
            result.append(buffer, static_cast<size_t>(n));
        ::close(report[0]);
        int status = -1;
        ::waitpid(child, &status, 0);
        ASSERT_EQ(WEXITSTATUS(status), 0) << "could not become the unprivileged user";
        EXPECT_EQ(result.rfind("unusable|", 0), 0u) << result;
        EXPECT_NE(result.find('|'), result.size() - 1) << "a reason is given: " << result;
        if (c.reason)
            EXPECT_EQ(result, std::string("unusable|") + c.reason + "|free");
        else
            EXPECT_NE(result.find("|free"), std::string::npos) << result;
    }
}

} // namespace
