// The list as a list view shows it, and the import's preview, without a toolkit.
#include "window/ProxyTable.h"
#include "check/CheckResult.h"
#include "import/SourceScan.h"
#include "window/ImportPreview.h"
#include "window/SharedProxyList.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

using veltrane::Anonymity;
using veltrane::CheckOutcome;
using veltrane::CheckResult;
using veltrane::window::ImportPreview;
using veltrane::window::ProxyTable;
using veltrane::window::SharedProxyList;

// The table's clock returns this fixed moment, so an age in a test is exact and does not depend on
// how long the test runs.
constexpr std::int64_t Now = 1'800'000'000;

// Builds a result that is age seconds old at Now. The detail is made from the entry, so a tip can
// be traced back to the result it came from.
CheckResult Result(const std::string& entry, CheckOutcome outcome, double ttfb = 0, int status = 0,
                   Anonymity anonymity = Anonymity::Unknown, std::int64_t age = 0)
{
    CheckResult r;
    r.entry = entry;
    r.outcome = outcome;
    r.status = status;
    // Zero stands for no measurement: the field stays unset, and the speed column is then expected
    // to be blank, not 0 ms.
    if (ttfb > 0)
        r.ttfbMs = ttfb;
    r.anonymity = anonymity;
    r.checkedAt = Now - age;
    r.detail = "why " + entry;
    return r;
}

// The table owns no results here. It asks for them through the lookup, by the proxy's one
// spelling, and gets null for an entry never checked. The list and the map are declared before the
// table, so they outlive it.
struct TableFixture : ::testing::Test
{
    SharedProxyList list;
    std::map<std::string, CheckResult> results;
    ProxyTable table{list,
                     [this](const std::string& entry) -> const CheckResult* {
                         const auto found = results.find(entry);
                         return found == results.end() ? nullptr : &found->second;
                     },
                     [] {
                         return Now;
                     }};

    void add(const std::string& address, const std::string& port) { list.append(address, port); }
    void record(const CheckResult& r)
    {
        // The result has to be in the map before the table is told, since the table can only reach
        // it through the lookup.
        results.insert_or_assign(r.entry, r);
        table.resultsChanged({r.entry});
    }
    // Reads the rows in the order the view shows them, so after a sort this is the sorted order,
    // not the list's.
    std::vector<std::string> column(int c) const
    {
        std::vector<std::string> texts;
        for (std::size_t row = 0; row < table.rowCount(); ++row)
            texts.push_back(table.text(row, c));
        return texts;
    }
    std::string row(std::size_t r) const
    {
        std::string texts;
        // A bar goes before each column but the first, so seven columns give six bars, and an
        // entry with only address and port ends in five.
        for (int c = 0; c < ProxyTable::ColumnCount; ++c)
            texts += (c ? "|" : "") + table.text(r, c);
        return texts;
    }
};

TEST_F(TableFixture, EachOutcomeShowsItsTextsAndANeverCheckedEntryOnlyItsAddress)
{
    struct Case
    {
        CheckResult result;
        std::string row;
    };
    // The edges: 123.4 ms loses its decimal while 3.44 keeps one, 59 s is still just now, and
    // 86400 s is the first full day. The 407 case has a time and an anonymity, yet shows neither;
    // the refused HTTPS case shows both, with no in the HTTPS column.
    const std::vector<Case> cases = {
        {Result("10.0.0.1:80", CheckOutcome::Working, 123.4, 0, Anonymity::Elite),
         "10.0.0.1|80|Working|123 ms|yes|Elite|just now"},
        {Result("10.0.0.2:80", CheckOutcome::Working, 3.44, 0, Anonymity::Transparent, 59),
         "10.0.0.2|80|Working|3.4 ms|yes|Transparent|just now"},
        {Result("10.0.0.3:80", CheckOutcome::Refused, 0, 0, Anonymity::Unknown, 300),
         "10.0.0.3|80|Refused||||5 min ago"},
        {Result("10.0.0.4:80", CheckOutcome::ProxyError, 50, 407, Anonymity::Elite, 3 * 3600),
         "10.0.0.4|80|Proxy error 407||||3 h ago"},
        {Result("10.0.0.5:80", CheckOutcome::HttpsRefused, 40, 0, Anonymity::Anonymous, 86400),
         "10.0.0.5|80|HTTPS refused|40 ms|no|Anonymous|1 day ago"},
        {Result("10.0.0.6:80", CheckOutcome::ReadTimeout, 0, 0, Anonymity::Unknown, 3 * 86400),
         "10.0.0.6|80|No answer||||3 days ago"},
        {Result("10.0.0.7:80", CheckOutcome::ConnectTimeout), "10.0.0.7|80|No connection||||just now"},
        {Result("10.0.0.8:80", CheckOutcome::WrongAnswer), "10.0.0.8|80|Wrong answer||||just now"},
        // The judge could not say how private it is: told so, not left blank.
        {Result("10.0.0.10:80", CheckOutcome::Working, 12, 0, Anonymity::Unverified),
         "10.0.0.10|80|Working|12 ms|yes|Unverified|just now"},
    };
    // All rows are added before the first result is recorded, so the table can be seen without
    // results in between. Nothing is sorted, so row i belongs to case i.
    for (const Case& c : cases) {
        const std::string address = c.result.entry.substr(0, c.result.entry.find(':'));
        add(address, "80");
    }
    add("10.0.0.9", "80");
    EXPECT_FALSE(table.hasResults());
    for (const Case& c : cases)
        record(c.result);
    EXPECT_TRUE(table.hasResults());
    for (std::size_t i = 0; i < cases.size(); ++i)
        EXPECT_EQ(row(i), cases[i].row) << cases[i].result.entry;
    EXPECT_EQ(row(cases.size()), "10.0.0.9|80|||||");
    EXPECT_EQ(table.tip(2, ProxyTable::StatusColumn), "why 10.0.0.3:80");
    // The working result carries a detail as well, but only a failure is explained in a tip.
    EXPECT_EQ(table.tip(0, ProxyTable::StatusColumn), "");
    EXPECT_EQ(table.tip(cases.size(), ProxyTable::CheckedColumn), "");
    EXPECT_EQ(ProxyTable::HeaderText(ProxyTable::AnonymityColumn), "Anonymity");
}

TEST_F(TableFixture, AnEntryWrittenAnotherWayShowsTheResultOfItsOneSpelling)
{
    // Results come back under the proxy's one spelling, whatever the list's line looks like.
    add("10.001.001.010", "09");
    // Leading zeros are dropped and the parts stay decimal: 010 is 10, not octal 8, and port 09 is
    // 9.
    record(Result("10.1.1.10:9", CheckOutcome::Working, 7));
    EXPECT_TRUE(table.hasResults());
    EXPECT_EQ(table.text(0, ProxyTable::StatusColumn), "Working");
}

// Every row of an entry, in any spelling, takes its result, also in a list that grew in batches and
// after some rows left; rows of other entries stay as they were.
TEST_F(TableFixture, AResultReachesEveryRowOfItsEntryAndNoOther)
{
    std::vector<std::pair<std::string, std::string>> batch;
    for (int i = 1; i <= 3000; ++i)
        batch.emplace_back("10.2." + std::to_string(i / 200 + 1) + "." + std::to_string(i % 200 + 1), "80");
    list.appendEntries(batch);
    add("010.002.001.002", "0080"); // the second entry, written another way
    list.appendEntries(batch);      // every entry twice more
    list.appendEntries(batch);
    std::vector<bool> gone(list.count(), false);
    gone[0] = true; // the first row of the first entry leaves
    list.removeFlagged(gone);

    std::vector<std::size_t> told;
    table.rowsChanged.add([&told](const std::vector<std::size_t>& rows) { told = rows; });
    record(Result("10.2.1.2:80", CheckOutcome::Working, 7));
    std::vector<std::size_t> expected;
    for (std::size_t row = 0; row < table.rowCount(); ++row) {
        const bool same = table.text(row, ProxyTable::AddressColumn) == "10.2.1.2" ||
                          table.text(row, ProxyTable::AddressColumn) == "010.002.001.002";
        EXPECT_EQ(table.text(row, ProxyTable::StatusColumn), same ? "Working" : "") << row;
        if (same)
            expected.push_back(row);
    }
    // The handler keeps the last call's rows only. They must be exactly the matching rows, in
    // ascending order.
    EXPECT_EQ(told, expected);
    EXPECT_EQ(expected.size(), 3u);
}

TEST(ProxyTableSort, ASecondClickOnTheSortedColumnTurnsTheOrderRound)
{
    // The arguments are the column sorted now, whether it is descending, and the column clicked;
    // -1 means no column is sorted yet. Another column starts ascending even if the old one was
    // descending.
    EXPECT_FALSE(ProxyTable::SortsDescending(-1, false, ProxyTable::SpeedColumn));
    EXPECT_TRUE(ProxyTable::SortsDescending(ProxyTable::SpeedColumn, false, ProxyTable::SpeedColumn));
    EXPECT_FALSE(ProxyTable::SortsDescending(ProxyTable::SpeedColumn, true, ProxyTable::SpeedColumn));
    EXPECT_FALSE(ProxyTable::SortsDescending(ProxyTable::SpeedColumn, true, ProxyTable::StatusColumn));
}

TEST_F(TableFixture, AClickSortsTheViewASecondTurnsItRoundNeverCheckedLastAndTheListKeepsItsOrder)
{
    add("10.0.0.1", "80");
    add("9.0.0.1", "8080");
    add("10.0.0.3", "3128");
    add("10.0.0.4", "81");
    record(Result("10.0.0.1:80", CheckOutcome::Working, 300));
    record(Result("10.0.0.3:3128", CheckOutcome::Working, 20));
    record(Result("10.0.0.4:81", CheckOutcome::Refused));

    table.headerClicked(ProxyTable::SpeedColumn);
    EXPECT_EQ(column(ProxyTable::AddressColumn),
              (std::vector<std::string>{"10.0.0.3", "10.0.0.1", "10.0.0.4", "9.0.0.1"}));
    table.headerClicked(ProxyTable::SpeedColumn);
    EXPECT_TRUE(table.descending());
    EXPECT_EQ(column(ProxyTable::AddressColumn),
              (std::vector<std::string>{"10.0.0.4", "10.0.0.1", "10.0.0.3", "9.0.0.1"}));
    table.headerClicked(ProxyTable::AddressColumn);
    EXPECT_FALSE(table.descending());
    EXPECT_EQ(column(ProxyTable::AddressColumn),
              (std::vector<std::string>{"9.0.0.1", "10.0.0.1", "10.0.0.3", "10.0.0.4"}));
    EXPECT_EQ(list.proxyText(0), "10.0.0.1:80");
    EXPECT_EQ(table.sourceRow(0), 1u);
    EXPECT_EQ(table.viewRow(1), 0u);

    // An entry added after a sort comes at the end of the view; a new result changes its row only.
    add("1.1.1.1", "80");
    EXPECT_EQ(table.text(4, ProxyTable::AddressColumn), "1.1.1.1");
    std::vector<std::size_t> told;
    table.rowsChanged.add([&told](const std::vector<std::size_t>& rows) { told = rows; });
    record(Result("9.0.0.1:8080", CheckOutcome::Working, 5));
    // The rows told are view rows: the entry is row 1 of the list but row 0 of the view. It also
    // keeps its place, since a new result does not sort again.
    EXPECT_EQ(told, (std::vector<std::size_t>{0}));
    EXPECT_EQ(table.text(0, ProxyTable::StatusColumn), "Working");
}

TEST(ImportPreview, CountsReasonsEntriesAndTheLogLineOfAScan)
{
    SharedProxyList list;
    list.append("10.1.1.9", "80");
    const auto scan = veltrane::import::ScanText(
        "Proxies of the day\n10.1.1.1:3128\n10.1.1.9:8080\n10.1.1.1:9999\n"
        "http://u:p@10.1.1.2:80\n10.1.1.3\nsocks5://10.1.1.4:1080\n300.1.1.1:80\n");
    const ImportPreview preview(scan, list.list(), "list.txt");
    EXPECT_EQ(preview.sourceLine(), "Read list.txt: 8 lines.");
    EXPECT_EQ(preview.found() + "|" + preview.inList() + "|" + preview.repeated() + "|" + preview.newCount(),
              "4|1|1|2");
    EXPECT_EQ(preview.loginsLine(), "1 came with a login (user name and password); logins are not used.");
    EXPECT_EQ(preview.socksLine(), "1 SOCKS proxy not taken: Veltrane switches HTTP proxies");
    // Prose is no address and goes unmentioned; what looks like one but is not is told with its reason.
    EXPECT_EQ(preview.notTakenHeading(), "Lines not taken: 3");
    // The SOCKS line is told twice, in its own summary above and here with its line number.
    EXPECT_EQ(preview.notTakenLines(),
              (std::vector<std::string>{
                  "Line 6: no port - 10.1.1.3",
                  "Line 7: a SOCKS proxy (Veltrane switches HTTP proxies) - socks5://10.1.1.4:1080",
                  "Line 8: address part out of range (1 to 255) - 300.1.1.1:80"}));
    EXPECT_EQ(preview.addHeading(), "Entries to add: 2");
    EXPECT_EQ(preview.addLines(), (std::vector<std::string>{"10.1.1.1:3128", "10.1.1.2:80"}));
    EXPECT_TRUE(preview.canAdd());
    EXPECT_EQ(preview.logLine(), "=> Proxies imported from list.txt: 2 added..");

    const ImportPreview missing(veltrane::import::ScanFile("no such file.txt"), list.list(),
                                "no such file.txt");
    EXPECT_FALSE(missing.scanned());
    EXPECT_FALSE(missing.canAdd());
    // A source that could not be read has blank counts, not zeros, so it does not look like a file
    // without proxies; the source line names the file.
    EXPECT_EQ(missing.found(), "");
    EXPECT_EQ(missing.socksLine(), "");
    EXPECT_NE(missing.sourceLine().find("no such file.txt"), std::string::npos) << missing.sourceLine();
    EXPECT_EQ(ImportPreview().sourceLine(), ImportPreview::Prompt);
}

TEST(ImportPreview, LongListsShowTheirFirstLinesAndSaySo)
{
    std::string text;
    // Each turn writes one good line and one without a port, 350 of each. The good addresses are
    // all different, so none is lost as a repeat.
    for (int i = 1; i <= 350; ++i)
        text += "10.1." + std::to_string(i / 200 + 1) + "." + std::to_string(i % 200 + 1) + ":80\n10.9.9." +
                std::to_string(i % 200 + 1) + "\n";
    SharedProxyList list;
    const ImportPreview preview(veltrane::import::ScanText(text), list.list(), ImportPreview::ClipboardName);
    EXPECT_EQ(preview.addHeading(), "Entries to add: 350 (the first 300 are listed)");
    EXPECT_EQ(preview.addLines().size(), ImportPreview::ListedEntries);
    // The 300th entry, from i = 300: 300 / 200 + 1 is 2 and 300 % 200 + 1 is 101.
    EXPECT_EQ(preview.addLines().back(), "10.1.2.101:80");
    EXPECT_EQ(preview.notTakenHeading(), "Lines not taken: 350 (the first 200 are shown)");
    EXPECT_EQ(preview.notTakenLines().size(), ImportPreview::ShownLines);
    // The limits cut only what is shown. All 350 entries are still there to be added, and the log
    // line counts them all.
    EXPECT_EQ(preview.entries().size(), 350u);
    EXPECT_EQ(preview.logLine(), "=> Proxies imported from the clipboard: 350 added..");
}

} // namespace
