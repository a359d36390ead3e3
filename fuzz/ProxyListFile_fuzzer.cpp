// The list file reader on any bytes: no crash, no undefined behaviour, no hang; every entry it
// takes passes validation and survives a save and a new read unchanged; and every line it does not
// write back as it stood is set aside, so that no line is lost.
#include "proxy/IsValidProxy.h"
#include "proxy/ProxyList.h"
#include "proxy/ProxyListFile.h"
#include "proxy/SetAsideFile.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

void check(bool condition)
{
    if (!condition)
        __builtin_trap();
}

// The lines as the reader splits them: each ends at CR LF or at a lone CR.
std::vector<std::string_view> LinesOf(std::string_view text)
{
    std::vector<std::string_view> lines;
    for (;;) {
        const std::size_t cr = text.find('\r');
        lines.push_back(text.substr(0, cr));
        if (cr == std::string_view::npos)
            return lines;
        text.remove_prefix(cr + 1);
        if (!text.empty() && text.front() == '\n')
            text.remove_prefix(1);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    veltrane::ProxyList list;
    std::vector<std::string> aside;
    const modFunctions::LineObserver collect = modFunctions::CollectSetAsideLines(aside, list);
    std::vector<std::pair<std::string_view, bool>> seen;
    const std::size_t appended =
        modFunctions::AppendProxyLines(text, list, [&](std::string_view line, bool taken) {
            seen.emplace_back(line, taken);
            collect(line, taken);
        });
    check(appended == list.size());

    // The reader reports every line, as they stand, and takes exactly the valid ones.
    const std::vector<std::string_view> lines = LinesOf(text);
    check(seen.size() == lines.size() || (text.empty() && seen.empty()));
    for (std::size_t i = 0; i < seen.size(); ++i) {
        check(seen[i].first == lines[i]);
        check(seen[i].second == modFunctions::IsValidProxy(lines[i]));
    }

    for (std::size_t row = 0; row < list.size(); ++row)
        check(modFunctions::IsValidProxy(list.proxyTextView(row)));

    // Saved and read again, the list is the same, and nothing of the saved text is set aside.
    const std::string saved = modFunctions::FormatProxyFile(list);
    veltrane::ProxyList reread;
    std::vector<std::string> asideAgain;
    modFunctions::AppendProxyLines(saved, reread, modFunctions::CollectSetAsideLines(asideAgain, reread));
    check(reread.size() == list.size());
    for (std::size_t row = 0; row < list.size(); ++row) {
        check(reread.address(row) == list.address(row));
        check(reread.port(row) == list.port(row));
    }
    check(asideAgain.empty());

    // Every line that holds anything is written back as it stood or set aside, in order.
    std::size_t entry = 0;
    std::size_t setAside = 0;
    for (const auto& [line, taken] : seen) {
        const bool verbatim = taken && list.proxyTextView(entry) == line;
        if (!verbatim && !line.empty()) {
            check(setAside < aside.size() && aside[setAside] == line);
            ++setAside;
        }
        entry += taken;
    }
    check(entry == list.size());
    check(setAside == aside.size());
    return 0;
}
