#include "desktop/CentredPosition.h"

namespace veltrane {

int CentredOffset(int screenExtent, int windowExtent)
{
    // Integer arithmetic: the result must not depend on the floating-point rounding mode.
    const long long difference = static_cast<long long>(screenExtent) - windowExtent;
    long long half = difference / 2;
    if (difference % 2 != 0) {
        // Exactly x.5: of the two neighbours take the even one.
        const long long below = difference < 0 ? half - 1 : half;
        half = below % 2 == 0 ? below : below + 1;
    }
    return static_cast<int>(half);
}

} // namespace veltrane
