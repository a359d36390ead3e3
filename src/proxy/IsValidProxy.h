#pragma once

#include <string_view>

namespace modFunctions {

// The one gate into the proxy list: true when Text is "address:port" with a dotted IPv4 address
// whose first four parts are 1..255 and a port of 1..65535 (numbers may carry blanks, a sign, a
// decimal fraction or an exponent, and are rounded halves-to-even). Host names are refused.
bool IsValidProxy(std::string_view Text);

} // namespace modFunctions
