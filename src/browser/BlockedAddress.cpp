#include "browser/BlockedAddress.h"

#include <string>

namespace veltrane {
namespace {

// Every piece is ASCII, so it is found in UTF-8 text exactly where it is in UTF-16 text.
constexpr std::string_view Blocked[] = {".avi", ".wmv", "youtube"};

} // namespace

bool IsBlockedAddress(std::u16string_view address)
{
    for (const std::string_view piece : Blocked) {
        if (address.find(std::u16string(piece.begin(), piece.end())) != std::u16string_view::npos)
            return true;
    }
    return false;
}

bool IsBlockedAddress(std::string_view address)
{
    for (const std::string_view piece : Blocked) {
        if (address.find(piece) != std::string_view::npos)
            return true;
    }
    return false;
}

} // namespace veltrane
