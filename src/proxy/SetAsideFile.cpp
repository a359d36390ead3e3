/*
 * Saves lines that a proxy list would lose by appending them to a separate file. An observer
 * collects them into a vector while the list is being read. The append step then reads the target
 * file, drops the lines it already holds, joins the rest into one block, and writes, flushes and
 * closes. The file helpers exist once for Windows and once for POSIX under the same contract: a
 * failure comes back through an error code, which the append step turns into text.
 */
#include "proxy/SetAsideFile.h"

#include <algorithm>
#include <cstring>
#include <system_error>
#include <unordered_set>

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#else
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>
#endif

namespace modFunctions {

namespace fs = std::filesystem;

namespace {

std::string Display(const fs::path& path)
{
    // The bytes stay UTF-8 whatever the platform's narrow encoding is; char8_t text has to be
    // copied to become a std::string.
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

// The lines of a text as the list reads them: each ends at CR LF or at a lone CR.
std::unordered_set<std::string_view> LinesOf(std::string_view text)
{
    // The views point into the caller's text, so its buffer must stay alive and unchanged while
    // the set is in use.
    std::unordered_set<std::string_view> lines;
    // "a\rb\r\n" gives a and b: nothing is left after the last line end, so no empty line is
    // added. A lone LF does not end a line and stays inside it.
    while (!text.empty()) {
        const std::size_t cr = text.find('\r');
        lines.insert(text.substr(0, cr));
        if (cr == std::string_view::npos)
            break;
        text.remove_prefix(cr + 1);
        if (!text.empty() && text.front() == '\n')
            text.remove_prefix(1);
    }
    return lines;
}

#ifdef _WIN32

using Handle = HANDLE;

std::error_code LastError()
{
    return std::error_code(static_cast<int>(::GetLastError()), std::system_category());
}

// A missing file counts as read and empty, not as an error. After a failure `content` may hold the
// part read so far.
bool ReadAll(const fs::path& path, std::string& content, std::error_code& error)
{
    const HANDLE file = ::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        const DWORD code = ::GetLastError();
        if (code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND)
            return true;
        error = std::error_code(static_cast<int>(code), std::system_category());
        return false;
    }
    char buffer[1 << 16];
    DWORD n = 0;
    bool ok = true;
    while ((ok = ::ReadFile(file, buffer, sizeof buffer, &n, nullptr)) && n > 0)
        content.append(buffer, n);
    if (!ok)
        error = LastError();
    ::CloseHandle(file);
    return ok;
}

Handle OpenForAppend(const fs::path& path, std::error_code& error)
{
    const HANDLE file = ::CreateFileW(path.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ, nullptr, OPEN_ALWAYS,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        error = LastError();
        return nullptr;
    }
    return file;
}

bool Append(Handle file, std::string_view data, std::error_code& error)
{
    while (!data.empty()) {
        DWORD written = 0;
        // WriteFile takes a 32-bit count, so large data goes in pieces of at most 1 GiB; a short
        // write leaves the rest for the next round.
        const DWORD piece = static_cast<DWORD>(std::min<std::size_t>(data.size(), 1u << 30));
        if (!::WriteFile(file, data.data(), piece, &written, nullptr)) {
            error = LastError();
            return false;
        }
        data.remove_prefix(written);
    }
    return true;
}

bool FlushAndClose(Handle file, std::error_code& error)
{
    bool ok = ::FlushFileBuffers(file);
    if (!ok)
        error = LastError();
    // The first failure is the one reported: a close error counts only when the flush succeeded.
    if (!::CloseHandle(file) && ok) {
        error = LastError();
        ok = false;
    }
    return ok;
}

#else

using Handle = int;

std::error_code LastError()
{
    return std::error_code(errno, std::generic_category());
}

bool ReadAll(const fs::path& path, std::string& content, std::error_code& error)
{
    // O_NONBLOCK keeps the open from waiting for a writer when the path is a FIFO.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        if (errno == ENOENT)
            return true;
        error = LastError();
        return false;
    }
    char buffer[1 << 16];
    bool ok = true;
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            error = LastError();
            ok = false;
        }
        if (n <= 0)
            break;
        content.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return ok;
}

// Callers must test `error`, not the result: the 0 returned on failure is also a valid descriptor
// number.
Handle OpenForAppend(const fs::path& path, std::error_code& error)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOCTTY, 0666);
    if (fd < 0) {
        error = LastError();
        return 0;
    }
    return fd;
}

bool Append(Handle fd, std::string_view data, std::error_code& error)
{
    while (!data.empty()) {
        const ssize_t n = ::write(fd, data.data(), data.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            error = LastError();
            return false;
        }
        data.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

bool FlushAndClose(Handle fd, std::error_code& error)
{
    // fsync brings out write errors that were still pending in the system's cache, before success
    // is reported.
    bool ok = ::fsync(fd) == 0;
    if (!ok)
        error = LastError();
    if (::close(fd) != 0 && ok) {
        error = LastError();
        ok = false;
    }
    return ok;
}

#endif

} // namespace

LineObserver CollectSetAsideLines(std::vector<std::string>& lines, const veltrane::ProxyList& list)
{
    // The observer holds references, so both `lines` and `list` must outlive it. For a taken line
    // it compares with the last entry of the list, so it has to run after that line was added and
    // before the next one is.
    return [&lines, &list](std::string_view line, bool taken) {
        if (taken ? list.proxyTextView(list.size() - 1) != line : !line.empty())
            lines.emplace_back(line);
    };
}

SetAsideResult AppendSetAsideLines(const fs::path& file, const std::vector<std::string>& lines)
{
    SetAsideResult result;
    if (lines.empty()) {
        result.ok = true;
        return result;
    }

    // Lines the file already holds are kept once. A file that cannot be read is appended to all the
    // same: a line kept twice costs less than a line lost.
    std::string existing;
    std::error_code error;
    if (!ReadAll(file, existing, error))
        existing.clear();
    // These views point into `existing`, which must not change from here on.
    std::unordered_set<std::string_view> known = LinesOf(existing);

    std::string added;
    for (const std::string& line : lines) {
        // The insert fails for a line in the file and for one met earlier in this call: with a in
        // the file, the lines a, b, b add b once and the count is 1.
        if (known.insert(line).second) {
            added.append(line);
            added.append("\r\n");
            ++result.added;
        }
    }
    // A file that does not end its last line would join it with the first added one.
    const std::string_view tail =
        std::string_view(existing).substr(existing.size() - std::min<std::size_t>(existing.size(), 2));
    // With "a" in the file and b to add, the block becomes "\r\nb\r\n"; after a final CR or CR LF
    // no prefix is needed. The emptiness test must come before back(), which needs a character.
    if (!added.empty() && !existing.empty() && tail.back() != '\r' && tail != "\r\n")
        added.insert(0, "\r\n");
    if (added.empty()) {
        result.ok = true;
        return result;
    }

    // A failed read leaves its code here, and the test after opening would take it for a failed
    // open.
    error.clear();
    const Handle handle = OpenForAppend(file, error);
    if (error) {
        result.error = "opening " + Display(file) + ": " + error.message();
        return result;
    }
    const char* step = "appending to ";
    bool ok = Append(handle, added, error);
    std::error_code closeError;
    // This runs after a failed append too, so the handle is closed either way, and the append
    // error is then the one kept.
    if (!FlushAndClose(handle, closeError) && ok) {
        ok = false;
        error = closeError;
        step = "flushing ";
    }
    if (!ok) {
        result.error = step + Display(file) + ": " + error.message();
        return result;
    }
    result.ok = true;
    return result;
}

} // namespace modFunctions
