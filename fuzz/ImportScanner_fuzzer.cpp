// The import scanner over any bytes: no crash, every proxy it returns passes the list's validation,
// every excerpt is UTF-8, and the pieces the text comes in change nothing.
#include "import/ProxyScanner.h"
#include "import/TextDecoder.h"
#include "import/TextExcerpt.h"
#include "proxy/IsValidProxy.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

using namespace veltrane::import;

ScanResult Scan(std::string_view bytes, std::size_t piece)
{
    TextDecoder decoder;
    ProxyScanner scanner;
    scanner.beginSource(0);
    for (std::size_t at = 0; at < bytes.size(); at += piece) {
        const std::string_view text = decoder.decode(bytes.substr(at, piece));
        if (decoder.binary())
            return {};
        scanner.feed(text);
    }
    const std::string_view rest = decoder.finish();
    if (decoder.binary())
        return {};
    scanner.feed(rest);
    scanner.endSource();
    return scanner.takeResult();
}

void Check(bool condition)
{
    if (!condition)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    // The first byte picks the size of the pieces; the rest is the text.
    const std::size_t piece = 1 + data[0] % 64;
    const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
    const ScanResult whole = Scan(bytes, bytes.size() + 1);
    for (const FoundProxy& entry : whole.entries)
        Check(modFunctions::IsValidProxy(entry.proxyText()));
    for (const NotTakenLine& line : whole.notTaken)
        Check(IsUtf8(line.text) && line.lineNumber >= 1 && line.lineNumber <= whole.lines);
    Check(whole.found == whole.entries.size() + whole.repeated);
    Check(whole.withLogin <= whole.found);

    const ScanResult pieces = Scan(bytes, piece);
    Check(pieces.found == whole.found && pieces.repeated == whole.repeated && pieces.lines == whole.lines);
    Check(pieces.entries.size() == whole.entries.size());
    for (std::size_t i = 0; i < whole.entries.size(); ++i)
        Check(pieces.entries[i].address == whole.entries[i].address &&
              pieces.entries[i].port == whole.entries[i].port);
    Check(pieces.notTakenTotal == whole.notTakenTotal && pieces.reasonCounts == whole.reasonCounts);
    return 0;
}
