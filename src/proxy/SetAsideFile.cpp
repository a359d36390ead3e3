#include "proxy/SetAsideFile.h"

#include <algorithm>
#include <new>
#include <system_error>
#include <unordered_set>

#include "proxy/NativeFile.h"

namespace modFunctions {

namespace fs = std::filesystem;
namespace native = veltrane::native;

namespace {

std::unordered_set<std::string_view> LinesOf(std::string_view text)
{
    std::unordered_set<std::string_view> lines;
    ForEachLine(text, [&lines](std::string_view line) { lines.insert(line); });
    return lines;
}

} // namespace

LineObserver CollectSetAsideLines(std::vector<std::string>& lines, const veltrane::ProxyList& list)
{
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
    ReadWholeFile(file, existing);
    std::unordered_set<std::string_view> known = LinesOf(existing);

    std::string added;
    for (const std::string& line : lines) {
        if (known.insert(line).second) {
            added.append(line);
            added.append("\r\n");
            ++result.added;
        }
    }
    // A file that does not end its last line would join it with the first added one.
    const std::string_view tail =
        std::string_view(existing).substr(existing.size() - std::min<std::size_t>(existing.size(), 2));
    if (!added.empty() && !existing.empty() && tail.back() != '\r' && tail != "\r\n")
        added.insert(0, "\r\n");
    if (added.empty()) {
        result.ok = true;
        return result;
    }

    std::error_code error;
    const native::Handle handle = native::OpenForAppend(file, error);
    if (handle == native::NoHandle()) {
        result.error = "opening " + native::Display(file) + ": " + error.message();
        return result;
    }
    const char* step = "appending to ";
    bool ok = native::WriteAll(handle, added, error);
    if (ok && !native::Flush(handle, error)) {
        ok = false;
        step = "flushing ";
    }
    std::error_code closeError;
    if (!native::Close(handle, closeError) && ok) {
        ok = false;
        error = closeError;
        step = "closing ";
    }
    if (!ok) {
        result.error = step + native::Display(file) + ": " + error.message();
        return result;
    }
    result.ok = true;
    return result;
}

SetAsideResult SetAsideAllLines(const fs::path& listFile, const fs::path& setAsideFile)
{
    // Runs during the save at exit: a list file too big for the memory left is a failure, not a crash.
    try {
        std::string content;
        const ReadResult read = ReadWholeFile(listFile, content);
        if (read.status == ReadStatus::Unreadable) {
            SetAsideResult result;
            result.error = "reading " + native::Display(listFile) + ": " + read.error;
            return result;
        }
        std::vector<std::string> lines;
        ForEachLine(content, [&lines](std::string_view line) {
            if (!line.empty())
                lines.emplace_back(line);
        });
        return AppendSetAsideLines(setAsideFile, lines);
    } catch (const std::bad_alloc&) {
        SetAsideResult result;
        result.error = "reading " + native::Display(listFile) + ": " +
                       std::make_error_code(std::errc::not_enough_memory).message();
        return result;
    }
}

} // namespace modFunctions
