/*
 * Turns one finished scan into the texts, counts and entries an import window needs. The
 * constructor does the work once: it keeps the scan's result and plans it against the list, and
 * the accessors only format what those two members hold. The list is not compared again
 * afterwards, so a preview has to be built anew to take account of a changed list. Without a
 * successful scan the counts and headings come back as empty strings.
 */
#include "window/ImportPreview.h"

#include "import/NotTaken.h"
#include "proxy/ProxyList.h"

#include <algorithm>

namespace veltrane::window {

namespace {

std::string Number(std::uint64_t n)
{
    return std::to_string(n);
}

// "Lines not taken: 7", "Lines not taken: 900 (the first 200 are shown)".
std::string Heading(const char* what, std::uint64_t total, std::size_t shown, const char* how)
{
    // The conversion to std::string comes first because two plain character pointers cannot be
    // joined with +.
    std::string text = std::string(what) + ": " + Number(total);
    // The note appears only when something is left out: 200 of 200 gives the bare count, 201 with
    // 200 shown adds it.
    if (total > shown)
        text += " (the first " + Number(shown) + " are " + how + ")";
    return text;
}

} // namespace

std::string ImportPreview::Reading(const std::string& sourceName)
{
    return "Reading " + sourceName + "...";
}

ImportPreview::ImportPreview(const veltrane::import::SourceScan& scan, const veltrane::ProxyList& list,
                             std::string sourceName)
    : m_sourceName(std::move(sourceName))
{
    // From here on the name is read from m_sourceName, as the parameter has been moved from.
    if (scan.status != veltrane::import::SourceStatus::Scanned) {
        m_sourceLine = veltrane::import::SourceProblem(scan, m_sourceName) + ".";
        return;
    }
    m_scanned = true;
    m_result = scan.result;
    m_plan = veltrane::import::PlanImport(m_result, list);
    m_sourceLine = "Read " + m_sourceName + ": " + Number(m_result.lines) + " lines.";
}

std::string ImportPreview::found() const
{
    // An empty string means nothing was scanned, while a scan that found no proxies gives "0".
    return m_scanned ? Number(m_plan.found) : std::string();
}

std::string ImportPreview::inList() const
{
    return m_scanned ? Number(m_plan.inList) : std::string();
}

std::string ImportPreview::repeated() const
{
    return m_scanned ? Number(m_plan.repeated) : std::string();
}

std::string ImportPreview::newCount() const
{
    return m_scanned ? Number(m_plan.added.size()) : std::string();
}

std::string ImportPreview::loginsLine() const
{
    if (!m_scanned || m_plan.withLogin == 0)
        return {};
    return Number(m_plan.withLogin) + " came with a login (user name and password); logins are not used.";
}

std::string ImportPreview::socksLine() const
{
    return m_scanned ? veltrane::import::SocksNotTakenText(m_result.socks) : std::string();
}

std::string ImportPreview::notTakenHeading() const
{
    if (!m_scanned)
        return {};
    // The shown number must be worked out as in notTakenLines(), or the heading would disagree
    // with the lines under it. The total is a separate count, so it can exceed the lines held.
    return Heading("Lines not taken", m_result.notTakenTotal, std::min(m_result.notTaken.size(), ShownLines),
                   "shown");
}

std::vector<std::string> ImportPreview::notTakenLines() const
{
    std::vector<std::string> lines;
    const std::size_t shown = std::min(m_result.notTaken.size(), ShownLines);
    for (std::size_t i = 0; i < shown; ++i) {
        const veltrane::import::NotTakenLine& line = m_result.notTaken[i];
        lines.push_back("Line " + Number(line.lineNumber) + ": " +
                        std::string(veltrane::import::ReasonText(line.reason)) + " - " + line.text);
    }
    return lines;
}

std::string ImportPreview::addHeading() const
{
    if (!m_scanned)
        return {};
    return Heading("Entries to add", m_plan.added.size(), std::min(m_plan.added.size(), ListedEntries),
                   "listed");
}

std::vector<std::string> ImportPreview::addLines() const
{
    std::vector<std::string> lines;
    // With 350 entries planned this lists 300, while entries() still returns all 350.
    const std::size_t shown = std::min(m_plan.added.size(), ListedEntries);
    lines.reserve(shown);
    for (std::size_t i = 0; i < shown; ++i)
        lines.push_back(m_plan.added[i].proxyText());
    return lines;
}

std::vector<std::pair<std::string, std::string>> ImportPreview::entries() const
{
    std::vector<std::pair<std::string, std::string>> entries;
    entries.reserve(m_plan.added.size());
    for (const veltrane::import::FoundProxy& entry : m_plan.added)
        entries.emplace_back(entry.addressText(), entry.portText());
    return entries;
}

std::string ImportPreview::logLine() const
{
    // The number is the size of the plan, the same entries that entries() hands out.
    return "=> Proxies imported from " + m_sourceName + ": " + Number(m_plan.added.size()) + " added..";
}

} // namespace veltrane::window
