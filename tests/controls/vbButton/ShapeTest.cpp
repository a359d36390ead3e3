/*
 * Checks ButtonEngine without a window: which pixels a button type keeps after a resize, and what
 * type 11 draws over a captured background. The tests write the type and flags straight into the
 * engine's record and then call Resize, which brings the region up to date. Colours need
 * BuildPalette before anything is drawn with them. Where a parent's pixels are to show,
 * CreateBackground comes first, then StoreBackground, then Redraw.
 */
#include <gtest/gtest.h>

#include "CanvasArt.h"
#include "FakeTextPainter.h"
#include "controls/vbButton/ButtonEngine.h"

namespace {

using namespace vbButtonCore;
using vbButtonTest::Art;
using Rows = std::vector<std::string>;

// The type has to be in the record before Resize, which shapes the region from it. Drawing is off,
// so the region must come out right without any painting. The result is returned by value because
// the engine dies here.
PixelRegion RegionOf(int type, int width, int height)
{
    ButtonEngine engine;
    engine.Record().ButtonType = type;
    engine.Record().DrawEnabled = false;
    engine.Resize(width, height);
    return engine.Record().ButtonRegion;
}

struct ShapeCase
{
    // Becomes the last part of the test's name, so it must be unique, not empty, and made of
    // letters, digits or underscores.
    const char* name;
    int type;
    int width;
    int height;
    // One string per row from the top, '#' inside the region and '.' outside.
    Rows expected;
};

class ShapeTest : public testing::TestWithParam<ShapeCase>
{
};

TEST_P(ShapeTest, RegionIsExactlyThesePixelsAfterResize)
{
    const ShapeCase& c = GetParam();
    EXPECT_EQ(Art(RegionOf(c.type, c.width, c.height)), c.expected);
}

const Rows Rectangle{"######", "######", "######", "######", "######"};

INSTANTIATE_TEST_SUITE_P(
    Types, ShapeTest,
    testing::Values(
        ShapeCase{"Type1", 1, 6, 5, {".####.", "######", "######", "######", ".####."}},
        ShapeCase{"Type14", 14, 6, 5, {".####.", "######", "######", "######", ".####."}},
        ShapeCase{"Type5", 5, 6, 5, {"#####.", "######", "######", "######", ".#####"}},
        ShapeCase{"Type3", 3, 6, 5, {"..##..", ".####.", "######", ".####.", "..##.."}},
        ShapeCase{"Type4", 4, 7, 6, {"..###..", ".#####.", "#######", "#######", ".#####.", "..###.."}},
        ShapeCase{"Type13",
                  13,
                  10,
                  6,
                  {"..######..", ".########.", "##########", "##########", ".########.", "..######.."}},
        ShapeCase{"Type2", 2, 6, 5, Rectangle}, ShapeCase{"Type11", 11, 6, 5, Rectangle},
        ShapeCase{"Type0", 0, 6, 5, Rectangle}, ShapeCase{"Type15", 15, 6, 5, Rectangle}),
    [](const testing::TestParamInfo<ShapeCase>& info) { return std::string(info.param.name); });

TEST(ShapeTest, OvalIsSymmetricAndItsRimFollowsTheWindowEdge)
{
    ButtonEngine engine;
    ButtonRecord& r = engine.Record();
    r.ButtonType = 13;
    r.IsOver = true; // the rim in ShadowColor
    engine.BuildPalette();
    // Nothing redraws after this call, so the palette and the hover flag must be in place before
    // it paints.
    engine.Resize(80, 24);
    const PixelRegion& region = r.ButtonRegion;
    EXPECT_FALSE(region.Contains(0, 0));
    EXPECT_FALSE(region.Contains(79, 23));
    EXPECT_TRUE(region.Contains(40, 12));
    EXPECT_TRUE(region.Contains(0, 12));
    for (int y = 0; y < 24; ++y) {
        for (int x = 0; x < 80; ++x) {
            ASSERT_EQ(region.Contains(x, y), region.Contains(79 - x, y));
            ASSERT_EQ(region.Contains(x, y), region.Contains(x, 23 - y));
            // A rim pixel has at least one of its four neighbours outside the region. At (0, 12)
            // the left neighbour is x = -1, so Contains must accept places off the grid.
            const bool edge =
                region.Contains(x, y) && (!region.Contains(x - 1, y) || !region.Contains(x + 1, y) ||
                                          !region.Contains(x, y - 1) || !region.Contains(x, y + 1));
            if (edge) {
                EXPECT_EQ(engine.Canvas().Pixel(x, y), r.ShadowColor) << x << "," << y;
            }
        }
    }
}

TEST(ShapeTest, ChangingTheTypeAndResizingRestoresTheRectangle)
{
    ButtonEngine engine;
    engine.Record().ButtonType = 13;
    engine.Resize(12, 8);
    // 12 x 8 is 96 pixels; fewer proves the oval cut some away, so the later comparison really
    // shows a change.
    ASSERT_LT(engine.Record().ButtonRegion.Count(), 96);
    engine.Record().ButtonType = 2;
    engine.Resize(12, 8);
    EXPECT_EQ(engine.Record().ButtonRegion, PixelRegion(12, 8, true));
}

TEST(ShapeTest, RegionSpansDescribeRowsForAMask)
{
    const PixelRegion region = RegionOf(3, 6, 5);
    // A span is row, first x and the x after the last: row 0, "..##..", holds pixels 2 and 3 and
    // gives {0, 2, 4}.
    const std::vector<PixelRegion::Span> expected{{0, 2, 4}, {1, 1, 5}, {2, 0, 6}, {3, 1, 5}, {4, 2, 4}};
    EXPECT_EQ(region.Spans(), expected);
}

TEST(ShapeTest, ResizeIsIgnoredWhileCapturing)
{
    ButtonEngine engine;
    engine.Resize(20, 10);
    engine.Record().CapturingBackground = true;
    EXPECT_FALSE(engine.Resize(30, 0));
    EXPECT_EQ(engine.Record().ClientWidth, 20);
    EXPECT_EQ(engine.Record().ClientHeight, 10);
    EXPECT_EQ(engine.Record().ButtonRegion.Width(), 20);
}

// Type 11 paints the parent's pixels that were captured beneath it.
class TransparentTypeTest : public testing::Test
{
protected:
    TransparentTypeTest()
    {
        r().ButtonType = 11;
        r().Caption = "Hi";
        engine.BuildPalette();
        engine.Resize(20, 16);
    }
    ButtonRecord& r() { return engine.Record(); }

    // Declared before the engine, which holds its address: members are built in this order and
    // destroyed in reverse.
    vbButtonTest::FakeTextPainter painter;
    ButtonEngine engine{SystemColorTable::Classic(), &painter};
};

TEST_F(TransparentTypeTest, NeverShownCopiesNothing)
{
    engine.Redraw(0, true);
    EXPECT_EQ(engine.Canvas().Pixel(0, 0), r().FaceColor);
    EXPECT_EQ(engine.Canvas().Pixel(19, 15), r().FaceColor);
}

TEST_F(TransparentTypeTest, ShowsTheCapturedParentUnderItsCaption)
{
    const ColorRef parent = Rgb(30, 140, 60);
    engine.CreateBackground();
    engine.StoreBackground(RasterCanvas(20, 16, parent));
    for (const int state : {0, 2}) {
        // Cleared for each state, so the count of one below covers this redraw alone.
        painter.calls.clear();
        engine.Redraw(state, true);
        EXPECT_EQ(engine.Canvas().Pixel(0, 0), parent);
        EXPECT_EQ(engine.Canvas().Pixel(19, 15), parent);
        ASSERT_EQ(painter.calls.size(), 1u);
        EXPECT_EQ(engine.Canvas().Pixel(painter.calls[0].x + 2, painter.calls[0].y + 5),
                  painter.calls[0].colour)
            << "the caption over the background";
    }
    r().Enabled = false;
    engine.Redraw(0, true);
    EXPECT_EQ(engine.Canvas().Pixel(0, 0), parent);
}

TEST_F(TransparentTypeTest, BackgroundKeepsItsFirstSize)
{
    const ColorRef parent = Rgb(30, 140, 60);
    engine.CreateBackground();
    engine.Resize(30, 20);
    engine.CreateBackground(); // exists: not made again
    // The picture is 30 x 20 but the background stayed 20 x 16: (19, 15) is its last pixel, (25,
    // 18) lies beyond it.
    engine.StoreBackground(RasterCanvas(30, 20, parent));
    engine.Redraw(0, true);
    EXPECT_EQ(engine.Canvas().Pixel(19, 15), parent);
    EXPECT_EQ(engine.Canvas().Pixel(25, 18), r().FaceColor) << "the copy covers only the first size";

    engine.ReleaseBackground();
    engine.Redraw(0, true);
    EXPECT_EQ(engine.Canvas().Pixel(0, 0), r().FaceColor);
}

} // namespace
