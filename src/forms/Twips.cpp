/*
 * Converts twips to the nearest pixel: 550 at 96 dpi is 36.67, so 37.
 */
#include "forms/Twips.h"

#include <cmath>

int TwipsToPixels(int twips, double dotsPerInch)
{
    return static_cast<int>(std::lround(twips * dotsPerInch / TwipsPerInch));
}
