#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace veltrane {

// The text as a JSON string, quotes included; bytes below 0x20, '"', '\\' and '<' escaped. Other bytes
// pass as they are (outside texts may not be UTF-8; a reader that needs it can check).
std::string JsonString(std::string_view text);

// Reads a JSON string starting at `text[at]` (its opening quote); on success `at` is past the
// closing quote. \uXXXX escapes below 0x80 are kept, others become '?'.
std::optional<std::string> ReadJsonString(std::string_view text, std::size_t& at);

} // namespace veltrane
