// Centring arithmetic: half the free room, halves to the even neighbour.
#include "desktop/CentredPosition.h"

#include <gtest/gtest.h>

namespace {

TEST(CentredOffset, RoundsHalvesToTheEvenNeighbour)
{
    const struct
    {
        int screen;
        int window;
        int expected;
    } cases[] = {
        {1024, 500, 262},  // even room: exact
        {1537, 512, 512},  // 512.5 gives 512
        {1539, 512, 514},  // 513.5 gives 514
        {800, 333, 234},   // 233.5 gives 234
        {800, 335, 232},   // 232.5 gives 232
        {800, 799, 0},     // 0.5 gives 0
        {800, 797, 2},     // 1.5 gives 2
        {800, 800, 0},     // fills the screen
        {800, 801, 0},     // -0.5 gives 0
        {800, 803, -2},    // -1.5 gives -2
        {800, 805, -2},    // -2.5 gives -2
        {800, 1000, -100}, // larger than the screen: overhangs both sides alike
    };
    for (const auto& c : cases)
        EXPECT_EQ(veltrane::CentredOffset(c.screen, c.window), c.expected) << c.screen << " " << c.window;
}

} // namespace
