#pragma once

#include <iosfwd>
#include <string>

namespace veltrane {

// An outside text as it may appear in a message: quoted, control characters shown as '?'.
std::string Quoted(const std::string& text);

// Says what is wrong with the command line and where the help is; returns the usage error status.
int Usage(const std::string& problem, std::ostream& err);

} // namespace veltrane
