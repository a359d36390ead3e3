#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace veltrane {

// veltrane-proxy's exit statuses.
enum ProxyToolStatus : int {
    ToolDone = 0,
    ToolStoreRefused = 1, // a store refused the change or could not be read
    ToolUsageError = 2,   // the command line, the proxy text or the list file was not usable
};

// Runs veltrane-proxy with its arguments (without the program name, UTF-8): results to `out`,
// messages naming what went wrong to `err`. Returns the exit status.
int RunProxyTool(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err);

// The --help text.
std::string ProxyToolHelp();

} // namespace veltrane
