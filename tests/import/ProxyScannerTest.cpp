// The scanner over inputs of every shape: the exact proxies found and the exact reasons for the rest.
#include "import/ProxyScanner.h"
#include "proxy/IsValidProxy.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

namespace veltrane::import {
namespace {

struct Outcome
{
    std::vector<std::string> entries;
    std::vector<std::string> notTaken; // "line: reason"
    std::uint64_t found = 0;
    std::uint64_t repeated = 0;
    std::uint64_t withLogin = 0;
    std::uint64_t socks = 0;
};

Outcome Describe(const ScanResult& result)
{
    Outcome out;
    for (const FoundProxy& entry : result.entries) {
        out.entries.push_back(entry.proxyText());
        EXPECT_TRUE(modFunctions::IsValidProxy(entry.proxyText())) << entry.proxyText();
    }
    for (const NotTakenLine& line : result.notTaken)
        out.notTaken.push_back(std::to_string(line.lineNumber) + ": " + std::string(ReasonText(line.reason)));
    out.found = result.found;
    out.repeated = result.repeated;
    out.withLogin = result.withLogin;
    out.socks = result.socks;
    return out;
}

// Feeds the text in pieces of `piece` bytes (0: whole).
Outcome Scan(const std::string& text, std::size_t piece = 0)
{
    ProxyScanner scanner;
    scanner.beginSource(0);
    if (piece == 0) {
        scanner.feed(text);
    } else {
        for (std::size_t at = 0; at < text.size(); at += piece)
            scanner.feed(std::string_view(text).substr(at, piece));
    }
    scanner.endSource();
    return Describe(scanner.result());
}

struct Case
{
    const char* name;
    std::string text;
    std::vector<std::string> entries;
    std::vector<std::string> notTaken;
    std::uint64_t withLogin = 0;
    std::uint64_t socks = 0;
};

void PrintTo(const Case& c, std::ostream* out)
{
    *out << c.name;
}

const std::string NoPort = "no port";
const std::string Socks = "a SOCKS proxy (Veltrane switches HTTP proxies)";
const std::string Header = "column header";
const std::string Commented = "commented out";
const std::string Unnamed = "a number after it, but no column header names it a port";

std::vector<Case> Cases()
{
    return {
        {"plain lines",
         "10.1.2.3:80\r\n10.1.2.4:8080\n10.1.2.5:3128\r10.1.2.6:1",
         {"10.1.2.3:80", "10.1.2.4:8080", "10.1.2.5:3128", "10.1.2.6:1"},
         {}},
        {"inside markup",
         "<tr><td>10.1.2.3:80</td><td>US</td></tr>\n<p>see <a href=\"x\">10.1.2.4:8080</a>.</p>",
         {"10.1.2.3:80", "10.1.2.4:8080"},
         {}},
        {"markup columns",
         "<td>10.1.2.3</td><td>8080</td><td>US</td>\n<td>10.1.2.4</td>\n<td>3128</td>",
         {"10.1.2.3:8080", "10.1.2.4:3128"},
         {}},
        {"URLs",
         "http://10.1.2.3:8080/path\nsocks5://10.1.2.4:1080\n",
         {"10.1.2.3:8080"},
         {"2: " + Socks},
         0,
         1},
        {"URL with a login",
         "http://user:secret@10.1.2.3:8080/\nuser:pw@10.1.2.4:80",
         {"10.1.2.3:8080", "10.1.2.4:80"},
         {},
         2},
        {"login after the port", "1.2.3.4:80:user:pass\n1.2.3.5:81:99", {"1.2.3.4:80", "1.2.3.5:81"}, {}, 1},
        {"blank and tab columns",
         "10.1.2.3 8080\n10.1.2.4\t3128\tUS\n10.1.2.5   80  elite",
         {"10.1.2.3:8080", "10.1.2.4:3128", "10.1.2.5:80"},
         {}},
        {"proxychains",
         "[ProxyList]\nhttp 10.1.2.3 8080\nsocks5\t10.1.2.4 1080 user pass\n",
         {"10.1.2.3:8080"},
         {"3: " + Socks},
         0,
         1},
        {"CSV with a header",
         "ip,port,country\n10.1.2.3,8080,US\n\"10.1.2.4\",\"3128\",DE\n",
         {"10.1.2.3:8080", "10.1.2.4:3128"},
         {"1: column header"}},
        {"CSV columns in another order",
         "Port;Country;IP Address\n8080;US;10.1.2.3\n3128;DE;10.1.2.4",
         {"10.1.2.3:8080", "10.1.2.4:3128"},
         {"1: column header"}},
        {"TSV with a host column",
         "HOST\tPORT\n10.1.2.3\t8080\n10.1.2.4\t0\n",
         {"10.1.2.3:8080"},
         {"1: column header", "3: port out of range (1 to 65535)"}},
        {"JSON with numbers as strings",
         "[{\"port\": \"8080\", \"ip\": \"10.1.2.3\"}, {\"IP\": \"10.1.2.4\", \"Port\": 3128}]",
         {"10.1.2.3:8080", "10.1.2.4:3128"},
         {}},
        {"JSON over many lines",
         "[\n  {\n    \"host\": \"10.1.2.3\",\n    \"country\": \"US\",\n    \"port\": 8080\n  },\n  {\n    "
         "\"ip\": \"10.1.2.4\"\n  }\n]",
         {"10.1.2.3:8080"},
         {"8: " + NoPort}},
        {"JSON with joined texts",
         "{\"proxies\": [\"10.1.2.3:8080\", \"10.1.2.4:3128\"]}",
         {"10.1.2.3:8080", "10.1.2.4:3128"},
         {}},
        {"five parts", "1.2.3.4.5:80", {}, {"1: not an IPv4 address (more than four parts)"}},
        {"leading zeros",
         "01.2.3.4:8080\n1.2.3.5:080\n010.001.002.003:00080",
         {"1.2.3.4:8080", "1.2.3.5:80", "10.1.2.3:80"},
         {}},
        {"glued to words", "proxy1.2.3.4:8080HTTP\nUS10.1.2.3:80elite", {"1.2.3.4:8080", "10.1.2.3:80"}, {}},
        {"glued to digits",
         "91.2.3.4:80 is not 1.2.3.4:80\n5.1.2.3.4:80",
         {"91.2.3.4:80", "1.2.3.4:80"},
         {"2: not an IPv4 address (more than four parts)"}},
        {"a version without a port",
         "Version 1.2.3.4 released\nv1.2.3.4",
         {},
         {"1: " + NoPort, "2: " + NoPort}},
        {"a time", "Meet at 12:30\n10.1.2.3 12:30", {}, {"2: " + NoPort}},
        {"IPv6",
         "2001:db8::1\n[2001:db8::2]:8080\n::ffff:10.1.2.3:80\nfe80:0:0:0:0:0:0:1",
         {},
         {"1: an IPv6 address (the list holds IPv4 addresses only)",
          "2: an IPv6 address (the list holds IPv4 addresses only)",
          "3: an IPv6 address (the list holds IPv4 addresses only)",
          "4: an IPv6 address (the list holds IPv4 addresses only)"}},
        {"ports with signs",
         "1.2.3.4:+80\n1.2.3.4:-80\n1.2.3.4 -80",
         {},
         {"1: port is not a plain number", "2: port is not a plain number", "3: port is not a plain number"}},
        {"address parts out of range",
         "256.1.2.3:80\n0.1.2.3:80\n1.2.3.1000:80\n10.0.0.1:80",
         {},
         {"1: address part out of range (1 to 255)", "2: address part out of range (1 to 255)",
          "3: address part out of range (1 to 255)", "4: address part out of range (1 to 255)"}},
        {"ports out of range",
         "1.2.3.4:0\n1.2.3.4:65536\n1.2.3.4:123456\n1.2.3.4:65535",
         {"1.2.3.4:65535"},
         {"1: port out of range (1 to 65535)", "2: port out of range (1 to 65535)",
          "3: port out of range (1 to 65535)"}},
        {"a host name",
         "proxy.1.2.3.4.example.com:80\n1.2.3.4.example.com:8080",
         {},
         {"1: part of a host name, not an address", "2: part of a host name, not an address"}},
        {"a port with a fraction", "1.2.3.4:80.5", {}, {"1: port is not a plain number"}},
        {"a date after the address", "10.1.2.3 2024-01-01", {}, {"1: " + NoPort}},
        {"blank and punctuation lines say nothing", "\n   \n--- ;;\n10.1.2.3:80\n", {"10.1.2.3:80"}, {}},
        {"the best reason of a line",
         "0.1.2.3:80 and 1.2.3.4",
         {},
         {"1: address part out of range (1 to 255)"}},
        {"a taken line reports nothing else", "0.1.2.3:80 10.1.2.3:80", {"10.1.2.3:80"}, {}},

        // The shapes of real exports and pages.
        {"HTML one cell a line",
         "<table>\n<tr>\n  <td>\n    10.1.2.3\n  </td>\n  <td>8080</td>\n</tr>\n<tr>\n  <td>10.1.2.4</td>\n"
         "  <td>3128</td>\n  <td>US</td>\n</tr>\n<tr>\n  <td>10.1.2.5</td>\n  <td>-</td>\n</tr>\n</table>",
         {"10.1.2.3:8080", "10.1.2.4:3128"},
         {"14: " + NoPort}},
        {"HTML header names columns apart",
         "<table>\n<tr><th>IP Address</th><th>Country</th><th>Last checked</th><th>Port</th></tr>\n"
         "<tr><td>10.1.2.3</td><td>US</td><td>12</td><td>8080</td></tr>\n"
         "<tr>\n<td>10.1.2.4</td>\n<td>DE</td>\n<td>5</td>\n<td>3128</td>\n</tr>\n</table>",
         {"10.1.2.3:8080", "10.1.2.4:3128"},
         {"2: " + Header}},
        {"HTML header one cell a line, SOCKS type column",
         "<table>\n<thead>\n<tr>\n<th>Proxy IP</th>\n<th>Type</th>\n<th>Proxy Port</th>\n</tr>\n</thead>\n"
         "<tr><td>10.1.2.3</td><td>HTTP</td><td>8080</td></tr>\n"
         "<tr><td>10.1.2.4</td><td>SOCKS5</td><td>1080</td></tr>\n</table>",
         {"10.1.2.3:8080"},
         {"4: " + Header, "10: " + Socks},
         0,
         1},
        {"JSON with nested objects and arrays between address and port",
         "[{\"ip\": \"10.1.2.3\", \"geo\": {\"country\": \"US\", \"city\": {\"name\": \"X\", \"port\": 1}}, "
         "\"tags\": [\"elite\", {\"a\": 2}], \"port\": 8080},"
         "{\"proxy_address\":\"10.1.2.4\",\"proxy_port\":\"3128\"},{\"ipAddress\":\"10.1.2.5\",\"port\":80},"
         "{\"server\":\"10.1.2.6\",\"port\":81,\"protocol\":\"socks5\"},{\"ip\":\"10.1.2.7\",\"note\":\"x\"}"
         "]",
         {"10.1.2.3:8080", "10.1.2.4:3128", "10.1.2.5:80"},
         {"1: " + Socks, "1: " + NoPort},
         0,
         1},
        {"JSON pretty-printed with a geo object",
         "{\n  \"data\": [\n    {\n      \"ip\": \"10.1.2.3\",\n      \"geo\": {\n        \"country\": "
         "\"US\",\n"
         "        \"asn\": 1234\n      },\n      \"port\": 8080,\n      \"username\": \"bob\",\n"
         "      \"password\": \"Winter2024!\"\n    }\n  ]\n}",
         {"10.1.2.3:8080"},
         {},
         1},
        {"YAML list of proxies",
         "proxies:\n  - name: a\n    server: 198.51.100.8\n    port: 8118\n    type: http\n  - name: b\n"
         "    server: 198.51.100.9\n    port: 1080\n    type: socks5\n  - server: 198.51.100.10\n",
         {"198.51.100.8:8118"},
         {"7: " + Socks, "10: " + NoPort},
         0,
         1},
        {"YAML flow form",
         "proxies:\n- {name: a, server: 198.51.100.8, port: 8118}\n- {server: 198.51.100.9, port: 8119, "
         "type: socks5}",
         {"198.51.100.8:8118"},
         {"3: " + Socks},
         0,
         1},
        {"XML elements over lines and attributes",
         "<proxies>\n  <proxy>\n    <ip>10.1.2.3</ip>\n    <port>\n      8080\n    </port>\n  </proxy>\n"
         "  <proxy host=\"10.1.2.4\" port=\"3128\"/>\n  <proxy>\n    <ip>10.1.2.5</ip>\n  "
         "</proxy>\n</proxies>",
         {"10.1.2.3:8080", "10.1.2.4:3128"},
         {"10: " + NoPort}},
        {"headers in other wordings and languages",
         "Dirección IP;Puerto;País\n10.1.2.3;8080;ES\n",
         {"10.1.2.3:8080"},
         {"1: " + Header}},
        {"German header in capitals",
         "LAND\tIP-ADRESSE\tPORT\nDE\t10.1.2.3\t8080\n",
         {"10.1.2.3:8080"},
         {"1: " + Header}},
        {"Russian header", "IP АДРЕС,ПОРТ\n10.1.2.3,8080\n", {"10.1.2.3:8080"}, {"1: " + Header}},
        {"CSV quoted fields with the separator inside",
         "ip,country,port\n10.1.2.3,\"Korea; Republic of\",8080\n\"10.1.2.4\",\"Congo, The Democratic "
         "Republic\",\"3128\"\n",
         {"10.1.2.3:8080", "10.1.2.4:3128"},
         {"1: " + Header}},
        {"markdown table with code and bold cells",
         "| Server | Port | Country |\n|---|---|---|\n| `10.1.2.3` | **8080** | US |\n| **10.1.2.4** | "
         "`3128` | DE |",
         {"10.1.2.3:8080", "10.1.2.4:3128"},
         {"1: " + Header}},
        {"blanks, no-break spaces and a full-width colon",
         "10.1.2.3 : 8080\n10.1.2.4&nbsp;3128\n10.1.2.5\xEF\xBC\x9A"
         "80\n10.1.2.6&nbsp;:&nbsp;81\n10.1.2.7 :\xC2\xA0"
         "82",
         {"10.1.2.3:8080", "10.1.2.4:3128", "10.1.2.5:80", "10.1.2.6:81", "10.1.2.7:82"},
         {}},
        {"comments of a configuration file",
         "# socks4 127.0.0.1 9050\n#http 10.1.2.3 8080\nhttp 10.1.2.4 8080\n; 10.1.2.5:80\n  // "
         "10.1.2.6:80\n",
         {"10.1.2.4:8080"},
         {"1: " + Commented, "2: " + Commented, "4: " + Commented, "5: " + Commented}},
        {"a configuration file that starts with a section",
         "[ProxyList]\n# socks5 10.1.2.3 1080\nhttp 10.1.2.4 8080 bob Secr3t\n",
         {"10.1.2.4:8080"},
         {"2: " + Commented},
         1},
        {"comments in JSON",
         "[\n// {\"ip\": \"10.1.2.3\", \"port\": 80},\n{\"ip\": \"10.1.2.4\", \"port\": 81}\n]",
         {"10.1.2.4:81"},
         {"2: " + Commented}},
        {"SOCKS in every form",
         "socks5://10.1.2.3:1080\nsocks4://user:pw@10.1.2.4:1080\nsocks5 10.1.2.5 1080\n"
         "return \"SOCKS5 10.1.2.6:1080; PROXY 10.1.2.7:8080\";\nip,port,type\n10.1.2.8,1080,socks4\n",
         {"10.1.2.7:8080"},
         {"1: " + Socks, "2: " + Socks, "3: " + Socks, "5: " + Header, "6: " + Socks},
         0,
         5},
        {"version numbers with a number after them",
         "| libfoo | 1.2.3.4 | 1523 |\nVersion 4.3.2.1 10 minutes ago\n10.1.2.3 8080\n10.1.2.4\t3128\tUS\n"
         "<p>build 4.3.2.1 2</p>",
         {"10.1.2.3:8080", "10.1.2.4:3128"},
         {"1: " + Unnamed, "2: " + Unnamed, "5: " + Unnamed}},
        {"version numbers in an HTML table without a header",
         "<table><tr><td>libfoo</td><td>1.2.3.4</td><td>1523</td></tr>\n"
         "<tr><td>10.1.2.3</td><td>8080</td><td>US</td></tr></table>",
         {"10.1.2.3:8080"},
         {"1: " + Unnamed}},
        {"a version number under a header naming the columns",
         "Host,Port\n1.2.3.4,1523\n",
         {"1.2.3.4:1523"},
         {"1: " + Header}},
        {"a layout table's cell around a page: its lines report for themselves",
         "<table><tr><td>\n" + std::string(40, '\n') +
             "<p>Version 1.2.3.4</p>\n<p>10.1.2.3:8080</p>\n</td></tr></table>",
         {"10.1.2.3:8080"},
         {"42: " + NoPort}},
        {"markup and field lines say nothing",
         "<html>\n<body>\n<div class=\"x\">Free proxies, updated "
         "12:30</div>\n<p>10.1.2.3:8080</p>\n</body>\n</html>",
         {"10.1.2.3:8080"},
         {}},
        {"logins in other forms",
         "10.1.2.3:8080@alice:Pa55\n10.1.2.4:3128\tbob\tSecr3t\n10.1.2.5:80\tUS\n",
         {"10.1.2.3:8080", "10.1.2.4:3128", "10.1.2.5:80"},
         {},
         2},
    };
}

class ScannerTable : public ::testing::TestWithParam<Case>
{
};

TEST_P(ScannerTable, FindsExactlyTheseProxiesAndReasons)
{
    const Case& c = GetParam();
    const Outcome whole = Scan(c.text);
    EXPECT_EQ(whole.entries, c.entries);
    EXPECT_EQ(whole.notTaken, c.notTaken);
    EXPECT_EQ(whole.withLogin, c.withLogin);
    EXPECT_EQ(whole.socks, c.socks);
    // The pieces the text comes in change nothing.
    for (const std::size_t piece : {1u, 2u, 7u}) {
        const Outcome pieces = Scan(c.text, piece);
        EXPECT_EQ(pieces.entries, c.entries) << "pieces of " << piece;
        EXPECT_EQ(pieces.notTaken, c.notTaken) << "pieces of " << piece;
    }
}

INSTANTIATE_TEST_SUITE_P(Shapes, ScannerTable, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<Case>& info) {
                             std::string name;
                             for (const char c : std::string(info.param.name))
                                 name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                             return name;
                         });

TEST(ProxyScanner, RepeatedAddressesKeepTheFirstPort)
{
    const Outcome out = Scan("10.1.2.3:80\n10.1.2.3:8080\n10.1.2.4:80\n10.1.2.3:80\n");
    EXPECT_EQ(out.entries, (std::vector<std::string>{"10.1.2.3:80", "10.1.2.4:80"}));
    EXPECT_EQ(out.found, 4u);
    EXPECT_EQ(out.repeated, 2u);
}

// A page on one line, far longer than the scanner keeps, in pieces of several sizes: every proxy is
// found, and none twice.
TEST(ProxyScanner, OneLongLineInAnyPieces)
{
    std::string page;
    std::vector<std::string> expected;
    for (int i = 0; i < 40000; ++i) {
        const std::string proxy = "10." + std::to_string(1 + i / 60000) + "." +
                                  std::to_string(1 + (i / 250) % 250) + "." + std::to_string(1 + i % 250) +
                                  ":" + std::to_string(1000 + i % 50000);
        page += "<td class=\"v1.2\">" + proxy + "</td><td>12.5</td>";
        expected.push_back(proxy);
    }
    for (const std::size_t piece :
         {std::size_t{0}, std::size_t{4093}, std::size_t{65536}, std::size_t{1} << 20}) {
        const Outcome out = Scan(page, piece);
        EXPECT_EQ(out.entries, expected) << "pieces of " << piece;
        EXPECT_EQ(out.found, expected.size());
        EXPECT_TRUE(out.notTaken.empty());
    }
}

TEST(ProxyScanner, LinesNotTakenAreKeptUpToTheLimitAndAllCounted)
{
    ProxyScanner scanner(3);
    scanner.beginSource(0);
    for (int i = 0; i < 10; ++i)
        scanner.feed("  0.1.2.3:80\nnothing here\n");
    scanner.feed("1.2.3.4\n");
    scanner.endSource();
    const ScanResult& result = scanner.result();
    EXPECT_EQ(result.notTaken.size(), 3u);
    EXPECT_EQ(result.notTakenTotal, 11u);
    EXPECT_EQ(result.reasonCounts[static_cast<std::size_t>(NotTakenReason::AddressOutOfRange)], 10u);
    EXPECT_EQ(result.reasonCounts[static_cast<std::size_t>(NotTakenReason::NoPort)], 1u);
    EXPECT_EQ(result.reasonCounts[static_cast<std::size_t>(NotTakenReason::NotAnAddress)], 0u);
    EXPECT_EQ(result.notTaken[0].text, "0.1.2.3:80");
    EXPECT_EQ(result.lines, 21u);
}

// Lines not taken go into reports users paste into bug reports: no login or password in them, in
// any of the shapes they come in.
TEST(ProxyScanner, ExcerptsShowNoLoginOrPassword)
{
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"http://bob:Secr3t@10.1.2.3:0/", "http://***@10.1.2.3:0/"},
        {"see https://bob:Secr3t@10.1.2.3.example.com:8080 now",
         "see https://***@10.1.2.3.example.com:8080 now"},
        {"[{\"ip\": \"10.1.2.4\", \"password\": \"Winter2024!\", \"username\": \"bob\"}]",
         "\"ip\": \"10.1.2.4\", \"password\": \"***\", \"username\": \"***\"}]"},
        {"10.1.2.5:99999:alice:Pa55", "10.1.2.5:99999:***"},
        {"10.1.2.6:0@carol:Pa55", "10.1.2.6:0@***"},
        {"10.1.2.7:0\tdave\tPa55", "10.1.2.7:0 ***"},
        {"http 10.1.2.8 0 erin Pa55", "http 10.1.2.8 0 *** ***"},
        {"user=frank pass=Pa55 host 10.1.2.9", "user=*** pass=*** host 10.1.2.9"},
        {"<proxy><ip>10.1.2.10</ip><password>Pa55</password></proxy>", "10.1.2.10"},
        {"<p>10.1.2.11 login: <b>grace</b> proxy_password=\"Pa 55\"</p>",
         "<p>10.1.2.11 login: <b>***</b> proxy_password=\"***\"</p>"},
    };
    for (const auto& [text, shown] : cases) {
        ProxyScanner scanner;
        scanner.beginSource(0);
        scanner.feed(text);
        scanner.endSource();
        const ScanResult& result = scanner.result();
        ASSERT_EQ(result.notTaken.size(), 1u) << text;
        EXPECT_EQ(result.notTaken[0].text, shown) << text;
        for (const std::string secret : {"Secr3t", "Winter", "Pa55", "Pa 55", "bob", "alice", "grace"})
            EXPECT_EQ(result.notTaken[0].text.find(secret), std::string::npos) << text;
    }
}

} // namespace
} // namespace veltrane::import
