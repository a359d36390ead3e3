#include "cli/ImportCommand.h"

#include "cli/CommandOptions.h"
#include "cli/CommandText.h"
#include "cli/InterruptWatch.h"
#include "cli/ProgramListFile.h"
#include "import/ImportPlan.h"
#include "import/SourceScan.h"
#include "proxy/AtomicFile.h"
#include "proxy/InstanceLock.h"
#include "proxy/ProxyList.h"
#include "proxy/ProxyListFile.h"

#include <algorithm>
#include <filesystem>
#include <optional>
#include <ostream>

namespace veltrane {

namespace {

using import::ImportPlan;
using import::ScanResult;
using import::SourceScan;

// Lines not taken that are printed one by one; the rest are counted by reason.
constexpr std::size_t PrintedLines = 20;

enum ImportStatus : int { Added = 0, NothingAdded = 1, UsageError = 2 };

// The operands after "import", or nothing when they are not usable (said on `err`).
std::optional<CommandOptions> Parse(const std::vector<std::string>& operands, std::ostream& err)
{
    CommandOptions line(operands, {"--to"}, {"--dry-run"});
    switch (line.problemKind()) {
    case CommandOptions::Problem::None:
        break;
    case CommandOptions::Problem::UnknownOption:
        Usage("unknown option " + Quoted(line.problemOperand()) + " for import", err);
        return std::nullopt;
    case CommandOptions::Problem::MissingValue:
        Usage("--to needs a list file", err);
        return std::nullopt;
    }
    if (line.positional().empty()) {
        Usage("import needs at least one FILE to read proxies from", err);
        return std::nullopt;
    }
    return line;
}

// The line end the list file already uses (CR LF, CR or LF); CR LF for a file without one.
std::string LineEndOf(const std::string& content)
{
    const std::size_t at = content.find_first_of("\r\n");
    if (at == std::string::npos)
        return "\r\n";
    if (content[at] == '\n')
        return "\n";
    return at + 1 < content.size() && content[at + 1] == '\n' ? "\r\n" : "\r";
}

void PrintScan(const ScanResult& scan, const ImportPlan& plan, const std::vector<std::string>& files,
               std::ostream& out)
{
    out << "Found " << plan.found << (plan.found == 1 ? " proxy" : " proxies") << ": " << plan.inList
        << " already in the list, " << plan.repeated << " repeated in the text, " << plan.added.size()
        << " new\n";
    if (plan.withLogin > 0)
        out << plan.withLogin << " came with a login (user name and password), which is not used\n";
    if (scan.socks > 0)
        out << import::SocksNotTakenText(scan.socks) << "\n";
    if (scan.notTakenTotal == 0)
        return;
    out << "Lines not taken: " << scan.notTakenTotal << "\n";
    for (std::size_t r = 0; r < scan.reasonCounts.size(); ++r) {
        if (scan.reasonCounts[r] > 0)
            out << "  " << import::ReasonText(static_cast<import::NotTakenReason>(r)) << ": "
                << scan.reasonCounts[r] << "\n";
    }
    for (std::size_t i = 0; i < scan.notTaken.size() && i < PrintedLines; ++i) {
        const import::NotTakenLine& line = scan.notTaken[i];
        out << "  " << files[line.source] << ":" << line.lineNumber << ": " << import::ReasonText(line.reason)
            << ": " << line.text << "\n";
    }
    if (scan.notTakenTotal > PrintedLines)
        out << "  (" << scan.notTakenTotal - PrintedLines << " more not shown)\n";
}

// Writes in pieces of this size, so that an interrupt stops a long write within a moment.
constexpr std::size_t WritePiece = std::size_t{1} << 20;

// Appends the new entries to the list file's own bytes, in its line ends, and replaces it. An
// interrupt during the write stops it; the writer then removes its temporary file, and the list
// stays as it was.
AtomicWriteResult Append(const std::filesystem::path& listFile, const std::string& content,
                         const ImportPlan& plan, const InterruptWatch& interrupt)
{
    const std::string end = LineEndOf(content);
    std::string added;
    if (!content.empty() && content.back() != '\n' && content.back() != '\r')
        added += end;
    for (const import::FoundProxy& entry : plan.added)
        added += entry.proxyText() + end;
    return ReplaceFileAtomically(listFile, [&](const std::function<bool(std::string_view)>& sink) {
        for (const std::string_view text : {std::string_view(content), std::string_view(added)}) {
            for (std::size_t at = 0; at < text.size(); at += WritePiece) {
                if (interrupt.interrupted() || !sink(text.substr(at, WritePiece)))
                    return false;
            }
        }
        return !interrupt.interrupted();
    });
}

} // namespace

std::string ImportCommandHelp()
{
    return "  import FILE... [--to LIST] [--dry-run]\n"
           "                    find every HTTP proxy (IPv4 address and port) in the files:\n"
           "                    web pages, CSV, JSON, YAML, XML, address:port or address\n"
           "                    port lines; print what was found and why other lines were\n"
           "                    not taken (logins masked); add the new ones to LIST\n"
           "                    (default: Veltrane's own list, which is refused while\n"
           "                    Veltrane runs); --dry-run changes nothing\n";
}

int RunImportCommand(const std::vector<std::string>& operands, std::ostream& out, std::ostream& err)
{
    const std::optional<CommandOptions> line = Parse(operands, err);
    if (!line)
        return UsageError;
    const std::vector<std::string>& files = line->positional();
    const std::optional<std::string> to = line->value("--to");
    const bool dryRun = line->flag("--dry-run");

    std::vector<std::filesystem::path> paths;
    for (const std::string& file : files)
        paths.push_back(PathFromUtf8(file));
    const SourceScan scanned = import::ScanFiles(paths);
    if (scanned.status != import::SourceStatus::Scanned) {
        err << "veltrane-proxy: " << import::SourceProblem(scanned, files[scanned.source]) << "\n";
        return UsageError;
    }
    const ScanResult& scan = scanned.result;

    const std::filesystem::path listFile = to ? PathFromUtf8(*to) : ProgramListFile(RunningProgramFolder());
    // Held from the read to the replacement, so that no Veltrane starts on the list in between (it
    // would save the list it read over this import when it ends).
    InstanceLock lock(InstanceLock::For(listFile));
    const bool ownedByVeltrane = !dryRun && lock.tryLock() == InstanceLock::Result::HeldByAnother;
    std::string content;
    const modFunctions::ReadResult read = modFunctions::ReadWholeFile(listFile, content);
    if (read.status == modFunctions::ReadStatus::Unreadable) {
        err << "veltrane-proxy: cannot read the proxy list " << Quoted(Utf8Of(listFile)) << ": " << read.error
            << "\n";
        return UsageError;
    }
    // A list file of LF lines (written by another tool) is judged line by line too.
    ProxyList list;
    std::string lines = content;
    if (LineEndOf(content) == "\n")
        std::replace(lines.begin(), lines.end(), '\n', '\r');
    modFunctions::AppendProxyLines(lines, list);
    const ImportPlan plan = import::PlanImport(scan, list);
    PrintScan(scan, plan, files, out);

    if (plan.found == 0) {
        err << "veltrane-proxy: no proxy found\n";
        return NothingAdded;
    }
    if (plan.added.empty()) {
        out << "Nothing to add to " << Utf8Of(listFile) << "\n";
        return NothingAdded;
    }
    const std::size_t count = plan.added.size();
    const std::string proxies = count == 1 ? " proxy" : " proxies";
    if (dryRun) {
        out << "Would add " << count << proxies << " to " << Utf8Of(listFile)
            << " (dry run: nothing changed)\n";
        return Added;
    }
    // The window saves its own list when it ends: what was added here would be lost then.
    if (ownedByVeltrane) {
        err << "veltrane-proxy: Veltrane is running and owns the list " << Quoted(Utf8Of(listFile))
            << "; it saves its own list when it ends, which would undo this import. Import from its "
               "window instead (File menu, Import Proxies...), or give another list with --to\n";
        return NothingAdded;
    }
    // An interrupt held over the write ends the process when the watch ends, with the list whole
    // (as it was, or with the import): what was said is on its way out before.
    const InterruptWatch interrupt;
    const AtomicWriteResult written = Append(listFile, content, plan, interrupt);
    if (!written.ok) {
        err << "veltrane-proxy: the list was not changed: "
            << (interrupt.interrupted() ? std::string("interrupted") : written.error) << std::endl;
        return NothingAdded;
    }
    out << "Added " << count << proxies << " to " << Utf8Of(listFile) << std::endl;
    return Added;
}

} // namespace veltrane
