#include "browser/BlockedAddress.h"

namespace veltrane {

bool IsBlockedAddress(std::u16string_view address)
{
    for (const std::u16string_view blocked : {u".avi", u".wmv", u"youtube"}) {
        if (address.find(blocked) != std::u16string_view::npos)
            return true;
    }
    return false;
}

} // namespace veltrane
