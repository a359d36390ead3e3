// IsValidProxy on any bytes: no crash, no undefined behaviour, no hang, and the answers agree with
// what validation promises about the text's shape.
#include "proxy/IsValidProxy.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace {

void check(bool condition)
{
    if (!condition)
        __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    if (!modFunctions::IsValidProxy(text))
        return 0;

    // An accepted text has an address with at least four parts before the first ':'.
    const std::size_t colon = text.find(':');
    check(colon != std::string_view::npos);
    std::size_t dots = 0;
    for (char c : text.substr(0, colon))
        dots += c == '.';
    check(dots >= 3);

    // Nothing after the port is looked at: a further field changes nothing.
    std::string longer(text);
    longer += ":whatever";
    check(modFunctions::IsValidProxy(longer));
    return 0;
}
