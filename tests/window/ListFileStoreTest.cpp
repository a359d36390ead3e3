// Where the list is kept, without a toolkit: the plan's places, a list file that cannot be read left
// as it is, an older list file's lines set aside before it is replaced, another Veltrane's list
// never written.
#include "window/ListFileStore.h"
#include "proxy/InstanceLock.h"
#include "window/ListFilePlan.h"
#include "window/SharedProxyList.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

using namespace veltrane::window;

namespace {

// Each test gets an empty program folder and an empty user folder under one temporary root, and a
// list of its own that the store fills and saves by reference.
class ListFiles : public testing::Test
{
protected:
    void SetUp() override
    {
        // Cleared before the folders are made as well as afterwards: files left by a run that
        // broke off would change which place the plan picks.
        std::filesystem::remove_all(root);
        std::filesystem::create_directories(program);
        std::filesystem::create_directories(user);
    }
    void TearDown() override
    {
        // With an error code the removal does not throw, so a file that cannot be deleted does not
        // fail a test that has already passed.
        std::error_code ignored;
        std::filesystem::remove_all(root, ignored);
    }
    static void write(const std::filesystem::path& file, const std::string& text)
    {
        // Binary keeps \r\n as written on every platform. The unnamed stream closes at the end of
        // the statement, so the text is on disk before the next line runs.
        std::ofstream(file, std::ios::binary) << text;
    }
    static std::string read(const std::filesystem::path& file)
    {
        // A file that is missing reads as an empty string, the same as an empty file; a test that
        // needs to know the difference has to ask the file system.
        std::ifstream in(file, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    const std::filesystem::path root = std::filesystem::temp_directory_path() / "veltrane-list-files-test";
    const std::filesystem::path program = root / "program";
    const std::filesystem::path user = root / "user";
    SharedProxyList list;
};

TEST_F(ListFiles, TheListGoesBackWhereItCameFromAndItsDroppedLinesAreSetAside)
{
    write(program / "proxy_backup.txt", "10.1.2.3:80\r\nnot a proxy\r\n");
    ListFilePlan plan = ListFilePlan::locate(program, user, true);
    EXPECT_EQ(plan.readPath, program / "proxy_backup.txt");
    EXPECT_EQ(plan.writePath, program / "proxy_backup.txt");
    EXPECT_EQ(plan.fallbackPath, user / "proxy_backup.txt");
    ListFileStore store(plan, list);
    const ListFileKeeper::ReadReport report = store.readListFile();
    EXPECT_EQ(list.count(), 1u);
    ASSERT_EQ(report.logLines.size(), 1u);
    EXPECT_NE(report.logLines[0].find("1 lines of the proxy list are not kept"), std::string::npos);
    // Only the dropped line is set aside, with its line break. The save further down writes the
    // file anew from the list's two entries, so from then on this copy is the only place that
    // still has it.
    EXPECT_EQ(read(program / "proxy_backup_set_aside.txt"), "not a proxy\r\n");

    list.append("10.1.2.4", "8080");
    EXPECT_EQ(store.saveListFile(), "");
    EXPECT_EQ(read(program / "proxy_backup.txt"), "10.1.2.3:80\r\n10.1.2.4:8080\r\n");
}

TEST_F(ListFiles, AFileThatCannotBeReadIsLeftAloneAndTheListGoesToTheNextPlace)
{
    // A folder of that name exists but cannot be opened as a file, whatever rights the account
    // running the test has.
    std::filesystem::create_directories(program / "proxy_backup.txt"); // a folder where the file belongs
    ListFilePlan plan = ListFilePlan::locate(program, user, true);
    EXPECT_EQ(plan.writePath, user / "proxy_backup.txt") << "a folder is nothing the list may replace";

    // An older list file at the place saved to: its lines go beside it first.
    write(user / "proxy_backup.txt", "10.9.9.9:99\r\n");
    plan.readPath.clear();
    ListFileStore store(plan, list);
    store.readListFile();
    list.append("10.1.2.3", "80");
    EXPECT_EQ(store.saveListFile(), "");
    EXPECT_EQ(read(user / "proxy_backup.txt"), "10.1.2.3:80\r\n");
    EXPECT_EQ(read(user / "proxy_backup_set_aside.txt"), "10.9.9.9:99\r\n");
    EXPECT_TRUE(std::filesystem::is_directory(program / "proxy_backup.txt"));
}

TEST_F(ListFiles, AnotherVeltranesListIsNeverWrittenAndTheUserIsToldWhere)
{
    ListFilePlan plan = ListFilePlan::locate(program, user, true);
    // The lock is named after the very path the plan would write, and it is held from before the
    // store exists until the test ends, so the store meets it at every step.
    veltrane::InstanceLock other(veltrane::InstanceLock::For(plan.writePath));
    ASSERT_EQ(other.tryLock(), veltrane::InstanceLock::Result::Taken);
    {
        // The store lives in an inner block, so the files are looked at only after it is gone, and
        // anything written while it is destroyed would show too.
        ListFileStore store(plan, list);
        store.readListFile();
        list.append("10.1.2.3", "80");
        const std::string told = store.saveListFile();
        EXPECT_NE(told.find("another Veltrane running keeps its proxy list there"), std::string::npos)
            << told;
        EXPECT_NE(told.find("It was saved to "), std::string::npos) << told;
    }
    EXPECT_FALSE(std::filesystem::exists(plan.writePath));
    EXPECT_EQ(read(plan.fallbackPath), "10.1.2.3:80\r\n");
}

TEST_F(ListFiles, AnEmptyListIsNotSavedBeforeTheFileWasRead)
{
    write(program / "proxy_backup.txt", "10.1.2.3:80\r\n");
    ListFileStore store(ListFilePlan::locate(program, user, true), list);
    EXPECT_EQ(store.saveListFile(), "");
    EXPECT_EQ(read(program / "proxy_backup.txt"), "10.1.2.3:80\r\n");
}

TEST_F(ListFiles, TheLockGuardsTheFileSavedToAndTheBestPlaceWhenNoneCanBeWritten)
{
    write(user / "proxy_backup.txt", "10.1.2.3:80\r\n");
    EXPECT_EQ(ListFilePlan::locate(program, user, false).guardedFile(), user / "proxy_backup.txt");

    // The file read cannot be written: the one saved to is guarded, not the one read.
    std::filesystem::remove(user / "proxy_backup.txt");
    std::filesystem::create_directories(user / "proxy_backup.txt");
    EXPECT_EQ(ListFilePlan::locate(program, user, false).guardedFile(), user / "proxy_backup-2.txt");

    // No place can be written: a second Veltrane here must still meet the first one's lock.
    std::filesystem::create_directories(user / "proxy_backup-2.txt");
    // Folders now block both names, so the plan has no write path. The guarded file falls back to
    // the first name rather than to none, which gives every instance started here the same lock to
    // meet.
    const ListFilePlan blocked = ListFilePlan::locate(program, user, false);
    ASSERT_TRUE(blocked.writePath.empty());
    EXPECT_EQ(blocked.guardedFile(), user / "proxy_backup.txt");
}

} // namespace
