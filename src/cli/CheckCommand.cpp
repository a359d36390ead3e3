/*
 * Checks the proxies of a list from the command line and prints and keeps the results, or picks
 * one working proxy at random. Both paths reduce the list to distinct keys, run ProxyChecker on
 * the calling thread and gather its results through observer callbacks into local variables. The
 * check command then merges the results into the results file, and only afterwards copies them out
 * to every spelling in the list, sorts and prints them. The pick keeps nothing: it checks all
 * entries, then checks shuffled candidates again one by one until one passes.
 */
#include "cli/CheckCommand.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <iomanip>
#include <iostream>
#include <random>
#include <sstream>
#include <unordered_map>
#include <unordered_set>

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

#include "check/CheckResultsFile.h"
#include "check/CheckSettings.h"
#include "check/JsonText.h"
#include "check/ProxyChecker.h"
#include "check/WorkingPicks.h"
#include "cli/CommandOptions.h"
#include "cli/CommandText.h"
#include "cli/ProgramListFile.h"
#include "cli/ToolListFile.h"
#include "proxy/ProxyList.h"

namespace veltrane {

namespace {

// A ceiling for PickWorkingEntry only, where someone waits for the pick; a shorter timeout from
// the settings stays.
constexpr std::chrono::milliseconds QuickTimeout{5000};
// The largest number --max-sockets accepts; the checker may still lower it to what the process can
// open.
constexpr std::size_t MostSockets = 1000000;

// Only std::cout can be tied to the real standard output, so a stream of another kind counts as no
// terminal and gets no progress display.
bool outputIsTerminal(const std::ostream& out)
{
#ifdef _WIN32
    return &out == &std::cout && ::_isatty(::_fileno(stdout));
#else
    return &out == &std::cout && ::isatty(STDOUT_FILENO);
#endif
}

std::string milliseconds(const std::optional<double>& ms)
{
    return ms ? MillisecondsText(*ms) : "-";
}

// A time that was not measured becomes null, so the field stays in each object and the JSON stays
// valid.
std::string jsonNumber(const std::optional<double>& ms)
{
    return ms ? OneDecimal(*ms) : "null";
}

std::string lineFor(const CheckResult& r)
{
    std::ostringstream line;
    line << std::left << std::setw(22) << r.entry << ' ' << std::setw(16) << OutcomeName(r.outcome);
    if (r.working()) {
        line << "connect " << milliseconds(r.connectMs) << ", first byte " << milliseconds(r.ttfbMs)
             << ", anonymity " << AnonymityName(r.anonymity);
    } else {
        line << r.detail;
    }
    return line.str();
}

std::string jsonFor(const CheckResult& r)
{
    return "{\"entry\":" + JsonString(r.entry) + ",\"working\":" + (r.working() ? "true" : "false") +
           ",\"outcome\":" + JsonString(OutcomeName(r.outcome)) + ",\"status\":" + std::to_string(r.status) +
           ",\"connect_ms\":" + jsonNumber(r.connectMs) + ",\"ttfb_ms\":" + jsonNumber(r.ttfbMs) +
           ",\"anonymity\":" + JsonString(AnonymityName(r.anonymity)) +
           ",\"checked_at\":" + std::to_string(r.checkedAt) + ",\"detail\":" + JsonString(r.detail) + "}";
}

// Working first, fastest first byte first; then the failures in list order.
void sortForPeople(std::vector<std::pair<std::size_t, CheckResult>>& results)
{
    // With a failure at position 0 and working entries of 120 ms at 1 and 80 ms at 2, the order
    // becomes 2, 1, 0. Equal times fall through to the position.
    std::sort(results.begin(), results.end(), [](const auto& a, const auto& b) {
        if (a.second.working() != b.second.working()) {
            return a.second.working();
        }
        if (a.second.working() && a.second.ttfbMs != b.second.ttfbMs) {
            return a.second.ttfbMs.value_or(0) < b.second.ttfbMs.value_or(0);
        }
        return a.first < b.first;
    });
}

std::vector<std::string> spellingsOf(const ProxyList& list)
{
    std::vector<std::string> entries;
    entries.reserve(list.size());
    for (std::size_t i = 0; i < list.size(); ++i) {
        entries.push_back(list.proxyText(i));
    }
    return entries;
}

// The checker reports positions in this shortened vector, not in the list: once a duplicate is
// dropped, the later positions differ.
std::vector<std::string> distinctEntries(const ProxyList& list)
{
    return UniqueEntries(spellingsOf(list));
}

// The list's spellings of every proxy, in list order: one check, shown under each.
std::unordered_map<std::string, std::vector<std::string>> spellingsByKey(const ProxyList& list)
{
    std::unordered_map<std::string, std::vector<std::string>> spellings;
    for (std::string& spelling : spellingsOf(list)) {
        // Keyed by CheckKey, the same form distinctEntries() hands to the checker, so a result's
        // entry finds its spellings here. Changing the key in one place only would break that
        // lookup.
        std::vector<std::string>& known = spellings[CheckKey(spelling)];
        // A proxy written twice in exactly the same way is shown once; only different spellings
        // get lines of their own.
        if (std::find(known.begin(), known.end(), spelling) == known.end()) {
            known.push_back(std::move(spelling));
        }
    }
    return spellings;
}

// RunCheckCommand returns this status directly. The helpers below drop it and return nothing, on
// which RunCheckCommand returns 2.
int usage(const std::string& problem, std::ostream& err)
{
    return Usage("check: " + problem, err);
}

// The options from the command line over the [Check] settings.
std::optional<CheckOptions> checkOptionsFrom(const CommandOptions& line, std::ostream& err)
{
    CheckOptions options = CheckSettings::read(VeltraneSettingsFile()).options();
    // A value from the command line wins over the settings file, which in turn supplies whatever
    // was not given.
    options.checkUrl = line.value("--check-url").value_or(options.checkUrl);
    options.expectedText = line.value("--expect").value_or(options.expectedText);
    options.judgeUrl = line.value("--judge").value_or(options.judgeUrl);
    options.stopOnInterrupt = true;
    std::string problem;
    // The expected text in the settings belongs to the page in the settings. With another page and
    // the old text, working proxies would be counted as failures. --expect alone is fine, since it
    // keeps the page.
    if (line.value("--check-url") && !line.value("--expect")) {
        problem = "--check-url needs --expect TEXT too: the text that page always carries";
    } else if (!line.count("--max-sockets", options.maxSockets, problem, MostSockets) ||
               !line.seconds("--timeout", options.timeout, problem)) {
    } else if (const std::optional<std::string> bad = ProxyChecker::problemWith(options)) {
        problem = *bad;
    }
    if (!problem.empty()) {
        usage(problem, err);
        return std::nullopt;
    }
    return options;
}

// Reports the reader's reason as a usage error, so a caller that gets nothing back only has to
// return.
std::optional<ProxyList> listOf(const std::filesystem::path& file, std::ostream& err)
{
    std::string problem;
    std::optional<ProxyList> list = ReadToolList(file, problem);
    if (!list) {
        usage(problem, err);
    }
    return list;
}

// The entries of the checked list and of Veltrane's own: results of others fade after a while.
std::unordered_set<std::string> listedKeys(const ProxyList& checked)
{
    std::unordered_set<std::string> keys;
    for (const std::string& entry : distinctEntries(checked)) {
        keys.insert(entry);
    }
    // A missing or unreadable own list is no error here: the keys of the checked list are enough
    // to go on, so its problem text is dropped. When the checked file is the own list, the set
    // absorbs the repeats.
    std::string ignored;
    if (const std::optional<ProxyList> own = ReadToolList(ProgramListFile(RunningProgramFolder()), ignored)) {
        for (const std::string& entry : distinctEntries(*own)) {
            keys.insert(entry);
        }
    }
    return keys;
}

// Stores one result per proxy. Trouble with the file is only reported on the error stream: the
// results are still printed and the exit status does not change.
void keepResults(const std::vector<std::pair<std::size_t, CheckResult>>& indexed, const ProxyList& checked,
                 std::ostream& err)
{
    std::vector<CheckResult> results;
    for (const auto& [index, r] : indexed) {
        results.push_back(r);
    }
    // Must outlive the merge call, as the predicate below refers to it instead of copying it.
    const std::unordered_set<std::string> listed = listedKeys(checked);
    const CheckResultsFile file(CheckResultsFile::defaultPath());
    const CheckResultsFile::Merged written = file.merge(
        results, [&listed](const std::string& entry) { return listed.count(entry) > 0; },
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
            .count());
    // Asked apart from the success below: an old file may have been set aside although the new one
    // was written, so one run can print both messages.
    if (!written.setAside.empty()) {
        err << "veltrane-proxy: the kept check results were damaged: " << written.setAside << "\n";
    }
    if (!written.ok) {
        err << "veltrane-proxy: the results were not kept: " << written.error << "\n";
    }
}

// Every spelling of a proxy in the list, each with the one result.
std::vector<std::pair<std::size_t, CheckResult>>
underEverySpelling(const std::vector<std::pair<std::size_t, CheckResult>>& results, const ProxyList& list)
{
    const auto spellings = spellingsByKey(list);
    std::vector<std::pair<std::size_t, CheckResult>> shown;
    for (const auto& [index, r] : results) {
        const auto found = spellings.find(r.entry);
        // A result whose entry matches no key is still shown under its own text instead of being
        // lost.
        if (found == spellings.end()) {
            shown.emplace_back(index, r);
            continue;
        }
        for (const std::string& spelling : found->second) {
            shown.emplace_back(index, r);
            shown.back().second.entry = spelling;
        }
    }
    return shown;
}

// Counts checked proxies, not printed lines, so a list with several spellings of one proxy prints
// more lines than the number here. A run stopped at 40 of 100 reports 60 not checked.
void printSummary(const CheckRunSummary& summary, double seconds, std::ostream& to)
{
    to << (summary.cancelled ? "Stopped: " : "") << summary.last.working << " of " << summary.last.done
       << " checked entr" << (summary.last.done == 1 ? "y" : "ies") << " work";
    if (summary.cancelled) {
        to << " (" << summary.last.total - summary.last.done << " not checked)";
    }
    to << "; " << OneDecimal(seconds) << " s, at most " << summary.peakSockets << " sockets open (cap "
       << summary.socketCap << ")\n";
}

} // namespace

// Mistakes in the options are found before the list is read, and nothing is sent until both are
// good. Results that ended before Ctrl-C are kept and printed like those of a full run.
int RunCheckCommand(const std::vector<std::string>& operands, std::ostream& out, std::ostream& err)
{
    const CommandOptions line(operands, {"--timeout", "--max-sockets", "--judge", "--check-url", "--expect"},
                              {"--json"});
    if (!line.problem().empty()) {
        return usage(line.problem(), err);
    }
    if (line.positional().size() > 1) {
        return usage("check takes one list file at most", err);
    }
    const std::optional<CheckOptions> options = checkOptionsFrom(line, err);
    if (!options) {
        return 2;
    }
    const std::filesystem::path file = line.positional().empty() ? ProgramListFile(RunningProgramFolder())
                                                                 : PathFromUtf8(line.positional().front());
    const std::optional<ProxyList> list = listOf(file, err);
    if (!list) {
        return 2;
    }
    const std::vector<std::string> entries = distinctEntries(*list);
    const bool json = line.flag("--json");
    // Progress goes to the error stream but depends on the output being a terminal, so redirecting
    // the output to a file or pipe also turns the counter off.
    const bool progress = outputIsTerminal(out);
    std::vector<std::pair<std::size_t, CheckResult>> results;
    CheckObserver observer;
    // Results arrive in the order the checks end. The index is stored with each so that sorting
    // can restore list order.
    observer.result = [&results](std::size_t index, const CheckResult& r) {
        results.emplace_back(index, r);
    };
    if (progress) {
        observer.progress = [&err](const CheckProgress& p) {
            err << "\rChecked " << p.done << " of " << p.total << ", " << p.working << " working "
                << std::flush;
        };
    }
    // A steady clock keeps the duration right when the system time is changed during the run.
    const auto started = std::chrono::steady_clock::now();
    ProxyChecker checker(*options);
    const CheckRunSummary summary = checker.run(entries, observer);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    if (progress) {
        // Goes back to the line's start and erases it, so the counter does not run into the
        // messages and results that follow.
        err << "\r\033[K" << std::flush;
    }
    // Only a warning: the entries were still checked, just without an anonymity verdict.
    if (!summary.judgeProblem.empty()) {
        err << "veltrane-proxy: check: anonymity unknown: " << summary.judgeProblem << "\n";
    }
    // Has to use the results as the checker gave them. The copies made next carry the list's
    // spellings, which are not the keys results are kept under.
    keepResults(results, *list, err);
    std::vector<std::pair<std::size_t, CheckResult>> shown = underEverySpelling(results, *list);
    sortForPeople(shown);
    for (const auto& [index, r] : shown) {
        out << (json ? jsonFor(r) : lineFor(r)) << "\n";
    }
    // With --json the summary goes to the error stream, so a script reading the output meets
    // nothing but objects.
    printSummary(summary, seconds, json ? err : out);
    out << std::flush;
    return summary.last.working > 0 ? 0 : 1;
}

std::optional<std::string> PickWorkingEntry(const ProxyList& list, std::ostream& err)
{
    CheckOptions options = CheckSettings::read(VeltraneSettingsFile()).options();
    // Anonymity plays no part in the pick, and without a judge each check needs one exchange less.
    options.judgeUrl.clear();
    // The default of 10000 ms becomes 5000, while a setting of 3000 stays.
    options.timeout = std::min(options.timeout, QuickTimeout);
    options.stopOnInterrupt = true;
    if (const std::optional<std::string> bad = ProxyChecker::problemWith(options)) {
        err << "veltrane-proxy: the [Check] settings cannot be used: " << *bad << "\n";
        return std::nullopt;
    }
    const std::vector<std::string> entries = distinctEntries(list);
    std::vector<std::size_t> working;
    CheckObserver observer;
    observer.result = [&working](std::size_t index, const CheckResult& r) {
        if (r.working()) {
            // These are positions in the entries vector above, which must stay unchanged until the
            // pick is made.
            working.push_back(index);
        }
    };
    // Ctrl-C ends the pick without a message and without choosing among the entries that had
    // already passed.
    if (ProxyChecker(options).run(entries, observer).cancelled) {
        return std::nullopt;
    }
    std::mt19937_64 generator(std::random_device{}());
    // Trying candidates in shuffled order keeps the choice uniform among those left whenever one
    // fails its second check.
    for (const std::size_t at : RandomTryOrder(std::move(working), generator)) {
        bool stillWorks = false;
        // Replaces the collecting callback, which would otherwise append to the vector just moved
        // from. The flag starts false for each candidate, so one that brings no result is not
        // taken.
        observer.result = [&stillWorks](std::size_t, const CheckResult& r) {
            stillWorks = r.working();
        };
        if (ProxyChecker(options).run({entries[at]}, observer).cancelled) {
            return std::nullopt;
        }
        if (stillWorks) {
            return entries[at];
        }
    }
    // Reached when nothing passed the first round or when every candidate failed its second check;
    // the count is of distinct entries.
    err << "veltrane-proxy: none of the " << entries.size() << " entries works (checked through "
        << options.checkUrl << "); the system proxy was not changed\n";
    return std::nullopt;
}

// The defaults are typed into this text: 10 seconds and 256 sockets repeat the values in
// CheckOptions, so a change there needs one here too.
std::string CheckCommandHelp()
{
    return "  check [FILE]      check every entry of a list (default: Veltrane's own list):\n"
           "                    connects, fetches the check page through it, tries CONNECT to\n"
           "                    port 443 and needs a TLS answer to a TLS hello through it, and\n"
           "                    with a judge tells how anonymous it is; each proxy is checked\n"
           "                    once, whatever its spellings; prints working entries first,\n"
           "                    fastest first; status 0 when one works, 1 when none does.\n"
           "                    Options:\n"
           "      --timeout S        for each connection and each answer (default:\n"
           "                         TimeoutSeconds in [Check] of Veltrane.ini, else 10)\n"
           "      --max-sockets N    open at once (default: MaxSockets in [Check], else 256)\n"
           "      --judge URL        a judge (veltrane-proxy judge): each request to it carries\n"
           "                         a fresh marker, and an entry works only when the judge\n"
           "                         echoes it through the proxy (proof that it forwards);\n"
           "                         anonymity: transparent, anonymous, elite, or unverified\n"
           "                         when the answer lacks the marker. Without a judge, the\n"
           "                         page's text and the TLS answer are all it can prove\n"
           "      --check-url URL --expect TEXT   the page to fetch and the text it must carry\n"
           "                         (default: [Check] in Veltrane.ini, else\n"
           "                         http://example.com/ and \"Example Domain\")\n"
           "      --json             one JSON object per entry, for scripts\n"
           "  judge --listen ADDRESS:PORT\n"
           "                    answer every request with the client address, target and headers\n"
           "                    it came with, as JSON (a judge for check); nothing is stored.\n"
           "                    Limits: --max-connections N (64, under the open-file limit),\n"
           "                    --max-per-address N (16 from one client address),\n"
           "                    --head-limit BYTES (8192, 1024 to 1048576), --time-limit S (10)\n"
           "                    for each connection\n";
}

} // namespace veltrane
