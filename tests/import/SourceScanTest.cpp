// Reading inputs: the encodings, binary files, and the plan against the list.
#include "import/SourceScan.h"
#include "import/ImportPlan.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace veltrane::import {
namespace {

std::vector<std::string> Texts(const ScanResult& result)
{
    std::vector<std::string> texts;
    for (const FoundProxy& entry : result.entries)
        texts.push_back(entry.proxyText());
    return texts;
}

std::string Utf16(const std::u16string& text, bool little)
{
    std::string bytes = little ? "\xFF\xFE" : "\xFE\xFF";
    for (const char16_t unit : text) {
        const char low = static_cast<char>(unit & 0xFF);
        const char high = static_cast<char>(unit >> 8);
        bytes += little ? low : high;
        bytes += little ? high : low;
    }
    return bytes;
}

class Sources : public ::testing::Test
{
protected:
    std::filesystem::path write(const std::string& name, const std::string& bytes)
    {
        const std::filesystem::path path = folder / name;
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }

    void SetUp() override
    {
        folder = std::filesystem::temp_directory_path() /
                 ("import-sources-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                  "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(folder);
    }
    void TearDown() override { std::filesystem::remove_all(folder); }

    std::filesystem::path folder;
};

TEST_F(Sources, Encodings)
{
    struct Input
    {
        const char* name;
        std::string bytes;
        std::string firstNotTaken; // the excerpt of the first line not taken, as UTF-8
    };
    const std::vector<Input> inputs = {
        {"utf8", "Caf\xC3\xA9 10.1.2.3:80\r\nna\xC3\xAFve 10.1.2.9\r\n10.1.2.4 8080",
         "na\xC3\xAFve 10.1.2.9"},
        {"utf8-bom", "\xEF\xBB\xBFip,port\n10.1.2.3,80\nna\xC3\xAFve\n10.1.2.4,8080", "ip,port"},
        {"latin1", "Caf\xE9 10.1.2.3:80\nna\xEFve 10.1.2.9\n10.1.2.4 8080", "na\xC3\xAFve 10.1.2.9"},
        {"utf16le", Utf16(u"Caf\u00e9 10.1.2.3:80\r\nna\u00efve 10.1.2.9\r\n10.1.2.4\t8080", true),
         "na\xC3\xAFve 10.1.2.9"},
        {"utf16be",
         Utf16(u"[{\"ip\": \"10.1.2.3\", \"port\": 80}, \"10.1.2.4:8080\"]\n\u00e9t\u00e9 10.1.2.9", false),
         "\xC3\xA9t\xC3\xA9 10.1.2.9"},
    };
    for (const Input& input : inputs) {
        const SourceScan scan = ScanFile(write(input.name, input.bytes));
        ASSERT_EQ(scan.status, SourceStatus::Scanned) << input.name;
        EXPECT_EQ(Texts(scan.result), (std::vector<std::string>{"10.1.2.3:80", "10.1.2.4:8080"}))
            << input.name;
        ASSERT_FALSE(scan.result.notTaken.empty()) << input.name;
        EXPECT_EQ(scan.result.notTaken[0].text, input.firstNotTaken) << input.name;
        // The same bytes from memory give the same.
        EXPECT_EQ(Texts(ScanText(input.bytes).result), Texts(scan.result)) << input.name;
    }
}

TEST_F(Sources, BinaryFilesAreRefusedWhateverTheyHoldBefore)
{
    std::string binary = "10.1.2.3:80\n";
    binary += std::string(4096, '\0');
    const SourceScan scan = ScanFile(write("binary.bin", binary));
    EXPECT_EQ(scan.status, SourceStatus::Binary);
    EXPECT_TRUE(scan.result.entries.empty());
    EXPECT_EQ(
        SourceProblem(scan, "binary.bin"),
        "\"binary.bin\" is not a text file (it holds NUL bytes); UTF-16 text needs its byte-order mark");

    // A NUL far past the first piece still refuses the whole file.
    std::string late(ScanChunk * 2, 'x');
    late += "10.1.2.3:80";
    late += '\0';
    EXPECT_EQ(ScanFile(write("late.bin", late)).status, SourceStatus::Binary);
    // UTF-16 without its mark looks binary.
    EXPECT_EQ(ScanFile(write("nomark.txt", Utf16(u"10.1.2.3:80", true).substr(2))).status,
              SourceStatus::Binary);
    EXPECT_EQ(ScanText(Utf16(u"10.1.2.3:80", true) + std::string(2, '\0')).status, SourceStatus::Binary);
}

TEST_F(Sources, MissingFoldersAndCancel)
{
    EXPECT_EQ(ScanFile(folder / "none.txt").status, SourceStatus::Missing);
    const SourceScan directory = ScanFile(folder);
    EXPECT_EQ(directory.status, SourceStatus::Unreadable);
    EXPECT_FALSE(directory.error.empty());

    const std::string big(ScanChunk * 3, '\n');
    std::vector<std::uint64_t> seen;
    const SourceScan cancelled =
        ScanFile(write("big.txt", big), [&](std::uint64_t done, std::uint64_t total) {
            seen.push_back(done);
            EXPECT_EQ(total, big.size());
            return seen.size() < 2;
        });
    EXPECT_EQ(cancelled.status, SourceStatus::Cancelled);
    EXPECT_EQ(seen, (std::vector<std::uint64_t>{ScanChunk, 2 * ScanChunk}));
}

// Several files are inputs of one scan: repeats count across them, line numbers start again in
// each, and a table header of one file does not reach into the next.
TEST_F(Sources, SeveralFilesCountRepeatsAcrossThem)
{
    const std::vector<std::filesystem::path> files = {
        write("first.csv", "port,ip\n80,10.1.2.3\n8080,10.1.2.4\n"),
        write("second.txt", "10.1.2.4:8080\n81,10.1.2.5\nnothing\n10.1.2.5:80\n"),
    };
    const SourceScan scan = ScanFiles(files);
    ASSERT_EQ(scan.status, SourceStatus::Scanned);
    EXPECT_EQ(Texts(scan.result), (std::vector<std::string>{"10.1.2.3:80", "10.1.2.4:8080", "10.1.2.5:80"}));
    EXPECT_EQ(scan.result.found, 4u);
    EXPECT_EQ(scan.result.repeated, 1u);
    EXPECT_EQ(scan.result.lines, 7u);
    std::vector<std::string> notTaken;
    for (const NotTakenLine& line : scan.result.notTaken)
        notTaken.push_back(std::to_string(line.source) + ":" + std::to_string(line.lineNumber) + " " +
                           std::string(ReasonText(line.reason)));
    EXPECT_EQ(notTaken, (std::vector<std::string>{"0:1 column header", "1:2 no port"}));

    // The first file that cannot be read stops the scan and is named by its place.
    const SourceScan missing = ScanFiles({files[0], folder / "none.txt", files[1]});
    EXPECT_EQ(missing.status, SourceStatus::Missing);
    EXPECT_EQ(missing.source, 1u);
    EXPECT_TRUE(missing.result.entries.empty());
}

// The list's rule: an address the list holds, written the same, is not added again whatever the
// port; one written otherwise (leading zeros, blanks) is another address to the list.
TEST(ImportPlan, CountsAgainstTheList)
{
    ProxyList list;
    list.append("10.1.2.3", "81");
    list.append("010.001.002.004", "80");
    list.append(" 10.1.2.5", "80");
    list.append("10.1.2.6.7", "80");
    const ScanResult scan =
        ScanText("10.1.2.3:80\n10.1.2.4:80\n10.1.2.5:80\n10.1.2.6:80\n10.1.2.3:82\nuser:pw@10.1.2.7:80\n")
            .result;
    const ImportPlan plan = PlanImport(scan, list);
    EXPECT_EQ(plan.found, 6u);
    EXPECT_EQ(plan.repeated, 1u);
    EXPECT_EQ(plan.inList, 1u);
    EXPECT_EQ(plan.withLogin, 1u);
    std::vector<std::string> added;
    for (const FoundProxy& entry : plan.added)
        added.push_back(entry.proxyText());
    EXPECT_EQ(added, (std::vector<std::string>{"10.1.2.4:80", "10.1.2.5:80", "10.1.2.6:80", "10.1.2.7:80"}));
}

TEST(ImportPlan, PlainAddress)
{
    EXPECT_EQ(PlainAddress("10.1.2.3"), 0x0A010203u);
    EXPECT_EQ(PlainAddress("255.255.255.255"), 0xFFFFFFFFu);
    for (const char* text :
         {"010.1.2.3", "10.1.2", "10.1.2.3.4", "10.1.2.0", "10.1.2.256", " 10.1.2.3", "10.1.2.3 ", ""})
        EXPECT_EQ(PlainAddress(text), 0u) << text;
}

} // namespace
} // namespace veltrane::import
