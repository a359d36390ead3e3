#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace veltrane {

// veltrane-proxy import FILE... [--to LIST] [--dry-run]: finds the proxies in the files, prints what
// was found and why other lines were not taken, and appends the new ones to the list file.
// `operands`: what follows "import" on the command line. Returns the exit status: 0 something was
// added (or would be, with --dry-run), 1 nothing to add or the list could not be changed, 2 usage.
int RunImportCommand(const std::vector<std::string>& operands, std::ostream& out, std::ostream& err);

// The lines of the --help text for the command.
std::string ImportCommandHelp();

} // namespace veltrane
