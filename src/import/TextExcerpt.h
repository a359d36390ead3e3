#pragma once

#include <string>
#include <string_view>

namespace veltrane::import {

// The beginning of a line as it may be shown: logins masked (MaskLogins), blanks around it trimmed, control
// characters as blanks, at most about 160 bytes, always valid UTF-8 (a line that is not UTF-8 is read as
// Latin-1).
std::string Excerpt(std::string_view line);

// Whether the bytes are valid UTF-8; a sequence cut at the very end counts as valid.
bool IsUtf8(std::string_view text);

} // namespace veltrane::import
