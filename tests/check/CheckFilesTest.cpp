// What the checker reads and writes: the [Check] settings, the results file, the judge's answers,
// and the judge server's limits.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "check/AsioHeaders.h"
#include "check/CheckResultsFile.h"
#include "check/CheckSettings.h"
#include "check/JudgeAnswer.h"
#include "check/JudgeServer.h"
#include "check/ProxyChecker.h"

using namespace veltrane;
using namespace std::chrono_literals;

namespace {

class Scratch : public ::testing::Test
{
protected:
    void SetUp() override
    {
        folder = std::filesystem::temp_directory_path() /
                 ("veltrane-check-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                  "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
    }
    void TearDown() override { std::filesystem::remove_all(folder); }
    void write(const std::filesystem::path& path, const std::string& text)
    {
        std::ofstream(path, std::ios::binary) << text;
    }
    std::string read(const std::filesystem::path& path)
    {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }
    std::filesystem::path folder;
};

using CheckSettingsFile = Scratch;

TEST_F(CheckSettingsFile, ReadsItsOwnSectionAsQtWritesIt)
{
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
    const CheckOptions defaults;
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
    EXPECT_EQ(MillisecondsText(0.44), "0.4 ms");
    EXPECT_EQ(MillisecondsText(9.5), "9.5 ms");
    EXPECT_EQ(MillisecondsText(10.4), "10 ms");
    EXPECT_EQ(MillisecondsText(123.6), "124 ms");
}

using ResultsFile = Scratch;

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
    const CheckResultsFile file(folder / "state" / "Veltrane" / "check-results.tsv");
    ASSERT_TRUE(file.merge({resultFor("127.1.1.1:80", CheckOutcome::Working),
                            resultFor("127.1.1.2:80", CheckOutcome::Refused)})
                    .ok);
    ASSERT_TRUE(file.merge({resultFor("127.1.1.2:80", CheckOutcome::Working)}).ok);
    const CheckResultsFile::Loaded loaded = file.load();
    EXPECT_EQ(loaded.problem, "");
    ASSERT_EQ(loaded.results.size(), 2u);
    const CheckResult& first = loaded.results.at("127.1.1.1:80");
    EXPECT_EQ(first.outcome, CheckOutcome::Working);
    EXPECT_EQ(first.anonymity, Anonymity::Elite);
    EXPECT_DOUBLE_EQ(*first.ttfbMs, 20.0);
    EXPECT_EQ(first.checkedAt, 1765000000);
    EXPECT_EQ(first.detail, "a reason with breaks");
    EXPECT_EQ(loaded.results.at("127.1.1.2:80").outcome, CheckOutcome::Working) << "the later check wins";
}

TEST_F(ResultsFile, ADamagedFileIsSetAsideAndRebuilt)
{
    const std::filesystem::path path = folder / "check-results.tsv";
    for (const std::string& damage :
         {std::string("not ours\n"), std::string("# Veltrane check results 1\nx\ty\n"),
          std::string("\0\0\0", 3)}) {
        write(path, damage);
        const CheckResultsFile file(path);
        const CheckResultsFile::Loaded loaded = file.load();
        EXPECT_NE(loaded.problem, "");
        EXPECT_TRUE(loaded.results.empty());
        EXPECT_EQ(read(folder / "check-results.tsv.damaged"), damage)
            << "the damaged file was not kept aside";
        ASSERT_TRUE(file.merge({resultFor("127.1.1.1:80", CheckOutcome::Working)}).ok);
        EXPECT_EQ(file.load().results.size(), 1u);
        std::filesystem::remove(path);
    }
}

TEST(JudgeAnswerText, ReadsBackWhatTheJudgeWrites)
{
    JudgeAnswer seen;
    seen.client = "203.0.113.9";
    seen.headers = {{"Host", "judge:80"}, {"X-Odd", "quote \" backslash \\ tab \t"}};
    const std::optional<JudgeAnswer> back = JudgeAnswer::parse(seen.json("GET", "/"));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->client, seen.client);
    EXPECT_EQ(back->headers, seen.headers);
    for (const char* bad : {"", "{}", "<html>", "{\"client\":\"1.2.3.4\"}", "{\"headers\":[]}",
                            "{\"client\":\"1.2.3.4\",\"headers\":[[\"a\"]]}"}) {
        EXPECT_FALSE(JudgeAnswer::parse(bad)) << bad;
    }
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
    std::this_thread::sleep_for(pauseBefore);
    net::error_code ec;
    net::asio::write(socket, net::asio::buffer(text), ec);
    std::string answer;
    char buffer[4096];
    for (;;) {
        const std::size_t n = socket.read_some(net::asio::buffer(buffer), ec);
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
    const std::string answer =
        askJudge(judge->port(), "GET /x HTTP/1.1\r\nHost: judge\r\nVia: 1.1 test\r\nCookie: none\r\n\r\n");
    ASSERT_EQ(answer.rfind("HTTP/1.1 200", 0), 0u) << answer;
    const std::optional<JudgeAnswer> seen = JudgeAnswer::parse(answer.substr(answer.find("\r\n\r\n") + 4));
    ASSERT_TRUE(seen) << answer;
    EXPECT_EQ(seen->client, "127.0.0.1");
    const std::vector<std::pair<std::string, std::string>> expected{
        {"Host", "judge"}, {"Via", "1.1 test"}, {"Cookie", "none"}};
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

TEST_F(JudgeLimitsTest, SaysWhyItCannotListen)
{
    JudgeServer second;
    const std::optional<std::string> problem = second.listen("127.0.0.1:" + std::to_string(judge->port()));
    ASSERT_TRUE(problem);
    EXPECT_NE(problem->find("cannot listen on 127.0.0.1:"), std::string::npos) << *problem;
    EXPECT_TRUE(second.listen("127.0.0.1"));
    EXPECT_TRUE(second.listen("judge:80"));
}

} // namespace
