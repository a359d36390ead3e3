#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace veltrane {

// veltrane-proxy judge --listen ADDRESS:PORT [--max-connections N] [--head-limit BYTES]
//                      [--time-limit S]
// Serves until Ctrl-C. Returns 0 after Ctrl-C, 1 when it cannot listen, 2 for a usage error.
int RunJudgeCommand(const std::vector<std::string>& operands, std::ostream& out, std::ostream& err);

} // namespace veltrane
