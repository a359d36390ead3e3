/*
 * Makes outside text printable for messages and gives usage errors one form and one exit status.
 */
#include "cli/CommandText.h"

#include <cctype>
#include <ostream>

#include "cli/ProxyTool.h"

namespace veltrane {

std::string Quoted(const std::string& text)
{
    std::string out = "\"";
    for (const char c : text) {
        // The cast is needed: std::iscntrl is undefined for negative values, which a plain char
        // can hold.
        out += std::iscntrl(static_cast<unsigned char>(c)) ? '?' : c;
    }
    return out + "\"";
}

int Usage(const std::string& problem, std::ostream& err)
{
    err << "veltrane-proxy: " << problem << "\nTry: veltrane-proxy --help\n";
    return ToolUsageError;
}

} // namespace veltrane
