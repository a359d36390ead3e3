#include "import/SourceScan.h"

#include "import/AddressSet.h"
#include "import/ProxyScanner.h"
#include "import/TextDecoder.h"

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

SourceScan Finish(TextDecoder& decoder, ProxyScanner& scanner)
{
    SourceScan scan;
    const std::string_view rest = decoder.finish();
    if (decoder.binary()) {
        scan.status = SourceStatus::Binary;
        return scan;
    }
    scanner.feed(rest);
    scanner.endSource();
    scan.result = scanner.takeResult();
    return scan;
}

SourceScan Stopped(SourceStatus status, std::string error = {})
{
    SourceScan scan;
    scan.status = status;
    scan.error = std::move(error);
    return scan;
}

} // namespace

SourceScan ScanFile(const fs::path& path, std::uint32_t source, const ScanProgress& progress)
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
    ProxyScanner scanner;
    scanner.beginSource(source);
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
    SourceScan scan = Finish(decoder, scanner);
    if (progress && scan.status == SourceStatus::Scanned)
        progress(done, done);
    return scan;
}

SourceScan ScanText(std::string_view text, std::uint32_t source, const ScanProgress& progress)
{
    TextDecoder decoder;
    ProxyScanner scanner;
    scanner.beginSource(source);
    for (std::size_t at = 0; at < text.size(); at += ScanChunk) {
        if (!FeedPiece(decoder, scanner, text.substr(at, ScanChunk)))
            return Stopped(SourceStatus::Binary);
        if (progress && !progress(std::min(at + ScanChunk, text.size()), text.size()))
            return Stopped(SourceStatus::Cancelled);
    }
    return Finish(decoder, scanner);
}

void MergeScans(ScanResult& into, ScanResult&& later, std::size_t keptNotTakenLines)
{
    AddressSet seen;
    for (const FoundProxy& entry : into.entries)
        seen.insert(entry.address);
    for (const FoundProxy& entry : later.entries) {
        if (seen.insert(entry.address))
            into.entries.push_back(entry);
        else
            ++into.repeated;
    }
    into.found += later.found;
    into.repeated += later.repeated;
    into.withLogin += later.withLogin;
    for (NotTakenLine& line : later.notTaken) {
        if (into.notTaken.size() >= keptNotTakenLines)
            break;
        into.notTaken.push_back(std::move(line));
    }
    into.notTakenTotal += later.notTakenTotal;
    for (std::size_t i = 0; i < into.reasonCounts.size(); ++i)
        into.reasonCounts[i] += later.reasonCounts[i];
    into.lines += later.lines;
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
