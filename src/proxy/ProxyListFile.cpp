#include "proxy/ProxyListFile.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>
#include <new>
#include <stdexcept>
#include <string_view>
#include <system_error>

#ifdef _WIN32
#include <cstdio>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "proxy/AtomicFile.h"
#include "proxy/IsValidProxy.h"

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

} // namespace

std::size_t AppendProxyLines(std::string_view text, veltrane::ProxyList& list, const LineObserver& observe)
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
        const std::size_t appendedBefore = appended;
        if (IsValidProxy(line)) {
            const std::size_t colon = line.find(':');
            const std::string_view rest = line.substr(colon + 1);
            list.append(line.substr(0, colon), rest.substr(0, rest.find(':')));
            ++appended;
        }
        if (observe)
            observe(line, appended != appendedBefore);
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

} // namespace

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

#endif // _WIN32

ReadResult AppendProxyFile(const std::filesystem::path& path, veltrane::ProxyList& list,
                           const LineObserver& observe)
{
    // A file too big for the memory left is unreadable too; it must neither stop the program nor
    // leave part of itself in the list.
    const std::size_t before = list.size();
    ReadResult result;
    try {
        std::string content;
        result = ReadWholeFile(path, content);
        if (result.status == ReadStatus::Read)
            result.appended = AppendProxyLines(content, list, observe);
    } catch (const std::bad_alloc&) {
        list.truncate(before);
        result = ReadResult{ReadStatus::Unreadable, 0, Reason(ENOMEM)};
    } catch (const std::length_error&) {
        list.truncate(before);
        result = ReadResult{ReadStatus::Unreadable, 0, Reason(EFBIG)};
    }
    return result;
}

WriteResult WriteProxyFileAtomically(const std::filesystem::path& path, const veltrane::ProxyList& list)
{
    const auto saved = veltrane::ReplaceFileAtomically(
        path, [&](const std::function<bool(std::string_view)>& sink) { return FormatInChunks(list, sink); });
    return WriteResult{saved.ok, saved.error};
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
