#include "import/SourceScan.h"

#include "import/ProxyScanner.h"
#include "import/TextDecoder.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <system_error>
#include <vector>

namespace veltrane::import {

namespace fs = std::filesystem;

namespace {

struct FileCloser
{
    void operator()(std::FILE* file) const { std::fclose(file); }
};

std::FILE* OpenForReading(const fs::path& path)
{
#ifdef _WIN32
    return ::_wfopen(path.c_str(), L"rb");
#else
    return std::fopen(path.c_str(), "rb");
#endif
}

// Feeds one piece through the decoder into the scanner; false once the input shows to be binary.
bool FeedPiece(TextDecoder& decoder, ProxyScanner& scanner, std::string_view bytes)
{
    const std::string_view text = decoder.decode(bytes);
    if (decoder.binary())
        return false;
    scanner.feed(text);
    return true;
}

SourceScan Stopped(SourceStatus status, std::string error = {})
{
    SourceScan scan;
    scan.status = status;
    scan.error = std::move(error);
    return scan;
}

// The decoder's last bytes and the input's end; false when the input shows to be binary there.
bool FinishSource(TextDecoder& decoder, ProxyScanner& scanner)
{
    const std::string_view rest = decoder.finish();
    if (decoder.binary())
        return false;
    scanner.feed(rest);
    scanner.endSource();
    return true;
}

SourceScan Scanned(ProxyScanner& scanner)
{
    SourceScan scan;
    scan.result = scanner.takeResult();
    return scan;
}

// Reads one file, through a decoder of its own, into the scanner as its current input: Scanned
// (with nothing in the result yet), or why not.
SourceScan FeedFile(const fs::path& path, ProxyScanner& scanner, const ScanProgress& progress)
{
    std::error_code ec;
    const fs::file_status status = fs::status(path, ec);
    if (status.type() == fs::file_type::not_found)
        return Stopped(SourceStatus::Missing);
    if (status.type() == fs::file_type::directory)
        return Stopped(SourceStatus::Unreadable, std::make_error_code(std::errc::is_a_directory).message());
    if (ec)
        return Stopped(SourceStatus::Unreadable, ec.message());
    if (status.type() != fs::file_type::regular)
        return Stopped(SourceStatus::Unreadable, "not a regular file");
    const std::uint64_t total = fs::file_size(path, ec);

    const std::unique_ptr<std::FILE, FileCloser> file(OpenForReading(path));
    if (!file)
        return Stopped(SourceStatus::Unreadable, std::generic_category().message(errno));

    TextDecoder decoder;
    std::vector<char> buffer(ScanChunk);
    std::uint64_t done = 0;
    for (;;) {
        const std::size_t n = std::fread(buffer.data(), 1, buffer.size(), file.get());
        if (n > 0 && !FeedPiece(decoder, scanner, std::string_view(buffer.data(), n)))
            return Stopped(SourceStatus::Binary);
        done += n;
        if (n < buffer.size()) {
            if (std::ferror(file.get()))
                return Stopped(SourceStatus::Unreadable,
                               std::generic_category().message(errno ? errno : EIO));
            break;
        }
        if (progress && !progress(done, total))
            return Stopped(SourceStatus::Cancelled);
    }
    if (!FinishSource(decoder, scanner))
        return Stopped(SourceStatus::Binary);
    if (progress)
        progress(done, done);
    return SourceScan{};
}

} // namespace

SourceScan ScanFile(const fs::path& path, const ScanProgress& progress)
{
    return ScanFiles({path}, progress);
}

SourceScan ScanFiles(const std::vector<fs::path>& paths, const ScanProgress& progress)
{
    ProxyScanner scanner;
    for (std::size_t i = 0; i < paths.size(); ++i) {
        const auto source = static_cast<std::uint32_t>(i);
        scanner.beginSource(source);
        SourceScan scan = FeedFile(paths[i], scanner, progress);
        if (scan.status != SourceStatus::Scanned) {
            scan.source = source;
            return scan;
        }
    }
    return Scanned(scanner);
}

SourceScan ScanText(std::string_view text, const ScanProgress& progress)
{
    TextDecoder decoder;
    ProxyScanner scanner;
    scanner.beginSource(0);
    for (std::size_t at = 0; at < text.size(); at += ScanChunk) {
        if (!FeedPiece(decoder, scanner, text.substr(at, ScanChunk)))
            return Stopped(SourceStatus::Binary);
        if (progress && !progress(std::min(at + ScanChunk, text.size()), text.size()))
            return Stopped(SourceStatus::Cancelled);
    }
    if (!FinishSource(decoder, scanner))
        return Stopped(SourceStatus::Binary);
    return Scanned(scanner);
}

std::string SourceProblem(const SourceScan& scan, std::string_view name)
{
    const std::string quoted = "\"" + std::string(name) + "\"";
    switch (scan.status) {
    case SourceStatus::Scanned:
        return {};
    case SourceStatus::Missing:
        return "there is no file " + quoted;
    case SourceStatus::Unreadable:
        return "cannot read " + quoted + ": " + scan.error;
    case SourceStatus::Binary:
        return quoted + " is not a text file (it holds NUL bytes); UTF-16 text needs its byte-order mark";
    case SourceStatus::Cancelled:
        return "the import of " + quoted + " was cancelled";
    }
    return {};
}

} // namespace veltrane::import
