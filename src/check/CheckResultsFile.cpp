/*
 * Keeps check results in a tab-separated text file, one line per entry. Loading splits each line
 * into fields and converts them strictly; one bad line makes the whole file count as damaged, and
 * it is then moved aside if the lock allows. Merging holds the lock from start to end: it reads
 * the file again, lays the new results over the old ones, drops old unlisted ones and replaces the
 * file in one step. What lineOf writes must stay readable by readLine, field for field.
 */
#include "check/CheckResultsFile.h"

#include <charconv>
#include <chrono>
#include <cstdlib>
#include <string_view>
#include <system_error>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "proxy/InstanceLock.h"
#include "proxy/NativeFile.h"
#include "proxy/ProxyListFile.h"
#include "proxy/UserFolders.h"

namespace veltrane {

namespace {

constexpr std::string_view Header = "# Veltrane check results 1";
// A writer holds the lock for the time one file takes to write: a long wait means something is wrong.
constexpr std::chrono::milliseconds LockPatience{10000};

// The atomic replace keeps the mode of the file it replaces: the file is made the user's alone
// first (and an older one, readable by all, is closed to others).
void CreatePrivately(const std::filesystem::path& path)
{
#ifndef _WIN32
    // O_EXCL makes this succeed only when nothing has the name yet; an existing file or link falls
    // through to the mode check below.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd >= 0) {
        ::close(fd);
        return;
    }
    struct stat info = {};
    // lstat looks at the name itself, so a symbolic link is not taken for a regular file and its
    // target keeps its mode. For a plain file the group and other bits go: 0644 becomes 0600.
    if (::lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && (info.st_mode & 077) != 0) {
        ::chmod(path.c_str(), info.st_mode & 0700);
    }
#else
    (void)path; // the user's local application data is the user's alone already
#endif
}

// Empty fields are kept, since an absent time is written as one: "a\t\tb" gives three fields, and
// an empty line gives one empty field. The views point into the caller's text.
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
    // The number must fill the whole field: "12x" and an empty field are both refused.
    return ec == std::errc() && end == text.data() + text.size();
}

bool readMilliseconds(std::string_view text, std::optional<double>& value)
{
    // An empty field means the time was never measured, which is different from 0.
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
    // Exactly eight fields: a tab inside a text would shift the count, which is why oneField
    // replaces them when writing.
    if (f.size() != 8 || f[0].empty()) {
        return std::nullopt;
    }
    r.entry = std::string(f[0]);
    const std::optional<CheckOutcome> outcome = OutcomeNamed(f[1]);
    const std::optional<Anonymity> anonymity = AnonymityNamed(f[5]);
    // All conversions must succeed before the result is used; an unknown outcome or anonymity name
    // rejects the line like a malformed number.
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
    // The field order here is the one readLine takes by index, from f[0] for the entry to f[7] for
    // the detail.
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

std::filesystem::path CheckResultsFile::lockPath() const
{
    return InstanceLock::For(m_path);
}

CheckResultsFile::Loaded CheckResultsFile::load() const
{
    // Held until this function returns, so it also covers setting the file aside.
    InstanceLock lock(lockPath());
    // A writer replaces the file atomically, so it reads whole without the lock too; only setting
    // a damaged one aside waits for it. Without a usable lock (a folder this user cannot write)
    // setting aside would fail anyway.
    return loadLocked(lock.lockWithin(LockPatience) != InstanceLock::Result::HeldByAnother);
}

CheckResultsFile::Loaded CheckResultsFile::loadLocked(bool maySetAside) const
{
    Loaded loaded;
    std::string text;
    const modFunctions::ReadResult read = modFunctions::ReadWholeFile(m_path, text);
    // A missing or empty file is a normal start without results, not damage. CreatePrivately can
    // leave an empty one behind when the write after it fails.
    if (read.status == modFunctions::ReadStatus::Missing ||
        (read.status == modFunctions::ReadStatus::Read && text.empty())) {
        return loaded;
    }
    std::size_t lineNumber = 0;
    bool damaged = read.status != modFunctions::ReadStatus::Read;
    std::string_view rest = text;
    while (!damaged && !rest.empty()) {
        const std::size_t end = rest.find('\n');
        const std::string_view line = rest.substr(0, end);
        // A last line without a line end is still read; after a final line end nothing remains and
        // the loop stops.
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
        if (++lineNumber == 1) {
            // The header must match exactly, so a file with another version number in it counts as
            // damaged.
            damaged = line != Header;
            continue;
        }
        std::optional<CheckResult> result = readLine(line);
        damaged = !result;
        if (result) {
            // If an entry occurs twice, the later line wins.
            loaded.results[result->entry] = std::move(*result);
        }
    }
    if (damaged) {
        // Lines read before the bad one are dropped too, so callers get either the whole file or
        // nothing.
        loaded.results.clear();
        const std::string problem = read.status == modFunctions::ReadStatus::Read
                                        ? "line " + std::to_string(lineNumber) + " is not a check result"
                                        : read.error;
        loaded.problem =
            maySetAside ? setAside(problem) : problem + "; left in place (another check holds its lock)";
    }
    return loaded;
}

// Every damaged file keeps its own copy: a second damage must not wipe what the first left.
std::string CheckResultsFile::setAside(const std::string& problem) const
{
    std::error_code ec;
    for (int number = 1;; ++number) {
        std::filesystem::path aside = m_path;
        aside += number == 1 ? std::string(".damaged") : ".damaged." + std::to_string(number);
        // symlink_status does not follow links, so even a link that leads nowhere counts as a
        // taken name.
        if (std::filesystem::exists(std::filesystem::symlink_status(aside, ec))) {
            continue;
        }
        std::filesystem::rename(m_path, aside, ec);
        // When the rename fails the file stays where it was, and the text gives the reason.
        return problem + "; " +
               (ec ? "it could not be set aside: " + ec.message() : "set aside as " + native::Display(aside));
    }
}

CheckResultsFile::Merged CheckResultsFile::merge(const std::vector<CheckResult>& results,
                                                 const Listed& listed, std::int64_t now) const
{
    Merged merged;
    std::error_code ec;
    std::filesystem::create_directories(m_path.parent_path(), ec);
    InstanceLock lock(lockPath());
    const InstanceLock::Result locked = lock.lockWithin(LockPatience);
    // Stricter than load(): writing without the lock could lose the results another check merges
    // between this read and the replacement.
    if (locked != InstanceLock::Result::Taken) {
        merged.error = locked == InstanceLock::Result::HeldByAnother
                           ? "the results file stayed locked by another check"
                           : "the results file's lock " + native::Display(lockPath()) +
                                 " cannot be used: " + lock.reason();
        return merged;
    }
    // The lock is already held here, so this calls loadLocked directly rather than load(), and may
    // set a damaged file aside.
    Loaded kept = loadLocked(true);
    merged.setAside = kept.problem;
    for (const CheckResult& r : results) {
        // A new result replaces the whole earlier one for its entry, whatever the two check times
        // are.
        kept.results[r.entry] = r;
    }
    if (listed) {
        std::erase_if(kept.results, [&](const auto& item) {
            // Both conditions must hold: a listed entry stays however old it is. UnlistedSeconds
            // is 2592000, so an unlisted result exactly that old stays and goes one second later.
            // With the default now of 0, a result with a real check time is never old enough.
            return now - item.second.checkedAt > UnlistedSeconds && !listed(item.first);
        });
    }
    // Must come before the replacement, which takes over the mode of the file it finds.
    CreatePrivately(m_path);
    // Assigns only the AtomicWriteResult part, so the setAside text stored above survives.
    static_cast<AtomicWriteResult&>(merged) =
        ReplaceFileAtomically(m_path, [&kept](const std::function<bool(std::string_view)>& sink) {
            if (!sink(std::string(Header) + "\n")) {
                return false;
            }
            // The map is ordered by entry, so the lines come out sorted. A sink that returns false
            // ends the writing at once.
            for (const auto& [entry, r] : kept.results) {
                if (!sink(lineOf(r))) {
                    return false;
                }
            }
            return true;
        });
    return merged;
}

} // namespace veltrane
