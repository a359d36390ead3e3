#pragma once

#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

namespace veltrane {

class ProxyList;

// veltrane-proxy check [FILE] [--timeout S] [--max-sockets N] [--judge URL]
//                      [--check-url URL --expect TEXT] [--json]
// The operands after "check". Returns the exit status: 0 when an entry works, 1 when none does, 2
// for a usage error.
int RunCheckCommand(const std::vector<std::string>& operands, std::ostream& out, std::ostream& err);

// For random --working: the entries that pass a quick check (with the check settings of Veltrane's
// settings file, waiting at most a few seconds) are picked from at random, and the pick is checked
// once more before it is given; a pick that fails then is dropped and another taken. Nothing when
// none works (said on `err`).
std::optional<std::string> PickWorkingEntry(const ProxyList& list, std::ostream& err);

// The help text's lines for check and judge.
std::string CheckCommandHelp();

} // namespace veltrane
