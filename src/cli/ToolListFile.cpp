/*
 * Reads a proxy list through AppendProxyFile and hands back the list when it holds an entry, or
 * one message with the quoted file name.
 */
#include "cli/ToolListFile.h"

#include "cli/CommandText.h"
#include "cli/ProgramListFile.h"
#include "proxy/ProxyListFile.h"

namespace veltrane {

std::optional<ProxyList> ReadToolList(const std::filesystem::path& file, std::string& problem)
{
    ProxyList list;
    const modFunctions::ReadResult read = modFunctions::AppendProxyFile(file, list);
    const std::string name = Quoted(Utf8Of(file));
    if (read.status == modFunctions::ReadStatus::Missing) {
        problem = "there is no proxy list " + name;
    } else if (read.status == modFunctions::ReadStatus::Unreadable) {
        problem = "cannot read the proxy list " + name + ": " + read.error;
    } else if (list.empty()) {
        // Status is checked first, so an empty list here means the file was read but yielded
        // nothing.
        problem = "the proxy list " + name + " has no valid entry";
    } else {
        return list;
    }
    return std::nullopt;
}

} // namespace veltrane
