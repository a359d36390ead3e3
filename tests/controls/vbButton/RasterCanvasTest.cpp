/*
 * Checks the drawing primitives of RasterCanvas by turning the canvas into rows of letters and
 * comparing them with a small picture written in the test. Each letter stands for one colour in a
 * shared legend, so a failure shows which pixel is wrong and which stroke painted it. The cases
 * concentrate on edges: exclusive ends, empty sizes, clipping, ties in sloping lines and the order
 * in which strokes meet at corners.
 */
#include <gtest/gtest.h>

#include "CanvasArt.h"
#include "controls/vbButton/RasterCanvas.h"

namespace {

using namespace vbButtonCore;
using vbButtonTest::Art;
using Rows = std::vector<std::string>;

const ColorRef Blank = Rgb(0, 0, 0);
const ColorRef A = Rgb(255, 0, 0);
const ColorRef B = Rgb(0, 255, 0);
const ColorRef C = Rgb(0, 0, 255);
const ColorRef D = Rgb(255, 255, 0);
// The colours must differ, as they are the map's keys. The dot is the colour a canvas holds when
// it is created without a fill.
const std::map<ColorRef, char> Legend{{Blank, '.'}, {A, 'a'}, {B, 'b'}, {C, 'c'}, {D, 'd'}};

TEST(RasterCanvasTest, FillLeavesOutRightAndBottom)
{
    RasterCanvas canvas(7, 5);
    // The last two numbers are width and height, not a corner: columns 2 to 4 and rows 1 to 2 are
    // filled.
    canvas.FillBox(2, 1, 3, 2, A);
    EXPECT_EQ(Art(canvas, Legend), (Rows{".......", "..aaa..", "..aaa..", ".......", "......."}));
}

TEST(RasterCanvasTest, FrameIsOnePixelInsideItsBox)
{
    RasterCanvas canvas(7, 6);
    canvas.FrameBox(1, 1, 5, 4, A);
    EXPECT_EQ(Art(canvas, Legend), (Rows{".......", ".aaaaa.", ".a...a.", ".a...a.", ".aaaaa.", "......."}));
}

TEST(RasterCanvasTest, EmptyBoxesDrawNothing)
{
    RasterCanvas canvas(4, 4);
    // A zero or negative extent counts as empty; it is not turned round into a box on the other
    // side.
    canvas.FillBox(1, 1, 0, 2, A);
    canvas.FillBox(1, 1, 2, -1, A);
    canvas.FrameBox(1, 1, -2, 2, A);
    EXPECT_EQ(canvas, RasterCanvas(4, 4));
}

TEST(RasterCanvasTest, DrawingClipsToTheCanvas)
{
    RasterCanvas canvas(3, 3);
    canvas.FillBox(-5, 1, 100, 1, A);
    canvas.DrawLine(-4, 0, 10, 0, B);
    // On a 3 x 3 canvas the last valid index is 2, so this dot lies just outside and must be
    // dropped.
    canvas.SetDot(3, 3, C);
    EXPECT_EQ(Art(canvas, Legend), (Rows{"bbb", "aaa", "..."}));
}

struct LineCase
{
    // Used as the test's suffix, so GoogleTest needs it to be unique and made of letters, digits
    // or underscores.
    const char* name;
    int x1, y1, x2, y2;
    Rows expected;
};

class DrawLineTest : public testing::TestWithParam<LineCase>
{
};

TEST_P(DrawLineTest, LeavesOutTheEndPoint)
{
    const LineCase& c = GetParam();
    RasterCanvas canvas(6, 4);
    canvas.DrawLine(c.x1, c.y1, c.x2, c.y2, A);
    EXPECT_EQ(Art(canvas, Legend), c.expected);
}

// The start pixel is painted and the end is not, so swapping the ends gives different pixels: 1 to
// 5 paints columns 1 to 4, while 5 to 1 paints 5 to 2. In the wide tie from (0, 0) to (4, 2),
// column 1 is at height 0.5 and goes to row 0, column 3 is at 1.5 and goes to row 1.
INSTANTIATE_TEST_SUITE_P(
    Cases, DrawLineTest,
    testing::Values(LineCase{"Rightward", 1, 1, 5, 1, {"......", ".aaaa.", "......", "......"}},
                    LineCase{"Leftward", 5, 1, 1, 1, {"......", "..aaaa", "......", "......"}},
                    LineCase{"Downward", 2, 0, 2, 3, {"..a...", "..a...", "..a...", "......"}},
                    LineCase{"Upward", 2, 3, 2, 0, {"......", "..a...", "..a...", "..a..."}},
                    LineCase{"NoLength", 2, 2, 2, 2, {"......", "......", "......", "......"}},
                    LineCase{"Diagonal", 0, 0, 3, 3, {"a.....", ".a....", "..a...", "......"}},
                    LineCase{"DiagonalBack", 4, 1, 2, 3, {"......", "....a.", "...a..", "......"}},
                    // Halfway cases take the left pixel in tall lines and the upper one in wide
                    // lines, in both directions.
                    LineCase{"TallTieUp", 1, 2, 2, 0, {"......", ".a....", ".a....", "......"}},
                    LineCase{"TallTieDown", 2, 0, 1, 2, {"..a...", ".a....", "......", "......"}},
                    LineCase{"WideTie", 0, 0, 4, 2, {"aa....", "..aa..", "......", "......"}},
                    LineCase{"WideTieBack", 4, 2, 0, 0, {".a....", "..aa..", "....a.", "......"}},
                    LineCase{"Shallow", 0, 0, 5, 1, {"aaa...", "...aa.", "......", "......"}}),
    [](const testing::TestParamInfo<LineCase>& info) { return std::string(info.param.name); });

TEST(RasterCanvasTest, LinesJoinedEndToStartShareNoPixel)
{
    // Each line of a path leaves its end to the next line, so every corner carries the colour of
    // the line that starts there and no line reaches past the path's end.
    RasterCanvas canvas(5, 4);
    canvas.DrawLine(0, 3, 0, 0, A);
    canvas.DrawLine(0, 0, 4, 0, B);
    // This starts at the pixel the second line left out and stops before (4, 3), which stays
    // blank.
    canvas.DrawLine(4, 0, 4, 3, C);
    EXPECT_EQ(Art(canvas, Legend), (Rows{"bbbbc", "a...c", "a...c", "a...."}));
}

TEST(DrawBevelTest, EachCornerTakesTheColourOfTheEdgeReachingIt)
{
    RasterCanvas canvas(6, 5);
    // The colours are outer top left, outer bottom right, inner top left and inner bottom right;
    // the flags are inset and single. In both rings the bottom right colour owns the top right and
    // bottom left corners.
    canvas.DrawBevel(A, B, C, D, false, false);
    EXPECT_EQ(Art(canvas, Legend), (Rows{"aaaaab", "acccdb", "ac..db", "addddb", "bbbbbb"}));
}

TEST(DrawBevelTest, InsetMovesBothRingsIn)
{
    RasterCanvas canvas(7, 6);
    canvas.DrawBevel(A, B, C, D, true, false);
    EXPECT_EQ(Art(canvas, Legend), (Rows{".......", ".aaaab.", ".accdb.", ".adddb.", ".bbbbb.", "......."}));
}

TEST(DrawBevelTest, SingleDrawsTheOuterRingOnly)
{
    RasterCanvas canvas(5, 4);
    // The two inner colours are still passed but must not appear.
    canvas.DrawBevel(A, B, C, D, false, true);
    EXPECT_EQ(Art(canvas, Legend), (Rows{"aaaab", "a...b", "a...b", "bbbbb"}));
}

TEST(DrawFocusRectTest, InvertsEveryOtherBorderPixelAndUndoesItself)
{
    RasterCanvas canvas(7, 6, Rgb(0, 0, 0));
    // The box spans columns 1 to 5 and rows 1 to 4, and border pixels whose x + y is even are
    // inverted. A corner must be flipped only once per call, or it would cancel itself. Inverting
    // the same pixels again restores the canvas.
    canvas.DrawFocusRect({1, 1, 6, 5});
    const std::map<ColorRef, char> legend{{Rgb(0, 0, 0), '.'}, {Rgb(255, 255, 255), 'x'}};
    EXPECT_EQ(Art(canvas, legend), (Rows{".......", ".x.x.x.", ".......", ".x...x.", "..x.x..", "......."}));
    canvas.DrawFocusRect({1, 1, 6, 5});
    EXPECT_EQ(canvas, RasterCanvas(7, 6, Rgb(0, 0, 0)));
}

TEST(DrawOvalTest, TwoPixelRimAroundTheBrush)
{
    RasterCanvas canvas(8, 6);
    // The first colour draws the rim and the second fills what is left, here 4 x 2 pixels in the
    // middle.
    canvas.DrawOval(0, 0, 8, 6, A, B);
    EXPECT_EQ(Art(canvas, Legend),
              (Rows{"..aaaa..", ".aaaaaa.", "aabbbbaa", "aabbbbaa", ".aaaaaa.", "..aaaa.."}));
}

TEST(RasterCanvasTest, CopyFromClipsToBothImages)
{
    RasterCanvas source(2, 2, A);
    RasterCanvas target(4, 3);
    // The source corner comes first, then the target corner. Of the 4 x 4 pixels asked for, the
    // source has only 2 x 2, and the rest of the target must keep its colour.
    target.CopyFrom(source, 0, 0, 1, 1, 4, 4);
    EXPECT_EQ(Art(target, Legend), (Rows{"....", ".aa.", ".aa."}));
}

TEST(RasterCanvasTest, ResizeKeepsTheOverlap)
{
    RasterCanvas canvas(3, 2, A);
    // The old pixels keep their coordinates although the row length changes; the added column and
    // row come up blank.
    canvas.Resize(4, 3);
    EXPECT_EQ(Art(canvas, Legend), (Rows{"aaa.", "aaa.", "...."}));
}

} // namespace
