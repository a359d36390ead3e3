#include "proxy/ProxyListFile.h"
#include "proxy/SetAsideFile.h"

#include "ProxyListRows.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <iostream>
#include <iterator>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <csignal>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;
using modFunctions::AppendProxyFile;
using modFunctions::AppendProxyLines;
using modFunctions::FormatProxyFile;
using modFunctions::ReadStatus;
using modFunctions::WriteProxyFileAtomically;
using veltrane::ProxyList;

ProxyList NumberedList(int count)
{
    ProxyList list;
    for (int i = 0; i < count; ++i)
        list.append("10." + std::to_string(i / 62500 + 1) + "." + std::to_string(i / 250 % 250 + 1) + "." +
                        std::to_string(i % 250 + 1),
                    std::to_string(i % 65535 + 1));
    return list;
}

std::string ReadAll(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteRaw(const fs::path& path, const std::string& content)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << content;
}

std::vector<std::string> FolderEntries(const fs::path& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Runs `body` in a child process, for limits that must not reach the test itself. Succeeds when the
// child returned true; an exception or a crash in the child fails.
::testing::AssertionResult InChild(const std::function<bool()>& body)
{
    const pid_t child = ::fork();
    if (child < 0)
        return ::testing::AssertionFailure() << "fork failed";
    if (child == 0) {
        bool fine = false;
        try {
            fine = body();
        } catch (...) {
            ::_exit(3);
        }
        ::_exit(fine ? 0 : 1);
    }
    int status = 0;
    if (::waitpid(child, &status, 0) != child)
        return ::testing::AssertionFailure() << "waitpid failed";
    if (WIFSIGNALED(status))
        return ::testing::AssertionFailure() << "the child died of signal " << WTERMSIG(status);
    if (WEXITSTATUS(status) == 3)
        return ::testing::AssertionFailure() << "the child ended with an exception";
    if (WEXITSTATUS(status) != 0)
        return ::testing::AssertionFailure() << "the child's checks failed";
    return ::testing::AssertionSuccess();
}

// A folder of its own for every test, removed afterwards.
class ProxyListFile : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const char* scratch = std::getenv("VELTRANE_TEST_SCRATCH");
        std::string pattern = (scratch ? fs::path(scratch) : fs::temp_directory_path()) / "listfile.XXXXXX";
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        m_folder = pattern;
    }
    void TearDown() override
    {
        std::error_code ec;
        fs::remove_all(m_folder, ec);
    }
    fs::path file(const std::string& name) const { return m_folder / name; }

    fs::path m_folder;
};

// --- Reading -----------------------------------------------------------------------------------

struct LinesCase
{
    const char* name;
    std::string text;
    Rows expected;
};

TEST(AppendProxyLines, Table)
{
    const LinesCase cases[] = {
        {"valid, other text and empty lines",
         "10.1.2.3:80\r\nnot a proxy\r\n\r\n10.1.2.4:8080\r\n",
         {{"10.1.2.3", "80"}, {"10.1.2.4", "8080"}}},
        {"last line without an end",
         "10.1.2.3:80\r\n10.1.2.4:8080",
         {{"10.1.2.3", "80"}, {"10.1.2.4", "8080"}}},
        {"lone CR ends a line", "10.1.2.3:80\r10.1.2.4:81\r", {{"10.1.2.3", "80"}, {"10.1.2.4", "81"}}},
        {"CR, CR LF, CR", "10.1.2.3:80\r\r\n10.1.2.4:81\r", {{"10.1.2.3", "80"}, {"10.1.2.4", "81"}}},
        {"lone LF does not end a line", "10.1.2.3:80\n10.1.2.4:81\n", {}},
        {"LF inside a dropped third field", "10.1.2.3:80:\n10.1.2.4:81\r\n", {{"10.1.2.3", "80"}}},
        {"LF after CR LF starts the next line", "10.1.2.3:80\r\n\n10.1.2.4:81\r\n", {{"10.1.2.3", "80"}}},
        {"duplicates are kept", "10.1.2.3:80\r\n10.1.2.3:80\r\n", {{"10.1.2.3", "80"}, {"10.1.2.3", "80"}}},
        {"extra fields are dropped",
         "10.1.2.3:80:99\r\n10.1.2.4:81:x:y\r\n",
         {{"10.1.2.3", "80"}, {"10.1.2.4", "81"}}},
        {"fifth part kept", "10.1.2.3.4:80\r\n", {{"10.1.2.3.4", "80"}}},
        {"blanks kept as accepted", " 10.1.2.3\t: 80 \r\n", {{" 10.1.2.3\t", " 80 "}}},
        {"invalid lines skipped",
         "10.0.0.1:80\r\n10.1.2.3:0\r\nhost:80\r\n10.1.2.3\r\n1.1.1.1:1\r\n",
         {{"1.1.1.1", "1"}}},
        {"empty text", "", {}},
        {"only line ends", "\r\n\r\r\n", {}},
    };
    for (const LinesCase& c : cases) {
        ProxyList list;
        EXPECT_EQ(AppendProxyLines(c.text, list), c.expected.size()) << c.name;
        EXPECT_EQ(RowsOf(list), c.expected) << c.name;
    }
}

TEST(AppendProxyLines, AppendsAfterEarlierEntries)
{
    ProxyList list = ListOf({{"10.1.2.3", "81"}, {"9.9.9.9", "9"}});
    EXPECT_EQ(AppendProxyLines("10.1.2.3:80\r\n10.1.2.5:82\r\n", list), 2u);
    EXPECT_EQ(RowsOf(list),
              (Rows{{"10.1.2.3", "81"}, {"9.9.9.9", "9"}, {"10.1.2.3", "80"}, {"10.1.2.5", "82"}}));
}

TEST_F(ProxyListFile, ReadsAFileAfterEarlierEntries)
{
    WriteRaw(file("list.txt"), "10.1.2.3:80\r\nnoise\r\n10.1.2.4:8080:1\r\n");
    ProxyList list = ListOf({{"9.9.9.9", "9"}});
    const auto result = AppendProxyFile(file("list.txt"), list);
    EXPECT_EQ(result.status, ReadStatus::Read);
    EXPECT_EQ(result.appended, 2u);
    EXPECT_TRUE(result.error.empty());
    EXPECT_EQ(RowsOf(list), (Rows{{"9.9.9.9", "9"}, {"10.1.2.3", "80"}, {"10.1.2.4", "8080"}}));
}

TEST_F(ProxyListFile, MissingFileAddsNothing)
{
    ProxyList list = ListOf({{"9.9.9.9", "9"}});
    for (const fs::path& path : {file("absent.txt"), file("absent/below.txt")}) {
        const auto result = AppendProxyFile(path, list);
        EXPECT_EQ(result.status, ReadStatus::Missing) << path;
        EXPECT_EQ(result.appended, 0u);
    }
    EXPECT_EQ(RowsOf(list), (Rows{{"9.9.9.9", "9"}}));
}

// Tests run as root, so permissions cannot make a file unreadable. A folder opens but is no file,
// and /proc/self/mem opens as a regular file whose first page cannot be read.
TEST_F(ProxyListFile, UnreadableFileAddsNothingAndSaysWhy)
{
    fs::create_directory(file("folder.txt"));
    std::vector<fs::path> paths = {file("folder.txt")};
    if (fs::exists("/proc/self/mem"))
        paths.emplace_back("/proc/self/mem");
    for (const fs::path& path : paths) {
        ProxyList list = ListOf({{"9.9.9.9", "9"}});
        const auto result = AppendProxyFile(path, list);
        EXPECT_EQ(result.status, ReadStatus::Unreadable) << path;
        EXPECT_EQ(result.appended, 0u) << path;
        EXPECT_FALSE(result.error.empty()) << path;
        EXPECT_EQ(RowsOf(list), (Rows{{"9.9.9.9", "9"}})) << path;
    }
}

// A file bigger than the memory the process may still take: unreadable, and the program goes on.
// The limit is set in a child process so that it does not reach the test itself.
TEST_F(ProxyListFile, FileTooBigForMemoryAddsNothing)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer dies of a memory limit instead of reporting it";
#endif
    {
        std::ofstream out(file("big.txt"), std::ios::binary);
        const std::string block = FormatProxyFile(NumberedList(10000));
        for (int i = 0; i < 200; ++i)
            out << block; // 2,000,000 lines, about 40 MB
    }
    EXPECT_TRUE(InChild([&] {
        ProxyList list = NumberedList(3);
        std::ifstream statm("/proc/self/statm");
        std::size_t pages = 0;
        statm >> pages;
        const rlim_t room = pages * static_cast<rlim_t>(::sysconf(_SC_PAGESIZE)) + (16 << 20);
        const rlimit limit{room, room};
        ::setrlimit(RLIMIT_AS, &limit);
        const auto result = AppendProxyFile(file("big.txt"), list);
        return result.status == ReadStatus::Unreadable && result.appended == 0 && !result.error.empty() &&
               list.size() == 3 && list.address(2) == "10.1.1.3";
    }));
}

// --- Writing -----------------------------------------------------------------------------------

TEST(FormatProxyFile, OneCrLfLinePerEntryInOrder)
{
    const ProxyList list = ListOf({{"10.1.2.4", "8080"}, {" 10.1.2.3 ", "80"}, {"10.1.2.4", "8080"}});
    EXPECT_EQ(FormatProxyFile(list), "10.1.2.4:8080\r\n 10.1.2.3 :80\r\n10.1.2.4:8080\r\n");
    EXPECT_EQ(FormatProxyFile(ProxyList()), "");
}

TEST_F(ProxyListFile, WriteReplacesTheFileAndLeavesNothingElse)
{
    WriteRaw(file("proxy_backup.txt"), "old content that is longer than the new one\r\n");
    const ProxyList list = ListOf({{"10.1.2.4", "8080"}, {"10.1.2.3.4", "80"}});
    const auto result = WriteProxyFileAtomically(file("proxy_backup.txt"), list);
    ASSERT_TRUE(result.ok) << result.error;
    EXPECT_EQ(ReadAll(file("proxy_backup.txt")), "10.1.2.4:8080\r\n10.1.2.3.4:80\r\n");
    EXPECT_EQ(FolderEntries(m_folder), std::vector<std::string>{"proxy_backup.txt"});
}

TEST_F(ProxyListFile, EmptyListWritesAFileOfLengthZero)
{
    WriteRaw(file("proxy_backup.txt"), "10.1.2.3:80\r\n");
    ASSERT_TRUE(WriteProxyFileAtomically(file("proxy_backup.txt"), ProxyList()).ok);
    EXPECT_TRUE(fs::exists(file("proxy_backup.txt")));
    EXPECT_EQ(fs::file_size(file("proxy_backup.txt")), 0u);

    ASSERT_TRUE(WriteProxyFileAtomically(file("new.txt"), ProxyList()).ok);
    EXPECT_EQ(fs::file_size(file("new.txt")), 0u);
}

TEST_F(ProxyListFile, WriteThenReadGivesTheSameList)
{
    const ProxyList original =
        ListOf({{"10.1.2.3", "80"}, {" 1.1.1.1", "1 "}, {"10.1.2.3", "80"}, {"10.1.2.3.4", "65535"}});
    ASSERT_TRUE(WriteProxyFileAtomically(file("proxy_backup.txt"), original).ok);
    ProxyList read;
    EXPECT_EQ(AppendProxyFile(file("proxy_backup.txt"), read).appended, original.size());
    EXPECT_EQ(RowsOf(read), RowsOf(original));
}

TEST_F(ProxyListFile, WriteKeepsTheModeOfTheReplacedFile)
{
    WriteRaw(file("proxy_backup.txt"), "x");
    fs::permissions(file("proxy_backup.txt"),
                    fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    ASSERT_TRUE(WriteProxyFileAtomically(file("proxy_backup.txt"), NumberedList(3)).ok);
    EXPECT_EQ(fs::status(file("proxy_backup.txt")).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}

TEST_F(ProxyListFile, WriteThroughALinkReplacesTheLinkedFile)
{
    fs::create_directory(file("real"));
    WriteRaw(file("real/list.txt"), "old\r\n");
    fs::create_symlink(file("real/list.txt"), file("proxy_backup.txt"));
    ASSERT_TRUE(WriteProxyFileAtomically(file("proxy_backup.txt"), NumberedList(2)).ok);
    EXPECT_TRUE(fs::is_symlink(file("proxy_backup.txt")));
    EXPECT_EQ(ReadAll(file("real/list.txt")), FormatProxyFile(NumberedList(2)));
}

TEST_F(ProxyListFile, WriteThroughADanglingLinkCreatesTheLinkedFile)
{
    fs::create_directory(file("real"));
    fs::create_symlink("real/list.txt", file("proxy_backup.txt"));
    ASSERT_TRUE(WriteProxyFileAtomically(file("proxy_backup.txt"), NumberedList(2)).ok);
    EXPECT_TRUE(fs::is_symlink(file("proxy_backup.txt")));
    EXPECT_EQ(ReadAll(file("real/list.txt")), FormatProxyFile(NumberedList(2)));
}

// Without write permission for its owner a file is read-only, for root too (whom the system lets
// write it): the save fails and the file stays as it was. The tool's test checks the same as an
// unprivileged owner.
TEST_F(ProxyListFile, WriteLeavesAReadOnlyFileAlone)
{
    WriteRaw(file("proxy_backup.txt"), "old\r\n");
    fs::permissions(file("proxy_backup.txt"),
                    fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    const auto result = WriteProxyFileAtomically(file("proxy_backup.txt"), NumberedList(2));
    EXPECT_FALSE(result.ok);
    EXPECT_NE(result.error.find("read-only"), std::string::npos) << result.error;
    EXPECT_EQ(ReadAll(file("proxy_backup.txt")), "old\r\n");
    EXPECT_EQ(FolderEntries(m_folder), std::vector<std::string>{"proxy_backup.txt"});
}

TEST_F(ProxyListFile, FailedWriteSaysWhyAndLeavesNoTrace)
{
    // The folder does not exist: nothing can be created.
    auto result = WriteProxyFileAtomically(file("absent/proxy_backup.txt"), NumberedList(3));
    EXPECT_FALSE(result.ok);
    EXPECT_FALSE(result.error.empty());
    EXPECT_FALSE(fs::exists(file("absent")));

    // The target is a folder: the temporary file is written, but cannot replace it.
    fs::create_directory(file("proxy_backup.txt"));
    WriteRaw(file("proxy_backup.txt/inside"), "keep");
    result = WriteProxyFileAtomically(file("proxy_backup.txt"), NumberedList(3));
    EXPECT_FALSE(result.ok);
    EXPECT_FALSE(result.error.empty());
    EXPECT_EQ(ReadAll(file("proxy_backup.txt/inside")), "keep");
    EXPECT_EQ(FolderEntries(m_folder), std::vector<std::string>{"proxy_backup.txt"});
}

// A disk that fills up during the save, made with a file size limit in a child process so that the
// limit does not reach the test itself. The old file must stay as it was and the half-written
// temporary file must be gone.
TEST_F(ProxyListFile, WriteThatRunsOutOfSpaceKeepsTheOldFile)
{
    const std::string old = FormatProxyFile(NumberedList(10));
    WriteRaw(file("proxy_backup.txt"), old);
    const ProxyList big = NumberedList(100000);

    EXPECT_TRUE(InChild([&] {
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{64 * 1024, 64 * 1024};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        const auto result = WriteProxyFileAtomically(file("proxy_backup.txt"), big);
        return !result.ok && !result.error.empty();
    })) << "the failed save must be reported as a failure";
    EXPECT_EQ(ReadAll(file("proxy_backup.txt")), old);
    EXPECT_EQ(FolderEntries(m_folder), std::vector<std::string>{"proxy_backup.txt"});
}

// Kills a process in the middle of saving a big list over an existing file, at moments spread over
// the length of a save: every time the file must be exactly the old content or exactly the new.
TEST_F(ProxyListFile, ASaveClearsTheTemporaryFilesOfSavesThatDied)
{
    // A process that has ended: its pid names no process any more.
    const pid_t dead = ::fork();
    ASSERT_GE(dead, 0);
    if (dead == 0)
        ::_exit(0);
    ASSERT_EQ(::waitpid(dead, nullptr, 0), dead);

    const std::string ofDead = ".proxy_backup.txt.tmp-" + std::to_string(dead) + "-0";
    const std::string ofLiving = ".proxy_backup.txt.tmp-" + std::to_string(::getpid()) + "-7";
    const std::string ofOtherFile = ".other.txt.tmp-" + std::to_string(dead) + "-0";
    for (const std::string& name : {ofDead, ofLiving, ofOtherFile, std::string(".proxy_backup.txt.tmp-x-0")})
        WriteRaw(file(name), "10.1.2.3:80\r\n");

    ASSERT_TRUE(WriteProxyFileAtomically(file("proxy_backup.txt"), NumberedList(2)).ok);

    EXPECT_THAT(FolderEntries(m_folder),
                ::testing::UnorderedElementsAre("proxy_backup.txt", ofLiving, ofOtherFile,
                                                ".proxy_backup.txt.tmp-x-0"));
}

TEST_F(ProxyListFile, KillDuringTheSaveLeavesAWholeFile)
{
    const ProxyList oldList = NumberedList(5000);
    const ProxyList newList = NumberedList(400000);
    const std::string oldContent = FormatProxyFile(oldList);
    const std::string newContent = FormatProxyFile(newList);

    const auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(WriteProxyFileAtomically(file("probe.txt"), newList).ok);
    const auto saveTime = std::chrono::steady_clock::now() - start;
    fs::remove(file("probe.txt"));

    const int moments = 16;
    int sawOld = 0;
    int sawNew = 0;
    for (int moment = 0; moment < moments; ++moment) {
        WriteRaw(file("proxy_backup.txt"), oldContent);
        int ready[2];
        ASSERT_EQ(::pipe(ready), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(ready[0]);
            const char go = 1;
            (void)!::write(ready[1], &go, 1);
            WriteProxyFileAtomically(file("proxy_backup.txt"), newList);
            ::pause(); // wait for the kill, so a finished save is killed too
            ::_exit(0);
        }
        ::close(ready[1]);
        char go = 0;
        (void)!::read(ready[0], &go, 1);
        ::close(ready[0]);
        std::this_thread::sleep_for(saveTime * moment / (moments - 4));
        ::kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);

        const std::string content = ReadAll(file("proxy_backup.txt"));
        const bool whole = content == oldContent || content == newContent;
        ASSERT_TRUE(whole) << "moment " << moment << ": a file of " << content.size() << " bytes";
        (content == oldContent ? sawOld : sawNew)++;
    }
    // Which moments fall before and after the rename depends on the machine; say what was seen.
    // Temporary files left behind show kills that landed while the new content was being written.
    const auto leftovers = FolderEntries(m_folder).size() - 1;
    std::cout << "kills that left the old file: " << sawOld << ", the new file: " << sawNew
              << "; kills during the write: " << leftovers << "\n";
}

// --- Lines set aside ----------------------------------------------------------------------------

struct SetAsideCase
{
    const char* name;
    std::string text;
    std::vector<std::string> expected;
};

// Every line is either written back as it stood (an entry's text) or set aside; only empty lines,
// which hold nothing, are neither.
TEST(CollectSetAsideLines, Table)
{
    const SetAsideCase cases[] = {
        {"proxies stay in the list", "10.1.2.3:80\r\n10.1.2.4:81", {}},
        {"lines that are not proxies",
         "host:80\r\n10.1.2.3:80\r\ntypo 10.1.2.3:80\r\n",
         {"host:80", "typo 10.1.2.3:80"}},
        {"empty lines hold nothing", "\r\n\r\r\n", {}},
        {"a line of blanks is kept", "   \r\n", {"   "}},
        {"extra fields the list drops",
         "10.1.2.3:80:99\r\n10.1.2.4:81:\r\n",
         {"10.1.2.3:80:99", "10.1.2.4:81:"}},
        {"a lone LF inside a line", "10.1.2.3:80\n10.1.2.4:81\r\n", {"10.1.2.3:80\n10.1.2.4:81"}},
        {"blanks the list keeps", " 10.1.2.3\t: 80 \r\n", {}},
        {"repeated lines, each time", "x\r\nx\r\n", {"x", "x"}},
    };
    for (const SetAsideCase& c : cases) {
        ProxyList list = ListOf({{"9.9.9.9", "9"}});
        std::vector<std::string> aside;
        AppendProxyLines(c.text, list, modFunctions::CollectSetAsideLines(aside, list));
        EXPECT_EQ(aside, c.expected) << c.name;
    }
}

TEST_F(ProxyListFile, SetAsideLinesAreAppendedOnceAndTheFileIsNeverRewritten)
{
    using modFunctions::AppendSetAsideLines;
    const fs::path aside = file("aside.txt");
    WriteRaw(aside, "old line\r\nhost:80\r\n");
    struct stat before = {};
    ASSERT_EQ(::stat(aside.c_str(), &before), 0);

    auto result = AppendSetAsideLines(aside, {"host:80", "new:1", "new:1", "other"});
    ASSERT_TRUE(result.ok) << result.error;
    EXPECT_EQ(result.added, 2u);
    EXPECT_EQ(ReadAll(aside), "old line\r\nhost:80\r\nnew:1\r\nother\r\n");
    struct stat after = {};
    ASSERT_EQ(::stat(aside.c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino) << "appended in place, not replaced";

    result = AppendSetAsideLines(aside, {"other", "host:80"});
    EXPECT_TRUE(result.ok);
    EXPECT_EQ(result.added, 0u);
    EXPECT_EQ(ReadAll(aside), "old line\r\nhost:80\r\nnew:1\r\nother\r\n");

    // A last line without its end is not joined to the first line added.
    WriteRaw(file("open.txt"), "last");
    ASSERT_TRUE(AppendSetAsideLines(file("open.txt"), {"x"}).ok);
    EXPECT_EQ(ReadAll(file("open.txt")), "last\r\nx\r\n");

    ASSERT_TRUE(AppendSetAsideLines(file("new.txt"), {"a b"}).ok);
    EXPECT_EQ(ReadAll(file("new.txt")), "a b\r\n");
    ASSERT_TRUE(AppendSetAsideLines(file("none.txt"), {}).ok);
    EXPECT_FALSE(fs::exists(file("none.txt"))) << "nothing to keep, no file";

    result = AppendSetAsideLines(file("absent/aside.txt"), {"x"});
    EXPECT_FALSE(result.ok);
    EXPECT_NE(result.error.find("absent"), std::string::npos) << result.error;
}

// Runs `call` on its own thread; a call that blocks on the pipe at `fifo` is freed by opening the pipe
// for reading, and fails the test.
template <typename Call> auto WithoutBlockingOn(const fs::path& fifo, Call call)
{
    auto running = std::async(std::launch::async, call);
    if (running.wait_for(std::chrono::seconds(5)) == std::future_status::timeout) {
        ADD_FAILURE() << "blocked on the pipe " << fifo;
        const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
        auto result = running.get();
        ::close(reader);
        return result;
    }
    return running.get();
}

// A pipe where the set-aside file would be must neither hold start-up nor swallow the lines, with or
// without a process reading it.
TEST_F(ProxyListFile, SetAsideRefusesAPipeWithoutWaitingOnIt)
{
    const fs::path fifo = file("aside.txt");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    for (const bool readerOpen : {false, true}) {
        SCOPED_TRACE(readerOpen ? "a reader has it open" : "nobody reads it");
        const int reader = readerOpen ? ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK) : -1;
        const auto result =
            WithoutBlockingOn(fifo, [&] { return modFunctions::AppendSetAsideLines(fifo, {"host:80"}); });
        EXPECT_FALSE(result.ok);
        EXPECT_NE(result.error.find(fifo.string()), std::string::npos) << result.error;
        if (reader >= 0) {
            char buffer[16];
            EXPECT_LE(::read(reader, buffer, sizeof buffer), 0) << "nothing went into the pipe";
            ::close(reader);
        }
    }

    // Nor is a pipe taken for a list file whose lines are to be set aside.
    const auto fromPipe = WithoutBlockingOn(
        fifo, [&] { return modFunctions::SetAsideAllLines(fifo, file("aside-of-pipe.txt")); });
    EXPECT_FALSE(fromPipe.ok);
    EXPECT_FALSE(fs::exists(file("aside-of-pipe.txt")));
}

// A list file about to be replaced without having been read keeps every line that holds anything.
TEST_F(ProxyListFile, SetAsideAllLinesKeepsEveryLineOfAListFile)
{
    using modFunctions::SetAsideAllLines;
    const fs::path aside = file("aside.txt");
    WriteRaw(file("list.txt"), "10.1.2.3:80\r\n\r\nhost:1\rlast");
    auto result = SetAsideAllLines(file("list.txt"), aside);
    ASSERT_TRUE(result.ok) << result.error;
    EXPECT_EQ(result.added, 3u);
    EXPECT_EQ(ReadAll(aside), "10.1.2.3:80\r\nhost:1\r\nlast\r\n");

    result = SetAsideAllLines(file("missing.txt"), aside);
    EXPECT_TRUE(result.ok) << "no file, nothing to keep";
    EXPECT_EQ(result.added, 0u);

    fs::create_directory(file("folder.txt"));
    result = SetAsideAllLines(file("folder.txt"), aside);
    EXPECT_FALSE(result.ok);
    EXPECT_NE(result.error.find("folder.txt"), std::string::npos) << result.error;
    EXPECT_EQ(ReadAll(aside), "10.1.2.3:80\r\nhost:1\r\nlast\r\n");
}

} // namespace
