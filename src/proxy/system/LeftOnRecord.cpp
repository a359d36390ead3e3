/*
 * Writes the note about a proxy that is still set as "name=value" lines, reads it back, and tells
 * whether the process named in it still runs. ForThisProcess() fills a record and write() puts its
 * text() in the file; later Read() loads a bounded amount and leaves all checking to Parse(). The
 * field names in text() and Parse() have to match. processAlive() compares the stored boot id and
 * program name with what the same helpers find now, so both sides are always obtained alike.
 */
#include "proxy/system/LeftOnRecord.h"

#include <charconv>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <map>
#include <sstream>
#include <system_error>

#ifdef _WIN32
#include <process.h>
#else
#include <cerrno>
#include <csignal>
#include <sys/types.h>
#include <unistd.h>
#endif

#include "proxy/AsciiText.h"
#include "proxy/IsValidProxy.h"
#include "proxy/NativeFile.h"
#include "proxy/UserFolders.h"

namespace veltrane {

namespace {

constexpr std::size_t MaxRecordSize = 64 * 1024; // a record is a few lines; more is not one

// A path built from char8_t text is taken as UTF-8 on every platform; plain char would go through
// the local code page on Windows.
std::filesystem::path pathFromUtf8(std::string_view text)
{
    return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

#ifndef _WIN32
// A file that cannot be opened yields an empty text, which the callers store as "unknown".
std::string firstLineOf(const std::filesystem::path& file)
{
    std::ifstream in(file);
    std::string line;
    std::getline(in, line);
    return std::string(TrimBlanks(line));
}
#endif

std::string currentBootId()
{
#ifdef _WIN32
    return {};
#else
    return firstLineOf("/proc/sys/kernel/random/boot_id");
#endif
}

// Linux cuts this name to 15 characters, which still compares equal because the recorded and the
// current name both come from here.
std::string processName(std::int64_t id)
{
#ifdef _WIN32
    (void)id;
    return {};
#else
    return firstLineOf("/proc/" + std::to_string(id) + "/comm");
#endif
}

std::string utcNow()
{
    const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm parts{};
#ifdef _WIN32
    // Windows takes the result first, POSIX the time first.
    gmtime_s(&parts, &now);
#else
    gmtime_r(&now, &parts);
#endif
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &parts);
    return text;
}

LeftOnRecord::Reading damaged(std::string problem)
{
    LeftOnRecord::Reading reading;
    reading.status = LeftOnRecord::Status::Damaged;
    reading.problem = std::move(problem);
    return reading;
}

} // namespace

LeftOnRecord LeftOnRecord::ForThisProcess(std::string proxy, std::filesystem::path lockFile)
{
    LeftOnRecord record;
    record.proxy = std::move(proxy);
    record.setAt = utcNow();
#ifdef _WIN32
    record.processId = _getpid();
#else
    record.processId = ::getpid();
#endif
    // Needs processId, so it follows the lines that set it.
    record.program = processName(record.processId);
    record.bootId = currentBootId();
    record.lockFile = std::move(lockFile);
    return record;
}

std::string LeftOnRecord::text() const
{
    std::ostringstream out;
    // Parse() skips the "#" lines; they are for a person who opens the file.
    out << "# Veltrane set this proxy and has not turned it off yet. If Veltrane is not running,\n"
           "# `veltrane-proxy off --if-left-on` turns it off (at login, through the autostart entry).\n"
        << "proxy=" << proxy << "\n"
        << "set=" << setAt << "\n"
        << "pid=" << processId << "\n"
        << "program=" << program << "\n"
        << "boot=" << bootId << "\n"
        << "lock=" << native::Display(lockFile) << "\n";
    return out.str();
}

LeftOnRecord::Reading LeftOnRecord::Parse(std::string_view text)
{
    if (text.size() > MaxRecordSize)
        return damaged("it is larger than a record can be");
    std::map<std::string, std::string, std::less<>> fields;
    std::size_t number = 0;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        ++number;
        // Lets a record saved with CR LF line ends parse the same.
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        // The blank test comes first because front() needs a line that is not empty.
        if (TrimBlanks(line).empty() || line.front() == '#')
            continue;
        // Only the first "=" separates: "lock=/tmp/a=b" gives the value "/tmp/a=b".
        const std::size_t equals = line.find('=');
        if (equals == std::string_view::npos)
            return damaged("line " + std::to_string(number) + " is not \"name=value\"");
        const std::string key(line.substr(0, equals));
        // emplace() refuses a key already present, so a repeated field is an error instead of one
        // value silently winning. Unknown names are accepted and ignored.
        if (!fields.emplace(key, std::string(line.substr(equals + 1))).second)
            return damaged("\"" + key + "\" is given twice");
    }
    // "program" and "boot" may be absent or empty, as they are where the system does not tell
    // them; processAlive() then skips that comparison.
    for (const char* required : {"proxy", "set", "pid", "lock"}) {
        const auto found = fields.find(required);
        if (found == fields.end() || found->second.empty())
            return damaged(std::string("\"") + required + "\" is missing");
    }
    Reading reading;
    LeftOnRecord& record = reading.record;
    record.proxy = fields["proxy"];
    if (!modFunctions::IsValidProxy(record.proxy))
        return damaged("\"" + record.proxy + "\" is not a proxy");
    const std::string& pid = fields["pid"];
    // The whole text must be the number: "12x" stops at the "x" and is refused. Zero and negative
    // ids are refused too, since kill() takes those as process groups.
    const auto [rest, error] = std::from_chars(pid.data(), pid.data() + pid.size(), record.processId);
    if (error != std::errc() || rest != pid.data() + pid.size() || record.processId <= 0)
        return damaged("\"" + pid + "\" is not a process id");
    record.setAt = fields["set"];
    record.program = fields["program"];
    record.bootId = fields["boot"];
    record.lockFile = pathFromUtf8(fields["lock"]);
    reading.status = Status::Read;
    return reading;
}

LeftOnRecord::Reading LeftOnRecord::Read(const std::filesystem::path& file)
{
    std::error_code error;
    // The link itself is examined, so a link to nothing counts as present and is reported as
    // damaged below, not as missing.
    if (!std::filesystem::exists(std::filesystem::symlink_status(file, error)))
        return {};
    if (!std::filesystem::is_regular_file(file, error))
        return damaged("it is not a file");
    std::ifstream in(file, std::ios::binary);
    // One byte above the limit is requested: a larger file then arrives as 65537 bytes and fails
    // Parse()'s size check.
    std::string text(MaxRecordSize + 1, '\0');
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    // Reaching the end early is normal here and sets only the eof and fail bits, so bad() is the
    // test.
    if (in.bad())
        return damaged("it cannot be read");
    text.resize(static_cast<std::size_t>(in.gcount()));
    return Parse(text);
}

AtomicWriteResult LeftOnRecord::write(const std::filesystem::path& file) const
{
    std::error_code error;
    // The return value is also false when the folder already exists; only the error code shows a
    // failure.
    std::filesystem::create_directories(file.parent_path(), error);
    if (error)
        return {false,
                "cannot create the folder " + native::Display(file.parent_path()) + ": " + error.message()};
    const std::string content = text();
    return ReplaceFileAtomically(file, [&](const auto& sink) { return sink(content); });
}

bool LeftOnRecord::Remove(const std::filesystem::path& file, std::string& error)
{
    std::error_code code;
    std::filesystem::remove(file, code);
    // Removing a file that does not exist sets no code, so it counts as success.
    if (code)
        error = "cannot remove " + native::Display(file) + ": " + code.message();
    return !code;
}

bool LeftOnRecord::processAlive() const
{
#ifdef _WIN32
    return false;
#else
    // Checked before the id, because process ids are handed out anew after a restart.
    if (!bootId.empty() && bootId != currentBootId())
        return false; // the machine started again since: that process is gone
    // The range test must precede the cast, which could turn a larger number into another
    // process's id. Signal 0 delivers nothing and only asks whether the process exists; EPERM
    // means it does, under another user.
    if (processId > 0x7fffffff || (::kill(static_cast<pid_t>(processId), 0) != 0 && errno != EPERM))
        return false;
    // A process id may be in use again by another program.
    return program.empty() || processName(processId) == program;
#endif
}

std::filesystem::path LeftOnRecord::DefaultPath()
{
    return StateFolder() / "proxy-left-on";
}

} // namespace veltrane
