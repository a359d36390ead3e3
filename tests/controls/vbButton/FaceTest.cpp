/*
 * Checks what each button type paints, pixel by pixel where a face can be worked out by hand and
 * at chosen points elsewhere. The fixture joins an engine to a fake text painter; a test sets
 * fields on the engine's record, calls Redraw with state 0 for up or 2 for down, and reads the
 * canvas, the record or the recorded text calls. Redraw's result tells whether it painted, and its
 * second argument forces a paint past the cache. Record changes that feed the palette, such as the
 * type, scheme or soft bevel, need BuildPalette before the next paint, and a caption needs
 * LayoutCaption before its rectangle is used.
 */
#include <array>
#include <functional>
#include <memory>

#include <gtest/gtest.h>

#include "FakeTextPainter.h"
#include "controls/vbButton/ButtonEngine.h"

namespace {

using namespace vbButtonCore;
using vbButtonTest::FakeTextPainter;

// A scheme 1 button on the classic colours and the fake font, painted only when a test asks.
class FaceFixture : public testing::Test
{
protected:
    // The engine receives the painter's address, so painter must stay declared before engine: it
    // is then constructed first and destroyed last.
    FaceFixture() : engine(SystemColorTable::Classic(), &painter) {}

    ButtonRecord& r() { return engine.Record(); }
    ColorRef At(int x, int y) const { return engine.Canvas().Pixel(x, y); }

    // Sets up a type and size without painting. The type goes in before BuildPalette because the
    // palette depends on it, and a scheme or soft bevel set before this call is picked up too.
    // Other record fields, such as IsOver or Caption, keep their values from earlier in the test.
    void Make(int type, int width, int height)
    {
        r().ButtonType = type;
        // Redraw refuses to paint while this is false, even when forced, so no paint can result
        // from the resize and the test's own Redraw is the first on the new size.
        r().DrawEnabled = false;
        engine.BuildPalette();
        engine.Resize(width, height);
        r().DrawEnabled = true;
    }

    // Every pixel of the canvas against the expected colour at it.
    void ExpectEveryPixel(const std::function<ColorRef(int, int)>& expected)
    {
        int wrong = 0;
        for (int y = 0; y < engine.Canvas().Height(); ++y) {
            for (int x = 0; x < engine.Canvas().Width(); ++x) {
                // The counter rises on each mismatch, but just the first ten are printed, so a
                // wholly wrong face does not flood the log; the total is reported after the loops.
                // An empty canvas passes without a check.
                if (At(x, y) != expected(x, y) && ++wrong <= 10) {
                    ADD_FAILURE() << "pixel " << x << "," << y << ": " << std::hex << At(x, y)
                                  << " instead of " << expected(x, y);
                }
            }
        }
        EXPECT_EQ(wrong, 0);
    }

    FakeTextPainter painter;
    ButtonEngine engine;
};

ColorRef Grey(int level)
{
    return Rgb(level, level, level);
}

// amount(i) for K = 58 and H = 25, worked out by hand: -2.32 i rounded.
constexpr std::array<int, 26> Type14Amounts{0,   -2,  -5,  -7,  -9,  -12, -14, -16, -19, -21, -23, -26, -28,
                                            -30, -32, -35, -37, -39, -42, -44, -46, -49, -51, -53, -56, -58};

TEST(GradientTest, AmountsRunFromMinusTwoToMinusFiftyEight)
{
    for (int i = 1; i <= 25; ++i) {
        EXPECT_EQ(ButtonEngine::GradientAmount(58, 25, i), Type14Amounts[static_cast<std::size_t>(i)])
            << "row " << i;
    }
    // K / H * i is 25 / 10 * 1 = 2.5 here. Exact halves go to the even neighbour, so 2.5 becomes 2
    // and 7.5 becomes 8; rounding halves away from zero would fail the first of the two.
    EXPECT_EQ(ButtonEngine::GradientAmount(25, 10, 1), -2) << "-2.5 rounds to even";
    EXPECT_EQ(ButtonEngine::GradientAmount(25, 10, 3), -8) << "-7.5 rounds to even";
    EXPECT_EQ(ButtonEngine::GradientAmount(25, 25, 7), -7);
}

// Expected colours for a 60 by 25 button of type 14. The height must stay 25, since the row
// amounts were worked out for it.
class Type14Test : public FaceFixture
{
protected:
    static constexpr int W = 60;
    static constexpr int H = 25;
    const ColorRef OuterFrame = Grey(78);           // ShadowColor 128 shifted -50
    const ColorRef InnerFrame = Rgb(203, 199, 191); // FaceColor shifted -9
    const ColorRef Band = Grey(255);                // HighlightColor

    void SetUp() override { Make(14, W, H); }

    // The up face: frames on the two outer rings, bands, and the fill inside.
    ColorRef UpFace(int x, int y, const std::function<ColorRef(int)>& fill) const
    {
        if (x == 0 || y == 0 || x == W - 1 || y == H - 1) {
            return OuterFrame;
        }
        if (x == 1 || y == 1 || x == W - 2 || y == H - 2) {
            return InnerFrame;
        }
        if (y == 2 || y == 3 || x == 2 || x == 3) {
            return Band;
        }
        return fill(y);
    }
    // Valid for rows 0 to 25. Row 6 has amount -14 and gives 241.
    static ColorRef GradientRow(int y) { return Grey(255 + Type14Amounts[static_cast<std::size_t>(y)]); }
};

TEST_F(Type14Test, GradientRowsStartBelowTheFaceRow)
{
    // A colour the gradient cannot produce, so an untouched row is told apart from a painted one.
    engine.Canvas().Clear(Rgb(1, 2, 3));
    engine.DrawGradient(14, false);
    for (int x = 0; x < W; ++x) {
        EXPECT_EQ(At(x, 0), Rgb(1, 2, 3)) << "row 0 keeps what was there";
        EXPECT_EQ(At(x, 1), Grey(253)) << "highlight shifted -2";
        EXPECT_EQ(At(x, 24), Grey(199)) << "highlight shifted -56";
    }
    for (int y = 1; y < H; ++y) {
        EXPECT_EQ(At(W / 2, y), GradientRow(y));
    }
}

TEST_F(Type14Test, UpFaceIsGradientFramesAndBands)
{
    // The gradient itself starts at row 1, but frames and bands are painted over its first rows
    // and columns, so it first shows at row 4.
    engine.Redraw(0, true);
    ExpectEveryPixel([&](int x, int y) { return UpFace(x, y, GradientRow); });
}

TEST_F(Type14Test, HotFaceIsFlatLight)
{
    r().IsOver = true;
    engine.Redraw(0, true);
    // The frames and bands stay as in the up face; the fill alone changes to LightColor, which
    // equals the face colour in the classic palette.
    ExpectEveryPixel([&](int x, int y) { return UpFace(x, y, [](int) { return Rgb(212, 208, 200); }); });
}

TEST_F(Type14Test, DisabledKeepsTheGradientEvenWhenHotAndHasNoFocusRectangle)
{
    r().Enabled = false;
    r().IsOver = true;
    r().HasFocus = true;
    engine.Redraw(0, true);
    ExpectEveryPixel([&](int x, int y) { return UpFace(x, y, GradientRow); });
}

TEST_F(Type14Test, DownFaceIsFlatWithBrightBottomAndRightLines)
{
    engine.Redraw(2, true);
    ExpectEveryPixel([&](int x, int y) {
        if (x == 0 || y == 0 || x == W - 1 || y == H - 1) {
            return Grey(80); // ShadowColor shifted -48
        }
        // The bottom line stops at W - 3 and the right line runs on to H - 2, so their shared
        // corner belongs to the right line. The pixels at (1, H - 2) and (W - 2, 1) keep the face
        // colour.
        if ((y == H - 2 && x >= 2 && x <= W - 3) || (x == W - 2 && y >= 2 && y <= H - 2)) {
            return Grey(255);
        }
        return Rgb(203, 199, 191);
    });
}

TEST_F(Type14Test, FocusRectangleSitsOnTheInnerRectangle)
{
    // Right and bottom are exclusive, so the last row of the rectangle is 20. The dots checked
    // here fall where x + y is even: (6, 6) and (54, 20) are inverted while (7, 6) is left alone.
    ASSERT_EQ(r().InnerRect, (Rect{6, 6, 56, 21}));
    r().HasFocus = true;
    engine.Redraw(0, true);
    EXPECT_EQ(At(6, 6), Grey(255 - 241)) << "gradient row 6 (241) inverted";
    EXPECT_EQ(At(7, 6), Grey(241));
    EXPECT_EQ(At(54, 20), Grey(46)) << "bottom row, gradient row 20 (209) inverted";
    r().ShowFocusRect = false;
    // The forced paint lays the whole face down again before any focus dots, so the earlier
    // inversion does not linger.
    engine.Redraw(0, true);
    EXPECT_EQ(At(6, 6), Grey(241));
}

TEST_F(Type14Test, SoftBevelEndsTheGradientAtMinusTwentyNine)
{
    r().SoftBevel = true;
    // SoftBevel feeds the palette as well as the gradient, so the palette is rebuilt before
    // drawing.
    engine.BuildPalette();
    engine.Canvas().Clear();
    engine.DrawGradient(14, false);
    EXPECT_EQ(At(0, 1), Grey(254)) << "-2 halved";
    EXPECT_EQ(At(0, 24), Grey(227)) << "-56 halved";
    // The engine's own ShiftColor takes no soft flag, yet -58 acts as -29 here because the record
    // has SoftBevel on: 255 - 29 = 226.
    EXPECT_EQ(engine.ShiftColor(r().HighlightColor, ButtonEngine::GradientAmount(58, H, H), false), Grey(226))
        << "row H, outside the button, would be -29";
}

TEST_F(Type14Test, CaptionModesPerState)
{
    r().Caption = "OK";
    engine.LayoutCaption();
    // Forces each paint, since LastCaptionMode has to come from this state and not from an earlier
    // one.
    const auto modeAfter = [&](int state) {
        engine.Redraw(state, true);
        return r().LastCaptionMode;
    };
    EXPECT_EQ(modeAfter(0), 0);
    r().IsOver = true;
    EXPECT_EQ(modeAfter(0), 1);
    // IsOver is still set, so pressed wins over hot here, and the next check shows disabled
    // winning over hot.
    EXPECT_EQ(modeAfter(2), 7);
    r().Enabled = false;
    EXPECT_EQ(modeAfter(0), 6);
}

TEST_F(Type14Test, DefaultButtonDrawsItsCaptionBoldWithoutANestedPaint)
{
    r().Caption = "OK";
    r().DisplayAsDefault = true;
    engine.LayoutCaption();
    const Rect regular = r().CaptionRect;
    // The fake font makes "OK" 10 wide and 13 high: (60 - 10) / 2 = 25 and (25 - 13) / 2 = 6.
    ASSERT_EQ(regular, (Rect{25, 6, 35, 19}));
    painter.calls.clear();

    EXPECT_TRUE(engine.Redraw(0, true));
    // A fatal check, because the lines below index the first call.
    ASSERT_EQ(painter.calls.size(), 1u) << "a nested paint would have drawn the caption again";
    EXPECT_TRUE(painter.calls[0].bold);
    // Bold is 12 wide, so centring gives (60 - 12) / 2 = 24. The paint therefore lays the caption
    // out for bold, draws it, and then restores the regular font and rectangle, so a later layout
    // does not start from bold measurements.
    EXPECT_EQ(painter.calls[0].x, 24) << "laid out for the bold font (12 wide)";
    EXPECT_EQ(painter.calls[0].y, 6);
    EXPECT_FALSE(painter.FontBold());
    EXPECT_EQ(r().CaptionRect, regular) << "laid out again for the regular font";
    EXPECT_TRUE(r().DrawEnabled);
}

// Expected colours for a 40 by 25 button of type 3. Its shades move blue in proportion, so blue
// values are tabulated instead of being derived from red.
class Type3Test : public FaceFixture
{
protected:
    static constexpr int W = 40;
    static constexpr int H = 25;
    void SetUp() override { Make(3, W, H); }

    // Blue of LiftedFaceColor (255,255,250) shifted -y with proportional blue, rows 0 to 24.
    static constexpr std::array<int, 25> UpBlue{250, 249, 248, 247, 245, 244, 243, 241, 240,
                                                239, 237, 236, 235, 234, 232, 231, 230, 228,
                                                227, 226, 224, 223, 222, 221, 219};
    static ColorRef UpRow(int y) { return Rgb(255 - y, 255 - y, UpBlue[static_cast<std::size_t>(y)]); }

    // The outline and the four pixels just inside its corners have fixed colours in both the up
    // and down faces, so they are settled before inside is asked about the rest.
    ColorRef Corners(int x, int y, const std::function<ColorRef(int, int)>& inside) const
    {
        if (x == 0 || y == 0 || x == W - 1 || y == H - 1) {
            return Rgb(0, 60, 115);
        }
        if ((x == 1 || x == W - 2) && (y == 1 || y == H - 2)) {
            return Rgb(16, 77, 123);
        }
        return inside(x, y);
    }
};

TEST_F(Type3Test, PaletteLiftsBlueByAQuarter)
{
    EXPECT_EQ(r().LiftedFaceColor, Rgb(255, 255, 250));
}

TEST_F(Type3Test, UpFaceWithShadedEdges)
{
    engine.Redraw(0, true);
    ExpectEveryPixel([&](int x, int y) {
        // Where edge lines cross, the one drawn last stays visible. Testing them in reverse
        // drawing order lets the first match give that colour, so reordering these conditions
        // changes the expected corners.
        return Corners(x, y, [&](int x, int y) {
            // The eight edge lines, last drawn first.
            if (x == 2 && y >= 3 && y <= H - 4) {
                return Rgb(245, 245, 237); // -10
            }
            if (x == 1 && y >= 2 && y <= H - 3) {
                return Rgb(250, 250, 244); // -5
            }
            if ((y == 2 || y == 1) && x <= W - 3) {
                return Rgb(255, 255, 255); // +10 and +16, clamped
            }
            if (x == W - 3 && y >= 3 && y <= H - 4) {
                return Rgb(231, 231, 219); // -24
            }
            if (x == W - 2) {
                return Rgb(219, 219, 204); // -36
            }
            if (y == H - 3) {
                return Rgb(223, 223, 209); // -32
            }
            if (y == H - 2) {
                return Rgb(207, 207, 188); // -48
            }
            return UpRow(y);
        });
    });
}

TEST_F(Type3Test, DownFaceDarkensTowardTheTop)
{
    engine.Redraw(2, true);
    // Base b = LiftedFaceColor shifted -32 = (223,223,209); row y is b shifted -(25 - y).
    static constexpr std::array<int, 19> downBlue{186, 187, 188, 189, 190, 191, 192, 193, 194, 195,
                                                  196, 198, 199, 200, 201, 202, 203, 204, 205};
    ExpectEveryPixel([&](int x, int y) {
        return Corners(x, y, [&](int x, int y) {
            if (x == 2 && y >= 2 && y <= H - 3) {
                return Rgb(201, 201, 186); // b -22
            }
            if (x == 1 && y >= 2 && y <= H - 3) {
                return Rgb(191, 191, 175); // b -32
            }
            if (y == 2 && x <= W - 3) {
                return Rgb(199, 199, 183); // b -24
            }
            if (y == 1) {
                return Rgb(191, 191, 175); // b -32
            }
            if (x == W - 3 && y >= 3 && y <= H - 4) {
                // The inner right edge uses the unpressed base colour, far brighter than the lines
                // beside it, which are shifted from b.
                return Rgb(255, 255, 250); // LiftedFaceColor
            }
            if (x == W - 2) {
                return Rgb(228, 228, 214); // b +5
            }
            if (y == H - 3) {
                return Rgb(233, 233, 219); // b +10
            }
            if (y == H - 2) {
                return Rgb(239, 239, 226); // b +16
            }
            // Only rows 3 to 21 reach this line, which keeps y - 3 inside the 19 entries.
            return Rgb(198 + y, 198 + y, downBlue[static_cast<std::size_t>(y - 3)]);
        });
    });
}

TEST_F(Type3Test, GradientsReachBothEnds)
{
    engine.Canvas().Clear();
    engine.DrawGradient(3, false);
    // The up gradient begins at row 1 and leaves row 0 cleared, while the down gradient counts
    // from the bottom and does reach row 0, with -25.
    EXPECT_EQ(At(5, 0), Rgb(0, 0, 0));
    EXPECT_EQ(At(5, 1), Rgb(254, 254, 249));
    EXPECT_EQ(At(5, 24), Rgb(231, 231, 219));
    engine.Canvas().Clear();
    engine.DrawGradient(3, true);
    EXPECT_EQ(At(5, 24), Rgb(222, 222, 208)) << "b shifted -1 at the bottom";
    EXPECT_EQ(At(5, 0), Rgb(198, 198, 182)) << "b shifted -25 at the top";
}

TEST_F(Type3Test, RimOrangeWhenHotBlueWhenFocusedOrDefault)
{
    // Repaints and then samples, so the At calls that follow it read the same paint. The flags
    // must be set before it is called.
    const auto rimAt = [&](int x, int y) {
        engine.Redraw(0, true);
        return At(x, y);
    };
    r().IsOver = true;
    EXPECT_EQ(rimAt(1, 10), Rgb(255, 178, 49));
    EXPECT_EQ(At(W - 2, 10), Rgb(255, 178, 49));
    EXPECT_EQ(At(2, 10), Rgb(255, 203, 107));
    EXPECT_EQ(At(W - 3, 10), Rgb(255, 203, 107));
    EXPECT_EQ(At(20, 1), Rgb(255, 243, 206));
    EXPECT_EQ(At(W - 2, 2), Rgb(255, 219, 140));
    EXPECT_EQ(At(20, H - 3), Rgb(255, 178, 49));
    EXPECT_EQ(At(20, H - 2), Rgb(231, 150, 0));

    r().IsOver = false;
    r().HasFocus = true;
    EXPECT_EQ(rimAt(1, 10), Rgb(140, 174, 231));
    EXPECT_EQ(At(20, H - 2), Rgb(107, 130, 239));
    EXPECT_EQ(At(20, 1), Rgb(206, 231, 255));
    EXPECT_EQ(At(20, 2), Rgb(189, 215, 247));
    EXPECT_EQ(At(2, 10), Rgb(181, 209, 240));
    // Row 6 is (249, 249, 243); an inverted dot at this even position would have been nearly
    // black.
    EXPECT_EQ(At(6, 6), UpRow(6)) << "no focus rectangle on type 3";

    r().HasFocus = false;
    r().DisplayAsDefault = true;
    EXPECT_EQ(rimAt(1, 10), Rgb(140, 174, 231));
    r().ShowFocusRect = false;
    // DisplayAsDefault is still on, so turning ShowFocusRect off removes the blue rim by itself
    // and the plain -5 edge returns.
    EXPECT_EQ(rimAt(1, 10), Rgb(250, 250, 244));
}

TEST_F(Type3Test, DisabledFace)
{
    // A flat face with no gradient, edge lines or fixed outline colours. Each shade is
    // LiftedFaceColor shifted, and blue again falls faster: for -84 it drops by 109, from 250 to
    // 141.
    r().Enabled = false;
    engine.Redraw(0, true);
    ExpectEveryPixel([&](int x, int y) {
        if (x == 0 || y == 0 || x == W - 1 || y == H - 1) {
            return Rgb(171, 171, 141); // -84
        }
        if ((x == 1 || x == W - 2) && (y == 1 || y == H - 2)) {
            return Rgb(183, 183, 157); // -72
        }
        return Rgb(231, 231, 219); // -24
    });
}

TEST_F(FaceFixture, PaintCacheSkipsRepeatsButNotCaptionChanges)
{
    Make(2, 40, 20);
    EXPECT_TRUE(engine.Redraw(0, true));
    // Serves as a marker: if it survives, the call really left the canvas alone and did not just
    // return false.
    engine.Canvas().SetPixel(20, 10, Rgb(1, 2, 3)); // would be painted over by any paint
    EXPECT_FALSE(engine.Redraw(0, false));
    EXPECT_FALSE(engine.Redraw(0, false));
    EXPECT_EQ(At(20, 10), Rgb(1, 2, 3));

    EXPECT_TRUE(engine.Redraw(2, false)) << "a new state";
    EXPECT_EQ(r().LastState, 2);
    engine.Canvas().SetPixel(20, 10, Rgb(1, 2, 3));
    EXPECT_FALSE(engine.Redraw(2, false));
    r().Caption = "Go";
    // State and force are the same as in the call that was skipped above, so the changed caption
    // is the sole reason to paint.
    EXPECT_TRUE(engine.Redraw(2, false)) << "a caption change alone";
    r().Caption = "GO";
    EXPECT_TRUE(engine.Redraw(2, false)) << "compared case-sensitively";
    EXPECT_EQ(r().LastCaption, "GO");
    engine.Canvas().SetPixel(20, 10, Rgb(1, 2, 3));
    EXPECT_TRUE(engine.Redraw(2, true)) << "a forced paint always draws";
    EXPECT_NE(At(20, 10), Rgb(1, 2, 3));
}

TEST_F(FaceFixture, NothingIsDrawnAtHeightZeroOrWhileDrawingIsOff)
{
    Make(2, 40, 20);
    // Leaves LastState at 2, so the refused paint of state 0 below would be noticed if it were
    // recorded.
    engine.Redraw(2, true);
    engine.Resize(40, 0);
    EXPECT_FALSE(engine.Redraw(0, true));
    EXPECT_EQ(r().LastState, 2) << "the cache is untouched";

    engine.Resize(40, 20);
    r().DrawEnabled = false;
    engine.Canvas().SetPixel(20, 10, Rgb(1, 2, 3));
    // Even a forced paint is refused while drawing is off, and the marker pixel confirms it.
    EXPECT_FALSE(engine.Redraw(2, true));
    EXPECT_EQ(At(20, 10), Rgb(1, 2, 3));
}

TEST_F(FaceFixture, TypesWithoutAFaceDrawFaceColourAndPicturesOnly)
{
    const ColorRef red = Rgb(255, 0, 0);
    // The numbers just below and just above the types that have a face.
    for (const int type : {0, 15}) {
        Make(type, 40, 30);
        r().Caption = "Hi";
        r().HasFocus = true;
        r().PictureNormal =
            std::make_shared<const Picture>(PictureType::Bitmap, 4, 4, std::vector<ColorRef>(16, red));
        // The picture is measured and the caption laid out before PictureLeft and PictureTop are
        // read below, as the expected square depends on them.
        engine.MeasurePicture();
        engine.LayoutCaption();
        painter.calls.clear();
        for (const int state : {0, 2}) {
            ASSERT_TRUE(engine.Redraw(state, true));
            EXPECT_TRUE(painter.calls.empty()) << "type " << type;
            // Pressing moves the picture one pixel right and down, so a 4 by 4 square at (l, t) is
            // expected at (l + 1, t + 1).
            const int left = r().PictureLeft + (state == 2 ? 1 : 0);
            const int top = r().PictureTop + (state == 2 ? 1 : 0);
            ExpectEveryPixel([&](int x, int y) {
                return (x >= left && x < left + 4 && y >= top && y < top + 4) ? red : r().FaceColor;
            });
        }
    }
}

TEST_F(FaceFixture, SchemeTwoHotFaceComesFromBackOverAndThePaletteReturns)
{
    Make(2, 30, 20);
    r().ColorScheme = 2;
    r().BackColor = Rgb(200, 0, 0);
    r().BackOver = Rgb(0, 0, 200);
    engine.BuildPalette();

    r().IsOver = true;
    engine.Redraw(0, true);
    // The hot paint takes BackOver as the base for the face and its edges: highlight is +47 on
    // each channel, so (0, 0, 200) gives (47, 47, 247).
    EXPECT_EQ(At(15, 10), Rgb(0, 0, 200));
    EXPECT_EQ(At(0, 0), Rgb(47, 47, 247)) << "edges derived from blue";
    EXPECT_EQ(r().BackColor, Rgb(200, 0, 0));
    // The red palette must be back after the hot paint. If it stayed blue, the next normal paint
    // would use the wrong colours, since nothing here rebuilds it.
    EXPECT_EQ(r().FaceColor, Rgb(200, 0, 0));
    EXPECT_EQ(r().HighlightColor, Rgb(247, 47, 47));

    r().IsOver = false;
    engine.Redraw(0, true);
    EXPECT_EQ(At(15, 10), Rgb(200, 0, 0));
    EXPECT_EQ(At(0, 0), Rgb(247, 47, 47));
}

TEST_F(FaceFixture, LatchedToggleAlwaysDrawsDown)
{
    Make(14, 60, 25);
    engine.Redraw(2, true);
    // A copy of the pixels, which later paints on the engine's canvas do not change.
    const RasterCanvas down = engine.Canvas();

    r().CheckBoxBehaviour = true;
    r().value = true;
    engine.Redraw(0, true);
    // State 0 was asked for, but a latched toggle turns it into 2 before painting, and the cache
    // keeps the state that was drawn.
    EXPECT_EQ(r().LastState, 2);
    EXPECT_EQ(engine.Canvas(), down);

    r().value = false;
    engine.Redraw(0, true);
    EXPECT_EQ(r().LastState, 0);
    EXPECT_NE(engine.Canvas(), down);
}

TEST_F(FaceFixture, ClassicTypeShowsFocusOnlyAsTheDefaultButton)
{
    Make(2, 40, 20);
    engine.Redraw(0, true);
    const RasterCanvas plain = engine.Canvas();
    r().HasFocus = true;
    engine.Redraw(0, true);
    EXPECT_EQ(engine.Canvas(), plain) << "not the default button: no focus rectangle";

    r().DisplayAsDefault = true;
    engine.Redraw(0, true);
    EXPECT_EQ(At(0, 0), r().DarkShadowColor) << "default: a dark frame around an inset bevel";
    EXPECT_EQ(At(1, 1), r().HighlightColor);
    // XOR with white inverts each channel. The point (4, 4) has an even x + y, so it falls on a
    // dot of the focus pattern.
    EXPECT_EQ(At(4, 4), Rgb(255, 255, 255) ^ r().FaceColor) << "the focus rectangle";
}

// Every face runs in every state, also on a button too small for its insets.
TEST_F(FaceFixture, EveryTypeAndStateDraws)
{
    for (int type = 1; type <= 14; ++type) {
        for (const bool enabled : {true, false}) {
            for (const int state : {0, 2}) {
                // At sizes 3 and 1, insets such as the 6 pixels seen on type 14 leave no room
                // inside. The check is that each forced paint completes and returns true; colours
                // are not compared.
                for (const int size : {30, 3, 1}) {
                    Make(type, size, size);
                    r().Enabled = enabled;
                    r().IsOver = state == 0;
                    EXPECT_TRUE(engine.Redraw(state, true)) << "type " << type;
                }
            }
        }
    }
}

TEST_F(FaceFixture, FramedSoftAndThinTypesAtTheirCorners)
{
    Make(1, 30, 20);
    engine.Redraw(0, true);
    EXPECT_EQ(At(0, 0), r().DarkShadowColor);
    EXPECT_EQ(At(1, 1), r().HighlightColor);
    // On a 30 by 20 button this is the bottom-right pixel just inside the dark frame. Pressing
    // swaps the bevel, so the shadow then shows at (1, 1).
    EXPECT_EQ(At(28, 18), r().ShadowColor);
    engine.Redraw(2, true);
    EXPECT_EQ(At(1, 1), r().ShadowColor);

    Make(6, 30, 20);
    engine.Redraw(0, true);
    EXPECT_EQ(At(0, 0), ShiftColor(r().LightColor, 8, false, false));
    EXPECT_EQ(At(29, 19), r().ShadowColor);

    Make(8, 30, 20);
    engine.Redraw(0, true);
    EXPECT_EQ(At(0, 0), r().FaceColor) << "flat until hot";
    r().IsOver = true;
    engine.Redraw(0, true);
    EXPECT_EQ(At(0, 0), r().HighlightColor);
    EXPECT_EQ(At(1, 1), r().FaceColor) << "a single ring";
}

TEST_F(FaceFixture, RoundedLightTypeCorners)
{
    // Scheme 1 on the classic table gives light and face the same (212, 208, 200), and the checks
    // could not tell them apart. Scheme 3 has 223 against 192. It is set before Make so that the
    // palette built there uses it.
    r().ColorScheme = 3; // light and face differ
    Make(4, 30, 20);
    engine.Redraw(0, true);
    EXPECT_EQ(At(1, 2), r().FaceColor) << "the top-left softening line";
    EXPECT_EQ(At(1, 1), r().FaceColor) << "its halfway pixel goes left";
    EXPECT_EQ(At(2, 1), r().LightColor);
    EXPECT_EQ(At(28, 1), r().DarkShadowColor);
    EXPECT_EQ(At(28, 18), r().DarkShadowColor);
    EXPECT_EQ(At(27, 17), r().ShadowColor);

    engine.Redraw(2, true);
    EXPECT_EQ(At(28, 17), ShiftColor(r().ShadowColor, -32, false, false)) << "the diagonal's first pixel";
    EXPECT_EQ(At(27, 18), ShiftColor(r().ShadowColor, -32, false, false));
}

TEST_F(FaceFixture, SelectionTypeFillsWhenHot)
{
    Make(9, 30, 20);
    r().IsOver = true;
    engine.Redraw(0, true);
    EXPECT_EQ(At(0, 0), r().SelectColor);
    EXPECT_EQ(At(10, 10), r().SelectLightColor);
    engine.Redraw(2, true);
    // Pressed uses a lower tint level than the hot face, 128 against 176, so the fill is darker:
    // for (10, 36, 106) it is (132, 145, 180) instead of (179, 187, 208).
    EXPECT_EQ(At(10, 10), TintColor(r().SelectColor, 128));
}

TEST_F(FaceFixture, FlatFramedTypeShowsFocusAsATextFrame)
{
    Make(5, 40, 25);
    r().Caption = "OK";
    engine.LayoutCaption(); // (15, 6, 25, 19)
    r().HasFocus = true;
    engine.Redraw(0, true);
    // The frame surrounds the caption rectangle: this pixel is two left of it and one above, and
    // the next one is just outside its right edge.
    EXPECT_EQ(At(13, 5), Rgb(153, 153, 204));
    EXPECT_EQ(At(26, 19), Rgb(153, 153, 204));
    painter.calls.clear();
    engine.Redraw(2, true);
    ASSERT_EQ(painter.calls.size(), 1u);
    // Unlike the pictures of the types without a face, which move by one pixel when pressed, this
    // caption keeps its laid out position and changes colour instead.
    EXPECT_EQ(painter.calls[0].x, r().CaptionRect.left) << "pressed, the caption stays in place";
    EXPECT_EQ(painter.calls[0].colour, r().TextOverColor);
}

TEST_F(FaceFixture, OvalTypeDrawsNoFocusRectangle)
{
    Make(13, 40, 20);
    engine.Redraw(0, true);
    const RasterCanvas plain = engine.Canvas();
    r().HasFocus = true;
    engine.Redraw(0, true);
    // Comparing whole canvases also rules out any other trace of focus, such as a changed edge
    // colour.
    EXPECT_EQ(engine.Canvas(), plain);
}

} // namespace
