#include "check/CheckResultsFile.h"

#include <charconv>
#include <cstdlib>
#include <string_view>
#include <system_error>

#include "proxy/ProxyListFile.h"
#include "proxy/UserFolders.h"

namespace veltrane {

namespace {

constexpr std::string_view Header = "# Veltrane check results 1";

std::vector<std::string_view> fields(std::string_view line)
{
    std::vector<std::string_view> out;
    for (;;) {
        const std::size_t tab = line.find('\t');
        out.push_back(line.substr(0, tab));
        if (tab == std::string_view::npos) {
            return out;
        }
        line.remove_prefix(tab + 1);
    }
}

template <typename Number> bool readNumber(std::string_view text, Number& value)
{
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return ec == std::errc() && end == text.data() + text.size();
}

bool readMilliseconds(std::string_view text, std::optional<double>& value)
{
    if (text.empty()) {
        value.reset();
        return true;
    }
    double ms = 0;
    if (!readNumber(text, ms) || ms < 0) {
        return false;
    }
    value = ms;
    return true;
}

std::optional<CheckResult> readLine(std::string_view line)
{
    const std::vector<std::string_view> f = fields(line);
    CheckResult r;
    if (f.size() != 8 || f[0].empty()) {
        return std::nullopt;
    }
    r.entry = std::string(f[0]);
    const std::optional<CheckOutcome> outcome = OutcomeNamed(f[1]);
    const std::optional<Anonymity> anonymity = AnonymityNamed(f[5]);
    if (!outcome || !anonymity || !readNumber(f[2], r.status) || !readMilliseconds(f[3], r.connectMs) ||
        !readMilliseconds(f[4], r.ttfbMs) || !readNumber(f[6], r.checkedAt)) {
        return std::nullopt;
    }
    r.outcome = *outcome;
    r.anonymity = *anonymity;
    r.detail = std::string(f[7]);
    return r;
}

std::string milliseconds(const std::optional<double>& ms)
{
    if (!ms) {
        return {};
    }
    return OneDecimal(*ms);
}

// Tabs and line ends would break the line: people's texts keep their words with blanks instead.
std::string oneField(std::string_view text)
{
    std::string out(text);
    for (char& c : out) {
        if (c == '\t' || c == '\r' || c == '\n') {
            c = ' ';
        }
    }
    return out;
}

std::string lineOf(const CheckResult& r)
{
    return oneField(r.entry) + "\t" + std::string(OutcomeName(r.outcome)) + "\t" + std::to_string(r.status) +
           "\t" + milliseconds(r.connectMs) + "\t" + milliseconds(r.ttfbMs) + "\t" +
           std::string(AnonymityName(r.anonymity)) + "\t" + std::to_string(r.checkedAt) + "\t" +
           oneField(r.detail) + "\n";
}

} // namespace

std::filesystem::path CheckResultsFile::defaultPath()
{
    return StateFolder() / "check-results.tsv";
}

CheckResultsFile::Loaded CheckResultsFile::load() const
{
    Loaded loaded;
    std::string text;
    const modFunctions::ReadResult read = modFunctions::ReadWholeFile(m_path, text);
    if (read.status == modFunctions::ReadStatus::Missing) {
        return loaded;
    }
    std::size_t lineNumber = 0;
    bool damaged = read.status != modFunctions::ReadStatus::Read;
    std::string_view rest = text;
    while (!damaged && !rest.empty()) {
        const std::size_t end = rest.find('\n');
        const std::string_view line = rest.substr(0, end);
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
        if (++lineNumber == 1) {
            damaged = line != Header;
            continue;
        }
        std::optional<CheckResult> result = readLine(line);
        damaged = !result;
        if (result) {
            loaded.results[result->entry] = std::move(*result);
        }
    }
    damaged = damaged || lineNumber == 0;
    if (damaged) {
        loaded.results.clear();
        loaded.problem = read.status == modFunctions::ReadStatus::Read
                             ? "line " + std::to_string(lineNumber) + " is not a check result"
                             : read.error;
        std::error_code ec;
        std::filesystem::path aside = m_path;
        aside += ".damaged";
        std::filesystem::rename(m_path, aside, ec);
    }
    return loaded;
}

AtomicWriteResult CheckResultsFile::merge(const std::vector<CheckResult>& results) const
{
    Loaded kept = load();
    for (const CheckResult& r : results) {
        kept.results[r.entry] = r;
    }
    std::error_code ec;
    std::filesystem::create_directories(m_path.parent_path(), ec);
    return ReplaceFileAtomically(m_path, [&kept](const std::function<bool(std::string_view)>& sink) {
        if (!sink(std::string(Header) + "\n")) {
            return false;
        }
        for (const auto& [entry, r] : kept.results) {
            if (!sink(lineOf(r))) {
                return false;
            }
        }
        return true;
    });
}

} // namespace veltrane
