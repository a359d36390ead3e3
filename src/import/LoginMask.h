#pragma once

#include <string>
#include <string_view>

namespace veltrane::import {

// The text with every login it holds shown as "***": user names and passwords in URLs
// ("http://bob:***@..."), after an address and port ("a.b.c.d:port:user:pass", "a.b.c.d:port@user:pass",
// "a.b.c.d:port<TAB>user<TAB>pass", a proxychains line's "user pass"), and the values of fields named
// like a login or a secret ("password": "...", user=..., <pass>...</pass>). Excerpts go into bug
// reports: nothing secret may reach them.
std::string MaskLogins(std::string_view text);

} // namespace veltrane::import
