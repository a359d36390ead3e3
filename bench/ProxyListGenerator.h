#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace veltrane::bench {

// The text of a proxy list file for measurements: `lines` lines, most of them CR LF, some with a lone
// CR; about four in five valid, the rest other text (host names, zero parts, missing or bad ports,
// empty lines); among the valid lines about a third repeat an address that came earlier, most with
// another port. The same seed gives the same text.
std::string GenerateProxyListText(std::size_t lines, std::uint64_t seed = 1);

} // namespace veltrane::bench
