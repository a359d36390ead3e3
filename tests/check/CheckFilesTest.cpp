// What the checker reads and writes: the [Check] settings, the results file, the judge's answers,
// and the judge server's limits.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include "check/AsioHeaders.h"
#include "check/CheckResultsFile.h"
#include "check/CheckSettings.h"
#include "check/JudgeAnswer.h"
#include "check/JudgeServer.h"
#include "check/ProxyChecker.h"
#include "check/TlsHello.h"
#include "check/WorkingPicks.h"
#include "proxy/InstanceLock.h"

using namespace veltrane;
using namespace std::chrono_literals;

namespace {

// Tests of the checker's settings and results files, its text formats and its judge server, run
// against real files and loopback sockets. Scratch gives a test an empty folder of its own and
// moves bytes unchanged, so line ends and NULs can be part of a case. The results tests merge and
// then load, so what they compare is what survived on disk. The judge tests call listen first,
// which settles the port, then run the server on a second thread, and call stop before joining it.
class Scratch : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The test's name goes into the folder name but its suite's does not, so tests on this
        // fixture need names that differ across suites if they are to run at the same time.
        folder = std::filesystem::temp_directory_path() /
                 ("veltrane-check-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                  "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // A run that was cut short has not reached TearDown. Its leftovers would change the counts
        // of entries and the numbering of set-aside files that the tests below expect.
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
    }
    void TearDown() override { std::filesystem::remove_all(folder); }
    void write(const std::filesystem::path& path, const std::string& text)
    {
        // Binary mode keeps \r\n and NUL bytes as given. The stream is a temporary that closes at
        // the end of this statement, so the text is in the file before the caller goes on.
        std::ofstream(path, std::ios::binary) << text;
    }
    std::string read(const std::filesystem::path& path)
    {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream text;
        // A missing or empty file gives an empty string: nothing is inserted and just text's fail
        // bit is set.
        text << in.rdbuf();
        return text.str();
    }
    std::filesystem::path folder;
};

using CheckSettingsFile = Scratch;

TEST_F(CheckSettingsFile, ReadsItsOwnSectionAsQtWritesIt)
{
    // The sections around [Check] are decoys. The CheckUrl before it would win if the first match
    // in the file counted, and the JudgeUrl after it would be read if the section's end were
    // missed. The \r\n ends and the quoted value with escaped quotes must not leave traces in the
    // strings compared below.
    write(folder / "Veltrane.ini", "[General]\r\nCheckUrl=http://wrong.example/\r\n"
                                   "[Check]\r\nCheckUrl=http://judge.example:8080/probe\r\n"
                                   "ExpectedText=\"Hello, \\\"world\\\"\"\r\n; a comment\r\n"
                                   "[WebAddresses]\r\nJudgeUrl=http://wrong.example/\r\n");
    const CheckSettings s = CheckSettings::read(folder / "Veltrane.ini");
    EXPECT_EQ(s.checkUrl, "http://judge.example:8080/probe");
    EXPECT_EQ(s.expectedText, "Hello, \"world\"");
    EXPECT_EQ(s.judgeUrl, "") << "a key of another section was read";
}

TEST_F(CheckSettingsFile, DefaultsWithoutFileOrKeys)
{
    const CheckSettings missing = CheckSettings::read(folder / "none.ini");
    EXPECT_EQ(missing.checkUrl, "http://example.com/");
    EXPECT_EQ(missing.expectedText, "Example Domain");
    // One key is present here, so this shows that a key that is set does not disturb the default
    // of one that is not.
    write(folder / "Veltrane.ini", "[Check]\nJudgeUrl=http://127.0.0.1:8089/\n");
    const CheckSettings some = CheckSettings::read(folder / "Veltrane.ini");
    EXPECT_EQ(some.checkUrl, "http://example.com/");
    EXPECT_EQ(some.judgeUrl, "http://127.0.0.1:8089/");
}

// The numbers a check waits and opens by: what the file holds against what the options get.
TEST_F(CheckSettingsFile, TimeoutAndSocketCapOnlyWhenUsable)
{
    struct Case
    {
        const char* name;
        const char* fileText; // nullptr: no settings file
        std::chrono::milliseconds timeout;
        std::size_t maxSockets;
    };
    // The fallback rows compare with a default-made CheckOptions rather than with fixed numbers,
    // so the table still holds when a default changes.
    const CheckOptions defaults;
    // The rows sit at the edges of what is usable: 600 seconds is taken as 600000 ms, while 600.5
    // falls back to the default. "8 sockets" starts with a number but must not be read as 8. The
    // nan row matters because nan compares false with both ends of a range, so a test for "too
    // small or too large" alone would let it through.
    const Case cases[] = {
        {"no file", nullptr, defaults.timeout, defaults.maxSockets},
        {"no keys", "[Check]\nCheckUrl=http://example.net/\n", defaults.timeout, defaults.maxSockets},
        {"valid", "[Check]\nTimeoutSeconds=2.5\nMaxSockets=32\n", 2500ms, 32},
        {"quoted, blanks around", "[Check]\nTimeoutSeconds = \"3\"\r\nMaxSockets = 7 \r\n", 3000ms, 7},
        {"longest timeout", "[Check]\nTimeoutSeconds=600\nMaxSockets=1\n", 600000ms, 1},
        {"timeout above 600", "[Check]\nTimeoutSeconds=600.5\n", defaults.timeout, defaults.maxSockets},
        {"zero", "[Check]\nTimeoutSeconds=0\nMaxSockets=0\n", defaults.timeout, defaults.maxSockets},
        {"negative", "[Check]\nTimeoutSeconds=-5\nMaxSockets=-5\n", defaults.timeout, defaults.maxSockets},
        {"garbage", "[Check]\nTimeoutSeconds=ten\nMaxSockets=8 sockets\n", defaults.timeout,
         defaults.maxSockets},
        {"not a number", "[Check]\nTimeoutSeconds=nan\nMaxSockets=\n", defaults.timeout, defaults.maxSockets},
        {"another section", "[Options]\nTimeoutSeconds=3\nMaxSockets=9\n", defaults.timeout,
         defaults.maxSockets},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The file of the case before must go, or a row with no file would read that one wherever
        // it stands in the table.
        std::filesystem::remove(folder / "Veltrane.ini");
        if (c.fileText) {
            write(folder / "Veltrane.ini", c.fileText);
        }
        const CheckOptions options = CheckSettings::read(folder / "Veltrane.ini").options();
        EXPECT_EQ(options.timeout, c.timeout);
        EXPECT_EQ(options.maxSockets, c.maxSockets);
    }
}

TEST_F(CheckSettingsFile, OptionsCarryTheTextsAndBlankOnesKeepTheDefaults)
{
    // CheckUrl is present but blank, which counts as not set: the default address comes back
    // instead of an empty one.
    write(folder / "Veltrane.ini",
          "[Check]\nCheckUrl=\nExpectedText=Hello\nJudgeUrl=http://127.0.0.1:8089/\n");
    const CheckOptions options = CheckSettings::read(folder / "Veltrane.ini").options();
    EXPECT_EQ(options.checkUrl, "http://example.com/");
    EXPECT_EQ(options.expectedText, "Hello");
    EXPECT_EQ(options.judgeUrl, "http://127.0.0.1:8089/");
}

TEST(CheckTimesText, OneDecimalForFilesAndScriptsMillisecondsForPeople)
{
    EXPECT_EQ(OneDecimal(20), "20.0");
    EXPECT_EQ(OneDecimal(0.04), "0.0");
    EXPECT_EQ(OneDecimal(1234.56), "1234.6");
    // Small times keep one decimal and larger ones are rounded to whole milliseconds: 9.5 stays
    // "9.5 ms", while 10.4 becomes "10 ms" and 123.6 becomes "124 ms".
    EXPECT_EQ(MillisecondsText(0.44), "0.4 ms");
    EXPECT_EQ(MillisecondsText(9.5), "9.5 ms");
    EXPECT_EQ(MillisecondsText(10.4), "10 ms");
    EXPECT_EQ(MillisecondsText(123.6), "124 ms");
}

using ResultsFile = Scratch;

// Builds a result with fixed values. A Working one has ttfbMs and an anonymity, another outcome
// has neither, so both shapes go through the file. checkedAt is fixed so that the fading test can
// count days from it. detail holds a tab and a line break, the characters that part fields and
// entries in the file, so each merge also tries whether a detail can break its line.
CheckResult resultFor(const std::string& entry, CheckOutcome outcome)
{
    CheckResult r;
    r.entry = entry;
    r.outcome = outcome;
    r.connectMs = 1.5;
    r.ttfbMs = outcome == CheckOutcome::Working ? std::optional(20.0) : std::nullopt;
    r.anonymity = outcome == CheckOutcome::Working ? Anonymity::Elite : Anonymity::Unknown;
    r.checkedAt = 1765000000;
    r.detail = "a\treason\nwith breaks";
    return r;
}

TEST_F(ResultsFile, KeepsTheLastCheckOfEveryEntry)
{
    // Neither state nor Veltrane exists in the folder yet, so the first merge has to create the
    // path.
    const CheckResultsFile file(folder / "state" / "Veltrane" / "check-results.tsv");
    ASSERT_TRUE(file.merge({resultFor("127.1.1.1:80", CheckOutcome::Working),
                            resultFor("127.1.1.2:80", CheckOutcome::Refused)})
                    .ok);
    // This merge names one entry. The other must stay as the first merge left it, and the named
    // one must change from Refused to Working instead of appearing twice.
    ASSERT_TRUE(file.merge({resultFor("127.1.1.2:80", CheckOutcome::Working)}).ok);
    const CheckResultsFile::Loaded loaded = file.load();
    EXPECT_EQ(loaded.problem, "");
    ASSERT_EQ(loaded.results.size(), 2u);
    const CheckResult& first = loaded.results.at("127.1.1.1:80");
    EXPECT_EQ(first.outcome, CheckOutcome::Working);
    EXPECT_EQ(first.anonymity, Anonymity::Elite);
    EXPECT_DOUBLE_EQ(*first.ttfbMs, 20.0);
    EXPECT_EQ(first.checkedAt, 1765000000);
    // The tab and the line break written by resultFor come back as blanks.
    EXPECT_EQ(first.detail, "a reason with breaks");
    EXPECT_EQ(loaded.results.at("127.1.1.2:80").outcome, CheckOutcome::Working) << "the later check wins";
}

// Every damage keeps its own copy, and the problem names where it went.
TEST_F(ResultsFile, EveryDamagedFileIsKeptAsideUnderANameOfItsOwn)
{
    const std::filesystem::path path = folder / "check-results.tsv";
    // Three kinds of damage: a foreign first line, the right first line followed by a line with
    // too few fields, and NUL bytes. The last needs its length given, since a plain literal would
    // end at the first NUL.
    const std::vector<std::string> damages{std::string("not ours\n"),
                                           std::string("# Veltrane check results 1\nx\ty\n"),
                                           std::string("\0\0\0", 3)};
    const std::vector<std::string> asides{"check-results.tsv.damaged", "check-results.tsv.damaged.2",
                                          "check-results.tsv.damaged.3"};
    const CheckResultsFile file(path);
    for (std::size_t i = 0; i < damages.size(); ++i) {
        // Overwrites the good file that the round before left, so each round starts from damage
        // again.
        write(path, damages[i]);
        // In the second round load is not called, because it would set the file aside itself and
        // leave the merge nothing to find.
        const CheckResultsFile::Loaded loaded = i == 1 ? CheckResultsFile::Loaded() : file.load();
        if (i == 1) {
            // Found by a writer: the merge says so too.
            const CheckResultsFile::Merged merged =
                file.merge({resultFor("127.1.1.1:80", CheckOutcome::Working)});
            ASSERT_TRUE(merged.ok);
            EXPECT_NE(merged.setAside.find(asides[i]), std::string::npos) << merged.setAside;
        } else {
            EXPECT_NE(loaded.problem.find("set aside as"), std::string::npos) << loaded.problem;
            EXPECT_NE(loaded.problem.find(asides[i]), std::string::npos) << loaded.problem;
            EXPECT_TRUE(loaded.results.empty());
            ASSERT_TRUE(file.merge({resultFor("127.1.1.1:80", CheckOutcome::Working)}).ok);
        }
        // The damaged text is out of the way by now, so the file holds just the one entry merged
        // in this round.
        EXPECT_EQ(file.load().results.size(), 1u);
    }
    // The copies are compared after all rounds, so one that a later round had overwritten would
    // show here.
    for (std::size_t i = 0; i < damages.size(); ++i) {
        EXPECT_EQ(read(folder / asides[i]), damages[i]) << asides[i] << " was not kept";
    }
}

TEST_F(ResultsFile, AnEmptyFileIsNoDamage)
{
    const std::filesystem::path path = folder / "check-results.tsv";
    write(path, "");
    // An empty file reads as one without results: no problem is reported and no copy is set aside.
    const CheckResultsFile::Loaded loaded = CheckResultsFile(path).load();
    EXPECT_EQ(loaded.problem, "");
    EXPECT_FALSE(std::filesystem::exists(folder / "check-results.tsv.damaged"));
}

// Two checks that end at once, each merging its own entries over and over: none is lost.
TEST_F(ResultsFile, TwoWritersAtOnceKeepEachOthersResults)
{
    const std::filesystem::path path = folder / "check-results.tsv";
    const auto writer = [&path](int which) {
        const CheckResultsFile file(path);
        for (int i = 0; i < 40; ++i) {
            const std::string entry = "127.1." + std::to_string(which) + "." + std::to_string(i + 1) + ":80";
            EXPECT_TRUE(file.merge({resultFor(entry, CheckOutcome::Working)}).ok);
        }
    };
    std::thread first(writer, 1);
    std::thread second(writer, 2);
    first.join();
    second.join();
    EXPECT_EQ(CheckResultsFile(path).load().results.size(), 80u);
}

// A writer waits for the lock, then merges over what the holder left on disk.
TEST_F(ResultsFile, AMergeRereadsTheFileUnderTheLock)
{
    const std::filesystem::path path = folder / "check-results.tsv";
    const CheckResultsFile file(path);
    ASSERT_TRUE(file.merge({resultFor("127.1.1.1:80", CheckOutcome::Working)}).ok);
    // The test takes the very lock that merge takes, by way of lockPath, and so plays the part of
    // another writer.
    InstanceLock held(file.lockPath());
    ASSERT_EQ(held.tryLock(), InstanceLock::Result::Taken);
    std::atomic<bool> merged{false};
    std::thread waiting([&] {
        EXPECT_TRUE(file.merge({resultFor("127.1.1.3:80", CheckOutcome::Working)}).ok);
        merged = true;
    });
    // Time for the thread to reach the lock. A slow start cannot make the next check fail; it can
    // only make it prove less.
    std::this_thread::sleep_for(300ms);
    EXPECT_FALSE(merged.load()) << "merged while another held the lock";
    // What the holder writes while it holds the lock.
    write(path, read(path) + "127.1.1.2:80\tworking\t0\t1.0\t2.0\telite\t1765000000\t\n");
    // The unlock must come before the join, since the thread being joined is waiting for this
    // lock.
    held.unlock();
    waiting.join();
    const auto results = file.load().results;
    // One entry from before the lock, one written by the holder and one from the waiting merge. A
    // merge that had read the file before waiting would drop the holder's.
    EXPECT_EQ(results.size(), 3u);
    EXPECT_EQ(results.count("127.1.1.2:80"), 1u) << "the holder's result was lost";
}

TEST_F(ResultsFile, ResultsOfEntriesInNoListFadeAfterThirtyDays)
{
    const CheckResultsFile file(folder / "check-results.tsv");
    // Forty days after the checkedAt that resultFor sets, so the two old results are past the
    // thirty days and the recent one, at 29 days, is not.
    const std::int64_t now = 1765000000 + 40 * 86400;
    CheckResult listedOld = resultFor("127.1.1.1:80", CheckOutcome::Working);
    CheckResult unlistedOld = resultFor("127.1.1.2:80", CheckOutcome::Working);
    CheckResult unlistedRecent = resultFor("127.1.1.3:80", CheckOutcome::Working);
    unlistedRecent.checkedAt = now - 29 * 86400;
    // No list is passed here, so age plays no part and the 40-day-old entries stay.
    ASSERT_TRUE(file.merge({listedOld, unlistedOld, unlistedRecent}).ok) << "without a list nothing fades";
    EXPECT_EQ(file.load().results.size(), 3u);
    // Nothing new is merged, yet the fading still runs. The function tells whether an entry is in
    // a list; the one it accepts stays although it is as old as the one that goes.
    ASSERT_TRUE(file.merge(
                        {}, [](const std::string& e) { return e == "127.1.1.1:80"; }, now)
                    .ok);
    const auto results = file.load().results;
    EXPECT_EQ(results.count("127.1.1.1:80"), 1u);
    EXPECT_EQ(results.count("127.1.1.2:80"), 0u);
    EXPECT_EQ(results.count("127.1.1.3:80"), 1u);
}

#ifndef _WIN32
// The file tells which proxies the user uses: others may not read it, even with a lax umask, and
// one left readable by an older run is closed to them.
TEST_F(ResultsFile, IsTheUsersAlone)
{
    const std::filesystem::path path = folder / "check-results.tsv";
    // With this umask a file made in the ordinary way would be 0644, so the 0600 expected below
    // has to come from merge itself.
    const mode_t before = ::umask(022);
    ASSERT_TRUE(CheckResultsFile(path).merge({resultFor("127.1.1.1:80", CheckOutcome::Working)}).ok);
    struct stat info = {};
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    ::chmod(path.c_str(), 0644);
    ASSERT_TRUE(CheckResultsFile(path).merge({resultFor("127.1.1.2:80", CheckOutcome::Working)}).ok);
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    ::umask(before);
}
#endif

TEST(CheckKeys, EverySpellingOfAProxyIsOneEntry)
{
    // Leading zeros are dropped and the digits read as decimal, so 010 is 10 and not octal 8. Text
    // that is no proxy loses the blanks around it and is otherwise its own key.
    EXPECT_EQ(CheckKey("127.1.1.1:09"), "127.1.1.1:9");
    EXPECT_EQ(CheckKey("127.001.001.010:80"), "127.1.1.10:80");
    EXPECT_EQ(CheckKey(" 127.1.1.1:80 "), "127.1.1.1:80");
    EXPECT_EQ(CheckKey(" not a proxy "), "not a proxy");
    // Spellings near the plain one, each keyed as the parsed proxy says.
    const struct
    {
        const char* entry;
        const char* key;
    } cases[] = {
        {"1.2.3.4:5", "1.2.3.4:5"},
        {"255.255.255.255:65535", "255.255.255.255:65535"},
        {"10.1.2.3:080", "10.1.2.3:80"},
        {"10.01.2.3:80", "10.1.2.3:80"},
        {"10.1.2.3:80:99", "10.1.2.3:80"},
        {"10.1.2.3.4:80", "10.1.2.3.4:80"},
        {"10.1.2.3:80 ", "10.1.2.3:80"},
        {"10.1.2.3:65536", "10.1.2.3:65536"},
        {"10.1.2.256:80", "10.1.2.256:80"},
        {"10.1.2.0:80", "10.1.2.0:80"},
        {"10.1.2.3:0", "10.1.2.3:0"},
        {"10.1.2.3:", "10.1.2.3:"},
        {"10.1.2.3", "10.1.2.3"},
        {"1000.1.2.3:80", "1000.1.2.3:80"},
        {"10.1.2.3:123456", "10.1.2.3:123456"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CheckKey(c.entry), c.key) << c.entry;
    const std::vector<std::string> expected{"127.1.1.1:9", "127.1.1.2:9", "not a proxy"};
    EXPECT_EQ(UniqueEntries({"127.1.1.1:09", "127.1.1.2:9", "127.001.1.1:9", " 127.1.1.1:9", "not a proxy",
                             "not a proxy "}),
              expected);
}

TEST(TlsHelloBytes, AClientHelloRecordNamingTheHost)
{
    // A fixed seed makes each run see the same bytes. The second hello at the end comes from the
    // same generator, which has moved on by then, so it must differ.
    std::mt19937_64 random(7);
    const std::string hello = TlsHello::clientHello("example.com", random);
    ASSERT_GT(hello.size(), 9u);
    // Without the cast a byte of 0x80 or more would turn negative where char is signed and spoil
    // the lengths put together below.
    const auto byte = [&hello](std::size_t at) {
        return static_cast<unsigned char>(hello[at]);
    };
    EXPECT_EQ(byte(0), 0x16);
    EXPECT_EQ(byte(1), 0x03);
    // Bytes 3 and 4 hold the length, high byte first, and do not count the five bytes of the
    // record's own header. The inner length at bytes 6 to 8 leaves out four more, hence size minus
    // 9.
    EXPECT_EQ((std::size_t(byte(3)) << 8 | byte(4)), hello.size() - 5) << "the record's length";
    EXPECT_EQ(byte(5), 0x01) << "a ClientHello";
    EXPECT_EQ((std::size_t(byte(6)) << 16 | std::size_t(byte(7)) << 8 | byte(8)), hello.size() - 9);
    EXPECT_NE(hello.find("example.com"), std::string::npos) << "no server name";
    EXPECT_NE(TlsHello::clientHello("example.com", random), hello) << "the same bytes twice";
}

TEST(TlsHelloBytes, TellsATlsAnswerFromAnythingElse)
{
    // The lengths are given because several of these strings hold a \x00, where a plain literal
    // would end. Too few bytes leave the question open, but a wrong start is turned down at once:
    // five bytes are enough for the alert record whose length says 9 instead of 2.
    const std::vector<std::pair<std::string, TlsHello::Answer>> cases{
        {"", TlsHello::Answer::NeedMore},
        {std::string("\x16\x03", 2), TlsHello::Answer::NeedMore},
        {std::string("\x16\x03\x03\x00\x2a\x02", 6), TlsHello::Answer::ServerHello},
        {std::string("\x15\x03\x01\x00\x02\x02\x28", 7), TlsHello::Answer::Alert},
        {std::string("\x16\x03\x03\x00\x2a\x0b", 6), TlsHello::Answer::NotTls},
        {std::string("\x15\x03\x03\x00\x09", 5), TlsHello::Answer::NotTls},
        {std::string("\x16\x03\x03\x00\x00\x02", 6), TlsHello::Answer::NotTls},
        {std::string("\x16\x02\x00\x00\x2a\x02", 6), TlsHello::Answer::NotTls},
        {"HTTP/1.1 400 Bad Request\r\n", TlsHello::Answer::NotTls},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        EXPECT_EQ(static_cast<int>(TlsHello::classify(cases[i].first)), static_cast<int>(cases[i].second))
            << "case " << i;
    }
}

TEST(JudgeAnswerText, ReadsBackWhatTheJudgeWrites)
{
    JudgeAnswer seen;
    seen.client = "203.0.113.9";
    // The quote, backslash and tab have to be escaped on the way out and restored on the way in.
    // The target is not set on seen: it is handed to json, so it is compared with "/" below.
    seen.headers = {{"Host", "judge:80"}, {"X-Odd", "quote \" backslash \\ tab \t"}};
    const std::optional<JudgeAnswer> back = JudgeAnswer::parse(seen.json("GET", "/"));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->client, seen.client);
    EXPECT_EQ(back->headers, seen.headers);
    EXPECT_EQ(back->target, "/");
    // Each of these lacks something an answer needs: a client without headers, headers without a
    // client, or a header that has a name and no value.
    for (const char* bad : {"", "{}", "<html>", "{\"client\":\"1.2.3.4\"}", "{\"headers\":[]}",
                            "{\"client\":\"1.2.3.4\",\"headers\":[[\"a\"]]}"}) {
        EXPECT_FALSE(JudgeAnswer::parse(bad)) << bad;
    }
}

TEST(JudgeAnswerText, CountsOnlyWhenItEchoesTheMarker)
{
    JudgeAnswer a;
    a.client = "203.0.113.9";
    a.target = "/?check=00ff";
    EXPECT_TRUE(a.echoes("00ff"));
    EXPECT_FALSE(a.echoes("00fe"));
    // An empty marker must not count, since every text contains the empty string.
    EXPECT_FALSE(a.echoes(""));
    a.target = "/";
    EXPECT_FALSE(a.echoes("00ff"));
    // The header's name matches in any case, and the blanks around its value are ignored. The same
    // value under another name is no echo, as the last check shows.
    a.headers = {{"x-check-marker", " 00ff "}};
    EXPECT_TRUE(a.echoes("00ff")) << "the header alone is an echo too";
    a.headers = {{"X-Other", "00ff"}};
    EXPECT_FALSE(a.echoes("00ff"));
}

TEST(JudgeAnswerText, AnonymityFromWhatTheJudgeSaw)
{
    struct Case
    {
        std::string client;
        std::vector<std::pair<std::string, std::string>> headers;
        Anonymity expected;
    };
    const std::string own = "198.51.100.7";
    const std::vector<Case> cases{
        {own, {}, Anonymity::Transparent},
        {"10.1.1.1", {{"X-Forwarded-For", "198.51.100.7, 10.1.1.1"}}, Anonymity::Transparent},
        {"10.1.1.1", {{"X-Something", "for=198.51.100.7"}}, Anonymity::Transparent},
        {"10.1.1.1", {{"X-Forwarded-For", "198.51.100.77"}}, Anonymity::Anonymous},
        {"10.1.1.1", {{"via", "1.1 squid"}}, Anonymity::Anonymous},
        {"10.1.1.1", {{"Forwarded", "for=unknown"}}, Anonymity::Anonymous},
        {"10.1.1.1", {{"X-Real-IP", "10.9.9.9"}}, Anonymity::Anonymous},
        {"10.1.1.1", {{"Host", "198.51.100.7:8089"}, {"User-Agent", "Mozilla/5.0"}}, Anonymity::Elite},
    };
    for (const Case& c : cases) {
        JudgeAnswer a;
        a.client = c.client;
        a.headers = c.headers;
        EXPECT_EQ(AnonymityName(a.anonymityFor(own)), AnonymityName(c.expected))
            << c.client << " " << (c.headers.empty() ? "" : c.headers[0].first + ": " + c.headers[0].second);
    }
}

// A plain client of the judge: sends the text, returns all it got until the judge closed.
std::string askJudge(unsigned short port, const std::string& text,
                     std::chrono::milliseconds pauseBefore = 0ms)
{
    net::asio::io_context io;
    net::tcp::socket socket(io);
    socket.connect({net::asio::ip::make_address("127.0.0.1"), port});
    // The connection is already open, so the judge's time limit runs while nothing has been sent.
    std::this_thread::sleep_for(pauseBefore);
    // With ec, a judge that has closed already does not make the write throw. The first read sets
    // ec anew.
    net::error_code ec;
    net::asio::write(socket, net::asio::buffer(text), ec);
    std::string answer;
    char buffer[4096];
    for (;;) {
        const std::size_t n = socket.read_some(net::asio::buffer(buffer), ec);
        // Appending before looking at ec keeps bytes that come along with an error; at a plain
        // close n is 0. The loop has no other end, so it relies on the judge closing the
        // connection.
        answer.append(buffer, n);
        if (ec) {
            return answer;
        }
    }
}

class JudgeLimitsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        JudgeLimits limits;
        limits.headLimit = 1024;
        limits.perConnection = 300ms;
        judge = std::make_unique<JudgeServer>(limits);
        // Port 0 lets the system pick a free one, which port() then tells. listen returns a text
        // when it fails and nothing when it works, hence ASSERT_FALSE.
        ASSERT_FALSE(judge->listen("127.0.0.1:0"));
        serving = std::thread([this] { judge->run(); });
    }
    void TearDown() override
    {
        judge->stop();
        serving.join();
    }
    std::unique_ptr<JudgeServer> judge;
    std::thread serving;
};

TEST_F(JudgeLimitsTest, AnswersWithTheClientAndItsHeaders)
{
    const std::string answer = askJudge(
        judge->port(),
        "GET /x HTTP/1.1\r\nHost: judge\r\nVia: 1.1 test\r\nCookie: none\r\nX-Tag: <script>\r\n\r\n");
    // rfind with position 0 looks at the start alone, so this asks whether the answer begins with
    // the status.
    ASSERT_EQ(answer.rfind("HTTP/1.1 200", 0), 0u) << answer;
    const std::size_t bodyAt = answer.find("\r\n\r\n") + 4;
    // A browser pointed at the judge takes its answer for what it says it is, and finds no tag in it.
    EXPECT_NE(answer.substr(0, bodyAt).find("X-Content-Type-Options: nosniff\r\n"), std::string::npos)
        << answer;
    // The X-Tag value sent above holds "<script>", so the judge has to write the < in another
    // form. parse must still give back the original, as the list of headers below shows.
    EXPECT_EQ(answer.find('<', bodyAt), std::string::npos) << answer;
    const std::optional<JudgeAnswer> seen = JudgeAnswer::parse(answer.substr(bodyAt));
    ASSERT_TRUE(seen) << answer;
    EXPECT_EQ(seen->client, "127.0.0.1");
    EXPECT_EQ(seen->target, "/x");
    const std::vector<std::pair<std::string, std::string>> expected{
        {"Host", "judge"}, {"Via", "1.1 test"}, {"Cookie", "none"}, {"X-Tag", "<script>"}};
    EXPECT_EQ(seen->headers, expected);
}

TEST_F(JudgeLimitsTest, RefusesAnOversizedHead)
{
    const std::string answer = askJudge(
        judge->port(), "GET / HTTP/1.1\r\nHost: judge\r\nX-Big: " + std::string(2000, 'a') + "\r\n\r\n");
    EXPECT_EQ(answer.rfind("HTTP/1.1 431", 0), 0u) << answer.substr(0, 80);
}

TEST_F(JudgeLimitsTest, ClosesOnASlowClient)
{
    // The head comes after the time a connection may take: the judge has closed by then.
    const std::string answer = askJudge(judge->port(), "GET / HTTP/1.1\r\nHost: judge\r\n\r\n", 800ms);
    EXPECT_EQ(answer, "");
}

// A request sent from `from` (a loopback address); all that came back until the judge closed.
std::string askJudgeFrom(const std::string& from, unsigned short port)
{
    net::asio::io_context io;
    // The socket is opened here because bind, which chooses the address the judge sees, needs an
    // open one. Port 0 leaves the port to the system.
    net::tcp::socket socket(io, net::tcp::v4());
    socket.bind({net::asio::ip::make_address(from), 0});
    socket.connect({net::asio::ip::make_address("127.0.0.1"), port});
    const std::string request = "GET / HTTP/1.1\r\nHost: judge\r\n\r\n";
    net::error_code ec;
    net::asio::write(socket, net::asio::buffer(request), ec);
    std::string answer;
    char buffer[4096];
    // A failed write skips the reading and gives an empty answer, the same as when the judge
    // closes without a word.
    while (!ec) {
        const std::size_t n = socket.read_some(net::asio::buffer(buffer), ec);
        answer.append(buffer, n);
    }
    return answer;
}

// Slow clients from one address hold only their share: others are still answered.
TEST(JudgeClients, OneAddressCannotTakeEveryConnection)
{
    JudgeLimits limits;
    limits.maxConnections = 8;
    limits.maxPerAddress = 2;
    // Long enough that the two idle connections do not time out during the test, so a share that
    // becomes free again does so because they were closed.
    limits.perConnection = 5s;
    JudgeServer judge(limits);
    ASSERT_FALSE(judge.listen("127.0.0.1:0"));
    std::thread serving([&judge] { judge.run(); });
    net::asio::io_context io;
    std::vector<net::tcp::socket> idle;
    for (int i = 0; i < 2; ++i) {
        idle.emplace_back(io, net::tcp::v4());
        idle.back().bind({net::asio::ip::make_address("127.0.0.1"), 0});
        idle.back().connect({net::asio::ip::make_address("127.0.0.1"), judge.port()});
    }
    std::this_thread::sleep_for(200ms); // both accepted
    EXPECT_EQ(askJudgeFrom("127.0.0.1", judge.port()), "") << "a third from the same address was let in";
    // Two of the eight places are taken, so another address still gets in: the refusal above came
    // from the limit per address and not from the total.
    EXPECT_EQ(askJudgeFrom("127.0.0.2", judge.port()).rfind("HTTP/1.1 200", 0), 0u);
    idle.clear();
    std::this_thread::sleep_for(200ms);
    EXPECT_EQ(askJudgeFrom("127.0.0.1", judge.port()).rfind("HTTP/1.1 200", 0), 0u)
        << "its share came not back";
    judge.stop();
    serving.join();
}

#ifndef _WIN32
// Out of descriptors, the judge pauses between tries instead of spinning, and serves again once
// descriptors are free; its connection cap is lowered to the open-file limit at the start.
TEST(JudgeClients, OutOfDescriptorsItWaitsAndRecovers)
{
    // toParent carries the child's reports, one line each; toChild carries single bytes that let
    // the child go on.
    int toParent[2], toChild[2];
    ASSERT_EQ(::pipe(toParent), 0);
    ASSERT_EQ(::pipe(toChild), 0);
    // The limit on open files holds for a whole process, so a child takes it on and the test
    // runner keeps its own.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The child does not return into the test: it leaves through _exit, which skips the exit
    // handlers and the unwritten output copied from the parent.
    if (child == 0) {
        rlimit limit{};
        ::getrlimit(RLIMIT_NOFILE, &limit);
        // Lowered before the judge is made, so that the judge finds 128 when it works out its cap.
        limit.rlim_cur = 128;
        ::setrlimit(RLIMIT_NOFILE, &limit);
        JudgeLimits wished;
        wished.maxConnections = 1000;
        JudgeServer judge(wished);
        judge.listen("127.0.0.1:0");
        std::thread serving([&judge] { judge.run(); });
        std::vector<int> hog;
        // Opens files until the system refuses. The listener and the pipes are open already, so
        // they go on working while accepting a client needs a descriptor that is not there.
        for (int fd; (fd = ::open("/dev/null", O_RDONLY)) >= 0;) {
            hog.push_back(fd);
        }
        // Sent after the descriptors have run out, so the parent's client cannot be accepted
        // early.
        const std::string ready =
            std::to_string(judge.port()) + " " + std::to_string(judge.limits().maxConnections) + "\n";
        [[maybe_unused]] ssize_t n = ::write(toParent[1], ready.data(), ready.size());
        char go;
        n = ::read(toChild[0], &go, 1); // a client waits in the queue now
        // Processor time of the whole process in milliseconds, its own and the system's on its
        // behalf. The main thread sleeps through the measured second, so what is used then is the
        // judge's.
        const auto cpu = [] {
            rusage usage{};
            ::getrusage(RUSAGE_SELF, &usage);
            return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1000 +
                   (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1000;
        };
        const long before = cpu();
        std::this_thread::sleep_for(1s);
        const std::string used = std::to_string(cpu() - before) + "\n";
        for (const int fd : hog) {
            ::close(fd);
        }
        n = ::write(toParent[1], used.data(), used.size());
        // Keeps the judge running until the parent has its answer; stopping sooner could cut the
        // client off.
        n = ::read(toChild[0], &go, 1); // the client was answered
        judge.stop();
        serving.join();
        ::_exit(0);
    }
    ::close(toParent[1]);
    ::close(toChild[0]);
    // Reads byte by byte, so nothing of the next line is taken from the pipe. The parent has
    // closed its own writing end, so if the child dies the read ends with a short line instead of
    // waiting for good.
    const auto readLine = [&toParent] {
        std::string line;
        char c;
        while (::read(toParent[0], &c, 1) == 1 && c != '\n') {
            line += c;
        }
        return line;
    };
    std::istringstream ready(readLine());
    unsigned short port = 0;
    std::size_t cap = 0;
    ready >> port >> cap;
    ASSERT_NE(port, 0);
    // The child asked for 1000 connections. With 128 open files allowed, 64 are kept back and 64
    // are left as the cap.
    EXPECT_EQ(cap, 128u - 64u) << "the cap was not lowered to the open-file limit";
    std::string answer;
    // The system completes the connection and queues it although the judge cannot accept it yet.
    // The call waits for the answer, so it needs a thread while this one goes on steering the
    // child.
    std::thread asking([&] { answer = askJudgeFrom("127.0.0.1", port); });
    std::this_thread::sleep_for(100ms);
    [[maybe_unused]] ssize_t n = ::write(toChild[1], "g", 1);
    // The leading 0 keeps stol from throwing on an empty line from a child that died, and does not
    // change a number that did come.
    const long usedMs = std::stol("0" + readLine());
    // The answer must be complete before the next byte tells the child to stop its judge.
    asking.join();
    n = ::write(toChild[1], "g", 1);
    int status = 0;
    ::waitpid(child, &status, 0);
    // A judge that tried again without a pause would use about the whole 1000 ms.
    EXPECT_LT(usedMs, 300) << "the judge spun on the processor for a second without descriptors";
    EXPECT_EQ(answer.rfind("HTTP/1.1 200", 0), 0u) << "not served once descriptors were free: " << answer;
}
#endif

TEST_F(JudgeLimitsTest, SaysWhyItCannotListen)
{
    JudgeServer second;
    // The fixture's judge already holds this port, so listening fails and the text returned must
    // name the address.
    const std::optional<std::string> problem = second.listen("127.0.0.1:" + std::to_string(judge->port()));
    ASSERT_TRUE(problem);
    EXPECT_NE(problem->find("cannot listen on 127.0.0.1:"), std::string::npos) << *problem;
    // An address without a port is refused, and so is a host name in place of a numeric address.
    EXPECT_TRUE(second.listen("127.0.0.1"));
    EXPECT_TRUE(second.listen("judge:80"));
}

} // namespace
