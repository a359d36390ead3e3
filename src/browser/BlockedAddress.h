#pragma once

#include <string_view>

namespace veltrane {

// True when the address holds one of the blocked substrings (".avi", ".wmv", "youtube") anywhere,
// compared exactly and case-sensitively.
bool IsBlockedAddress(std::u16string_view address);
// The same for an address in UTF-8.
bool IsBlockedAddress(std::string_view address);

} // namespace veltrane
