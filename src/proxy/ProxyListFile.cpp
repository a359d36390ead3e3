#include "proxy/ProxyListFile.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <new>
#include <stdexcept>
#include <string_view>
#include <system_error>

#ifdef _WIN32
#include <cstdio>
#include <fcntl.h>
#include <io.h>
#include <process.h>
#include <sys/stat.h>
#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#else
#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "proxy/IsValidProxy.h"
#include "proxy/ProxyFields.h"

namespace modFunctions {

namespace {

std::string Reason(int error)
{
    return std::generic_category().message(error);
}

// Lines end at CR LF or at a lone CR; a lone LF is part of the line.
std::size_t CountLines(std::string_view text)
{
    return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\r')) + 1;
}

// The file is written in slices of this size, so saving a large list needs no copy of it all.
constexpr std::size_t WriteChunk = 1 << 20;

template <typename Sink> bool FormatInChunks(const veltrane::ProxyList& list, Sink&& sink)
{
    std::string buffer;
    buffer.reserve(WriteChunk + 64);
    for (std::size_t row = 0; row < list.size(); ++row) {
        const std::string_view text = list.proxyTextView(row);
        if (buffer.size() + text.size() + 2 > WriteChunk && !buffer.empty()) {
            if (!sink(std::string_view(buffer)))
                return false;
            buffer.clear();
        }
        buffer.append(text);
        buffer.append("\r\n");
    }
    return buffer.empty() || sink(std::string_view(buffer));
}

// A name for the temporary file beside the target. Process id and a counter keep concurrent saves
// apart; a name left behind by a killed save is skipped because the file is created exclusively.
std::string TemporaryName(const std::filesystem::path& target)
{
    static std::atomic<unsigned> counter{0};
#ifdef _WIN32
    const auto pid = static_cast<unsigned long long>(_getpid());
#else
    const auto pid = static_cast<unsigned long long>(getpid());
#endif
    return "." + target.filename().string() + ".tmp-" + std::to_string(pid) + "-" +
           std::to_string(counter.fetch_add(1));
}

} // namespace

std::size_t AppendProxyLines(std::string_view text, veltrane::ProxyList& list)
{
    if (text.empty())
        return 0;
    // One reservation up front: a line never stores more than its own bytes. Room that invalid
    // lines leave unused is never touched, so it costs address space, not memory.
    list.reserve(list.size() + CountLines(text), list.textBytes() + text.size());

    std::size_t appended = 0;
    const char* p = text.data();
    const char* const end = p + text.size();
    while (p <= end) {
        const char* cr = static_cast<const char*>(std::memchr(p, '\r', static_cast<std::size_t>(end - p)));
        const char* lineEnd = cr ? cr : end;
        const std::string_view line(p, static_cast<std::size_t>(lineEnd - p));
        if (IsValidProxy(line)) {
            const ProxyFields fields = *SplitProxyText(line);
            list.append(fields.address, fields.port);
            ++appended;
        }
        if (!cr)
            break;
        p = cr + 1;
        if (p != end && *p == '\n')
            ++p;
    }
    return appended;
}

#ifndef _WIN32

namespace {

// Reads a whole regular file. Anything else (a folder, a pipe, a device) counts as unreadable: a
// pipe would block start-up and a device may never end.
ReadResult ReadWholeFile(const std::filesystem::path& path, std::string& content)
{
    ReadResult result;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        const int error = errno;
        result.status = (error == ENOENT || error == ENOTDIR) ? ReadStatus::Missing : ReadStatus::Unreadable;
        if (result.status == ReadStatus::Unreadable)
            result.error = Reason(error);
        return result;
    }

    result.status = ReadStatus::Unreadable;
    struct stat info = {};
    if (::fstat(fd, &info) != 0) {
        result.error = Reason(errno);
    } else if (S_ISDIR(info.st_mode)) {
        result.error = Reason(EISDIR);
    } else if (!S_ISREG(info.st_mode)) {
        result.error = "Not a regular file";
    } else {
        // One byte more than the size lets a file that did not change end in a single read.
        std::size_t capacity = static_cast<std::size_t>(info.st_size) + 1;
        content.resize(capacity);
        std::size_t used = 0;
        for (;;) {
            if (used == capacity) {
                capacity *= 2;
                content.resize(capacity);
            }
            const ssize_t n = ::read(fd, content.data() + used, capacity - used);
            if (n < 0) {
                if (errno == EINTR)
                    continue;
                result.error = Reason(errno);
                break;
            }
            if (n == 0) {
                result.status = ReadStatus::Read;
                break;
            }
            used += static_cast<std::size_t>(n);
        }
        content.resize(result.status == ReadStatus::Read ? used : 0);
    }
    ::close(fd);
    if (result.status != ReadStatus::Read)
        std::string().swap(content);
    return result;
}

bool WriteAll(int fd, std::string_view data, int& error)
{
    while (!data.empty()) {
        const ssize_t n = ::write(fd, data.data(), data.size());
        if (n < 0) {
            if (errno == EINTR)
                continue;
            error = errno;
            return false;
        }
        data.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

} // namespace

namespace {

// Temporary files of saves whose process died (killed mid-save) would pile up beside the list; once
// a save succeeded they hold nothing worth keeping. Files of a process that still runs are left alone.
void RemoveStaleTemporaries(const std::filesystem::path& folder, const std::filesystem::path& target)
{
    const std::string prefix = "." + target.filename().string() + ".tmp-";
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
        const std::string name = entry.path().filename().string();
        if (name.compare(0, prefix.size(), prefix) != 0)
            continue;
        const std::string_view rest = std::string_view(name).substr(prefix.size());
        const std::size_t dash = rest.find('-');
        unsigned long long pid = 0;
        const auto [end, parseError] =
            std::from_chars(rest.data(), rest.data() + std::min(dash, rest.size()), pid);
        if (parseError != std::errc() || end != rest.data() + std::min(dash, rest.size()) || pid == 0)
            continue;
        if (::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH)
            ::unlink(entry.path().c_str());
    }
}

} // namespace

WriteResult WriteProxyFileAtomically(const std::filesystem::path& path, const veltrane::ProxyList& list)
{
    WriteResult result;

    // A backup file that is a link to a file elsewhere stays a link: the file it points at is replaced.
    std::filesystem::path target = path;
    std::error_code ec;
    if (std::filesystem::is_symlink(path, ec)) {
        const std::filesystem::path resolved = std::filesystem::canonical(path, ec);
        if (!ec)
            target = resolved;
    }
    std::filesystem::path folder = target.parent_path();
    if (folder.empty())
        folder = ".";

    // The temporary file starts with the mode of the file it replaces, or the usual mode of a new one.
    struct stat old = {};
    const bool hadFile = ::stat(target.c_str(), &old) == 0 && S_ISREG(old.st_mode);

    std::filesystem::path temporary;
    int fd = -1;
    for (unsigned attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temporary = folder / TemporaryName(target);
        fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666);
        if (fd < 0 && errno != EEXIST)
            break;
    }
    if (fd < 0) {
        result.error = "cannot create a file in " + folder.string() + ": " + Reason(errno);
        return result;
    }

    int error = 0;
    const char* step = "writing";
    bool ok = true;
    if (hadFile && ::fchmod(fd, old.st_mode & 07777) != 0) {
        ok = false;
        error = errno;
        step = "setting the mode of";
    }
    if (ok) {
        // The save runs during shutdown: running out of memory is a failed save, not a crash.
        try {
            ok = FormatInChunks(list, [&](std::string_view chunk) { return WriteAll(fd, chunk, error); });
        } catch (const std::bad_alloc&) {
            ok = false;
            error = ENOMEM;
        }
    }
    if (ok && ::fsync(fd) != 0) {
        ok = false;
        error = errno;
        step = "flushing";
    }
    if (::close(fd) != 0 && ok) {
        ok = false;
        error = errno;
        step = "closing";
    }
    if (ok && ::rename(temporary.c_str(), target.c_str()) != 0) {
        ok = false;
        error = errno;
        step = "replacing";
    }
    if (!ok) {
        ::unlink(temporary.c_str());
        result.error = std::string(step) + " " + target.string() + ": " + Reason(error);
        return result;
    }

    RemoveStaleTemporaries(folder, path);

    // Make the rename itself durable. The new file is already in place, so a folder that cannot be
    // synced (some file systems refuse) does not turn the save into a failure.
    const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    result.ok = true;
    return result;
}

#else // _WIN32

namespace {

ReadResult ReadWholeFile(const std::filesystem::path& path, std::string& content)
{
    ReadResult result;
    std::error_code ec;
    const auto status = std::filesystem::status(path, ec);
    if (status.type() == std::filesystem::file_type::not_found) {
        result.status = ReadStatus::Missing;
        return result;
    }
    result.status = ReadStatus::Unreadable;
    if (status.type() == std::filesystem::file_type::directory) {
        result.error = Reason(EISDIR);
        return result;
    }
    FILE* file = ::_wfopen(path.c_str(), L"rb");
    if (!file) {
        result.error = Reason(errno);
        return result;
    }
    char buffer[1 << 16];
    for (;;) {
        const std::size_t n = std::fread(buffer, 1, sizeof buffer, file);
        content.append(buffer, n);
        if (n < sizeof buffer) {
            if (std::ferror(file))
                result.error = Reason(errno ? errno : EIO);
            else
                result.status = ReadStatus::Read;
            break;
        }
    }
    std::fclose(file);
    if (result.status != ReadStatus::Read)
        std::string().swap(content);
    return result;
}

} // namespace

WriteResult WriteProxyFileAtomically(const std::filesystem::path& path, const veltrane::ProxyList& list)
{
    WriteResult result;
    std::filesystem::path folder = path.parent_path();
    if (folder.empty())
        folder = ".";

    std::filesystem::path temporary;
    int fd = -1;
    for (unsigned attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temporary = folder / TemporaryName(path);
        fd = ::_wopen(temporary.c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY, _S_IREAD | _S_IWRITE);
        if (fd < 0 && errno != EEXIST)
            break;
    }
    if (fd < 0) {
        result.error = "cannot create a file in " + folder.string() + ": " + Reason(errno);
        return result;
    }

    int error = 0;
    bool ok = false;
    try {
        ok = FormatInChunks(list, [&](std::string_view chunk) {
            while (!chunk.empty()) {
                const unsigned piece = static_cast<unsigned>(std::min<std::size_t>(chunk.size(), 1u << 30));
                const int n = ::_write(fd, chunk.data(), piece);
                if (n < 0) {
                    error = errno;
                    return false;
                }
                chunk.remove_prefix(static_cast<std::size_t>(n));
            }
            return true;
        });
    } catch (const std::bad_alloc&) {
        error = ENOMEM;
    }
    if (ok && ::_commit(fd) != 0) {
        ok = false;
        error = errno;
    }
    if (::_close(fd) != 0 && ok) {
        ok = false;
        error = errno;
    }
    std::error_code ec;
    // Replaces an existing file in one step, and returns only once the move is on the disk.
    if (ok &&
        !::MoveFileExW(temporary.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        const std::error_code moveError(static_cast<int>(::GetLastError()), std::system_category());
        std::filesystem::remove(temporary, ec);
        result.error = "replacing " + path.string() + ": " + moveError.message();
        return result;
    }
    if (!ok) {
        std::filesystem::remove(temporary, ec);
        result.error = "writing " + path.string() + ": " + Reason(error);
        return result;
    }
    result.ok = true;
    return result;
}

#endif // _WIN32

ReadResult AppendProxyFile(const std::filesystem::path& path, veltrane::ProxyList& list)
{
    // A file too big for the memory left is unreadable too; it must neither stop the program nor
    // leave part of itself in the list.
    const std::size_t before = list.size();
    ReadResult result;
    try {
        std::string content;
        result = ReadWholeFile(path, content);
        if (result.status == ReadStatus::Read)
            result.appended = AppendProxyLines(content, list);
    } catch (const std::bad_alloc&) {
        list.truncate(before);
        result = ReadResult{ReadStatus::Unreadable, 0, Reason(ENOMEM)};
    } catch (const std::length_error&) {
        list.truncate(before);
        result = ReadResult{ReadStatus::Unreadable, 0, Reason(EFBIG)};
    }
    return result;
}

std::string FormatProxyFile(const veltrane::ProxyList& list)
{
    std::size_t total = 0;
    for (std::size_t row = 0; row < list.size(); ++row)
        total += list.proxyTextView(row).size() + 2;
    std::string out;
    out.reserve(total);
    for (std::size_t row = 0; row < list.size(); ++row) {
        out.append(list.proxyTextView(row));
        out.append("\r\n");
    }
    return out;
}

} // namespace modFunctions
