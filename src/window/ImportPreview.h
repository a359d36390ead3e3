#pragma once

#include "import/ImportPlan.h"
#include "import/SourceScan.h"

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace veltrane {
class ProxyList;
}

namespace veltrane::window {

// The import window's texts and what it shows of a finished scan: where the text came from, the
// counts, the SOCKS proxies left out, the lines not taken with their reasons, the entries it will add
// and the activity log's line once they are added. Every front-end's import window shows these as
// they are.
class ImportPreview final
{
public:
    // The most lines not taken, and entries to add, the window lists; the counts tell the rest.
    static constexpr std::size_t ShownLines = 200;
    static constexpr std::size_t ListedEntries = 300;

    static constexpr const char* Title = "Veltrane - Import Proxies";
    static constexpr const char* FromFileCaption = "From a File...";
    static constexpr const char* FromClipboardCaption = "From the Clipboard";
    static constexpr const char* AddCaption = "Add";
    static constexpr const char* CancelCaption = "Cancel";
    static constexpr const char* FoundLabel = "Found:";
    static constexpr const char* InListLabel = "Already in the list:";
    static constexpr const char* RepeatedLabel = "Repeated in the text:";
    static constexpr const char* NewLabel = "New:";
    static constexpr const char* FileDialogTitle = "Import proxies from a file";
    static constexpr const char* FileFilter =
        "Web pages, lists, CSV and JSON|*.txt;*.htm;*.html;*.csv;*.tsv;*.json;*.conf|All files (*)|*";
    static constexpr const char* ClipboardName = "the clipboard";
    // Before anything is read.
    static constexpr const char* Prompt =
        "Choose where to read proxies from: a file (a web page, CSV, JSON or a "
        "list) or text copied to the clipboard.";
    static std::string Reading(const std::string& sourceName);

    ImportPreview() = default;
    ImportPreview(const veltrane::import::SourceScan& scan, const veltrane::ProxyList& list,
                  std::string sourceName);

    // "Read proxies.html: 12 lines.", or why the source gave nothing.
    const std::string& sourceLine() const { return m_sourceLine; }
    bool scanned() const { return m_scanned; }
    // The four counts, empty when nothing was scanned.
    std::string found() const;
    std::string inList() const;
    std::string repeated() const;
    std::string newCount() const;
    // Empty when no proxy came with a login.
    std::string loginsLine() const;
    // "8 SOCKS proxies not taken: ...", empty for none.
    std::string socksLine() const;
    std::string notTakenHeading() const;
    // "Line 3: no port - 10.0.0.1", the first ShownLines of them.
    std::vector<std::string> notTakenLines() const;
    // "Entries to add: 350 (the first 300 are listed)".
    std::string addHeading() const;
    // "address:port" of the first ListedEntries entries it will add, in the order they would be added.
    std::vector<std::string> addLines() const;

    bool canAdd() const { return !m_plan.added.empty(); }
    // The entries to add ("address", "port"), in the order found.
    std::vector<std::pair<std::string, std::string>> entries() const;
    std::string logLine() const;

private:
    std::string m_sourceName;
    std::string m_sourceLine = Prompt;
    bool m_scanned = false;
    veltrane::import::ImportPlan m_plan;
    veltrane::import::ScanResult m_result;
};

} // namespace veltrane::window
