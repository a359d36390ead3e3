/*
 * Checks how ButtonEngine paints pictures, first through BlitPicture alone and then through whole
 * redraws. The first group sets up a small canvas with a known background, blits one-row pictures
 * and compares single pixels with colours worked out by hand. The second group drives a 40 x 30
 * button: a test changes the record, installs pictures so that they are measured and laid out,
 * calls Redraw and probes pixels around the picture's edges. Pictures are solid squares there, so
 * a shift of one pixel shows at two opposite corners. A fixed-metrics text painter keeps the
 * caption's position predictable.
 */
#include <memory>

#include <gtest/gtest.h>

#include "FakeTextPainter.h"
#include "controls/vbButton/ButtonEngine.h"

namespace {

using namespace vbButtonCore;
using vbButtonTest::FakeTextPainter;

const ColorRef Grey192 = Rgb(192, 192, 192); // the default mask colour
const ColorRef Red = Rgb(255, 0, 0);
const ColorRef Green = Rgb(0, 255, 0);
const ColorRef Blue = Rgb(0, 0, 255);
const ColorRef White = Rgb(255, 255, 255);
// Differs from the picture colours used here, so a pixel that still holds it was not painted.
const ColorRef Paper = Rgb(10, 20, 30);

Picture Row(std::vector<ColorRef> pixels)
{
    // The width must be read before the vector is moved into the Picture; after the move its size
    // can no longer be relied on.
    const int width = static_cast<int>(pixels.size());
    return Picture(PictureType::Bitmap, width, 1, std::move(pixels));
}

std::shared_ptr<const Picture> Solid(int size, ColorRef colour)
{
    return std::make_shared<const Picture>(
        PictureType::Bitmap, size, size,
        std::vector<ColorRef>(static_cast<std::size_t>(size * size), colour));
}

// Each test starts with the default record, a built palette and a 10 x 6 canvas filled with Paper.
// The last three arguments of BlitPicture switch, in order, threshold, greyscale and blend.
class BlitPictureTest : public testing::Test
{
protected:
    BlitPictureTest()
    {
        engine.BuildPalette(); // MaskColorRGB (192,192,192)
        engine.Canvas() = RasterCanvas(10, 6, Paper);
    }
    ColorRef At(int x, int y) const { return engine.Canvas().Pixel(x, y); }

    ButtonEngine engine;
};

TEST_F(BlitPictureTest, GreyscaleRoundsHalvesToEven)
{
    // Red tells half-to-even from half-up: 76.5 must give 76, where rounding halves up would give
    // 77. White must come out as 254, so a formula that maps it back to 255 fails.
    engine.BlitPicture(0, 0, 4, 1, Row({Red, Green, Blue, White}), ButtonEngine::OwnColors, false, true,
                       false);
    EXPECT_EQ(At(0, 0), Rgb(76, 76, 76)) << "round(76.5) is 76";
    EXPECT_EQ(At(1, 0), Rgb(150, 150, 150));
    EXPECT_EQ(At(2, 0), Rgb(28, 28, 28));
    EXPECT_EQ(At(3, 0), Rgb(254, 254, 254)) << "254.5 is 254";
}

TEST_F(BlitPictureTest, BlendIsTwoThirdsPictureOneThirdFace)
{
    engine.Canvas().Clear(Grey192);
    // The red channel is (2*255 + 192) / 3 = 234, green and blue are (0 + 192) / 3 = 64. The
    // neighbour at (0, 1) shows that a 1 x 1 blit stays in its pixel.
    engine.BlitPicture(1, 1, 1, 1, Row({Red}), ButtonEngine::OwnColors, false, false, true);
    EXPECT_EQ(At(1, 1), Rgb(234, 64, 64));
    EXPECT_EQ(At(0, 1), Grey192);
}

TEST_F(BlitPictureTest, ThresholdPaintsOnlyDarkSourcePixels)
{
    const Picture picture =
        Row({Rgb(100, 100, 100), Rgb(200, 200, 200), Rgb(128, 128, 128), Rgb(129, 128, 128)});
    // The colour parameter is a signed integer that also takes OwnColors, hence the cast. With a
    // real colour the picture serves as a stencil: its pixels decide where ink goes, not which
    // colour appears.
    const auto ink = static_cast<std::int32_t>(Rgb(9, 9, 9));
    // The channel sum decides, and the limit is inclusive: 3 * 128 = 384 is painted, while one
    // more in a single channel leaves the background.
    engine.BlitPicture(0, 0, 4, 1, picture, ink, true, false, false);
    EXPECT_EQ(At(0, 0), Rgb(9, 9, 9)) << "sum 300";
    EXPECT_EQ(At(1, 0), Paper) << "sum 600";
    EXPECT_EQ(At(2, 0), Rgb(9, 9, 9)) << "sum 384 is still painted";
    EXPECT_EQ(At(3, 0), Paper) << "sum 385";

    engine.BlitPicture(0, 1, 4, 1, picture, ink, false, false, false);
    for (int x = 0; x < 4; ++x) {
        EXPECT_EQ(At(x, 1), Rgb(9, 9, 9)) << "without threshold every pixel is painted";
    }
}

TEST_F(BlitPictureTest, MaskColourIsTransparentOnlyWhileUsed)
{
    const Picture picture = Row({Grey192, Red});
    engine.BlitPicture(0, 0, 2, 1, picture, ButtonEngine::OwnColors, false, false, false);
    EXPECT_EQ(At(0, 0), Paper);
    EXPECT_EQ(At(1, 0), Red);

    // The same picture goes to a fresh row for each setting, so earlier results cannot hide a
    // pixel that was skipped.
    engine.Record().UseMaskColor = false;
    engine.BlitPicture(0, 1, 2, 1, picture, ButtonEngine::OwnColors, false, false, false);
    EXPECT_EQ(At(0, 1), Grey192) << "the whole rectangle is opaque";
    engine.BlitPicture(0, 2, 2, 1, picture, static_cast<std::int32_t>(Blue), false, false, false);
    EXPECT_EQ(At(0, 2), Blue) << "silhouettes too";
}

TEST_F(BlitPictureTest, FivePixelRowsLandInTheirColumns)
{
    std::vector<ColorRef> pixels;
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 5; ++x) {
            // Each colour encodes its own column and row, so a swapped axis or a wrong row length
            // shows up. Source pixel (3, 2) is (121, 161, 7) and must land at (5, 3). The loop
            // below also covers the pixels around the picture, which must stay Paper.
            pixels.push_back(Rgb(40 * x + 1, 80 * y + 1, 7));
        }
    }
    engine.BlitPicture(2, 1, 5, 3, Picture(PictureType::Bitmap, 5, 3, pixels), ButtonEngine::OwnColors, false,
                       false, false);
    for (int y = 0; y < 6; ++y) {
        for (int x = 0; x < 10; ++x) {
            const bool inside = x >= 2 && x < 7 && y >= 1 && y < 4;
            EXPECT_EQ(At(x, y), inside ? Rgb(40 * (x - 2) + 1, 80 * (y - 1) + 1, 7) : Paper) << x << "," << y;
        }
    }
}

TEST_F(BlitPictureTest, IconsAreDrawnOverTheMaskColour)
{
    // The second list is the alpha of each pixel. Alpha 128 over the mask colour gives about
    // (255*128 + 192*127) / 255 = 224 for red and 192*127 / 255 = 96 for the others. Alpha 0
    // leaves exactly the mask colour, which is then skipped while the mask is in use and painted
    // when it is not.
    const Picture icon(PictureType::Icon, 3, 1, {Green, Red, Red}, {0, 255, 128});
    engine.BlitPicture(0, 0, 3, 1, icon, ButtonEngine::OwnColors, false, false, false);
    EXPECT_EQ(At(0, 0), Paper) << "transparent parts become the key";
    EXPECT_EQ(At(1, 0), Red);
    EXPECT_EQ(At(2, 0), Rgb(224, 96, 96)) << "half covered: mixed with the mask colour";

    engine.Record().UseMaskColor = false;
    engine.BlitPicture(0, 1, 3, 1, icon, ButtonEngine::OwnColors, false, false, false);
    EXPECT_EQ(At(0, 1), Grey192);
}

TEST_F(BlitPictureTest, EmptySizeOrOutsideDrawsNothingAndClips)
{
    const RasterCanvas before = engine.Canvas();
    engine.BlitPicture(0, 0, 0, 1, Row({Red}), ButtonEngine::OwnColors, false, false, false);
    engine.BlitPicture(0, 0, 1, 0, Row({Red}), ButtonEngine::OwnColors, false, false, false);
    engine.BlitPicture(20, 20, 1, 1, Row({Red}), ButtonEngine::OwnColors, false, false, false);
    EXPECT_EQ(engine.Canvas(), before);
    // The first source pixel falls at x = -1 and is lost; the rest must keep their places instead
    // of sliding to the left edge.
    engine.BlitPicture(-1, 5, 3, 1, Row({Red, Green, Blue}), ButtonEngine::OwnColors, false, false, false);
    EXPECT_EQ(At(0, 5), Green);
    EXPECT_EQ(At(1, 5), Blue);
}

// Pictures in the faces: a 40 x 30 button with a 4 x 4 picture, centred at (18, 13) without caption.
class DrawPictureTest : public testing::Test
{
protected:
    // Drawing is switched off while the palette and size are set, then on again for the test. The
    // engine keeps working with the painter given here, so painter is declared before engine: it
    // is built first and destroyed last.
    DrawPictureTest() : engine(SystemColorTable::Classic(), &painter)
    {
        r().DrawEnabled = false;
        engine.BuildPalette();
        engine.Resize(40, 30);
        r().DrawEnabled = true;
    }
    ButtonRecord& r() { return engine.Record(); }
    ColorRef At(int x, int y) const { return engine.Canvas().Pixel(x, y); }
    // Measuring and layout come after the assignment because the positions depend on the new
    // picture. Leaving out the second argument clears any earlier PictureOver.
    void SetPictures(std::shared_ptr<const Picture> normal, std::shared_ptr<const Picture> over = nullptr)
    {
        r().PictureNormal = std::move(normal);
        r().PictureOver = std::move(over);
        engine.MeasurePicture();
        engine.LayoutCaption();
    }

    FakeTextPainter painter;
    ButtonEngine engine;
};

TEST_F(DrawPictureTest, BehindTheCaptionDrawsTheCaptionAgainOnTop)
{
    r().ButtonType = 7; // a caption and a thin edge
    r().Caption = "X";
    r().PicturePosition = 4;
    SetPictures(Solid(20, Blue)); // at (10, 5); the caption's block covers (19..21, 11..19)
    // Only lines drawn by the next Redraw may count towards the two expected calls.
    painter.calls.clear();
    engine.Redraw(0, true);
    EXPECT_EQ(painter.calls.size(), 2u);
    EXPECT_EQ(At(20, 15), r().TextColor);
    EXPECT_EQ(At(12, 7), Blue);
}

TEST_F(DrawPictureTest, PressedPictureOffsets)
{
    SetPictures(Solid(4, Red), Solid(4, Green));
    ASSERT_EQ(r().PictureLeft, 18);
    ASSERT_EQ(r().PictureTop, 13);

    r().ButtonType = 5; // PictureOver unshifted
    engine.Redraw(2, true);
    EXPECT_EQ(At(18, 13), Green);
    EXPECT_EQ(At(21, 16), Green);
    // This corner would be green if the picture had moved by one pixel.
    EXPECT_NE(At(22, 17), Green);

    r().ButtonType = 14;
    SetPictures(Solid(4, Red)); // no PictureOver: the normal picture one pixel down and right
    engine.Redraw(2, true);
    EXPECT_NE(At(18, 13), Red);
    EXPECT_EQ(At(19, 14), Red);
    EXPECT_EQ(At(22, 17), Red);
}

TEST_F(DrawPictureTest, HotShowsPictureOverExceptOnTypeNine)
{
    SetPictures(Solid(4, Red), Solid(4, Green));
    r().IsOver = true;
    engine.Redraw(0, true);
    EXPECT_EQ(At(18, 13), Green);

    r().ButtonType = 9; // lifts the normal picture off its shadow
    engine.Redraw(0, true);
    // The picture moves from (18, 13) to (17, 12), so its last pixel is (20, 15) and the shadow
    // shows at (21, 16).
    EXPECT_EQ(At(17, 12), Red);
    EXPECT_EQ(At(20, 15), Red);
    EXPECT_EQ(At(21, 16), r().ShadowColor);
}

TEST_F(DrawPictureTest, GreyscaleOnlyWhileUpAndNotHot)
{
    r().UseGreyscale = true;
    SetPictures(Solid(4, Red));
    engine.Redraw(0, true);
    EXPECT_EQ(At(18, 13), Rgb(76, 76, 76));
    r().IsOver = true;
    engine.Redraw(0, true);
    EXPECT_EQ(At(18, 13), Red);
    r().IsOver = false;
    engine.Redraw(2, true);
    // The pressed picture keeps its own colours and is probed one pixel further down and right.
    EXPECT_EQ(At(19, 14), Red);
}

TEST_F(DrawPictureTest, TypeNineFadesUntilHot)
{
    r().ButtonType = 9;
    SetPictures(Solid(4, Red));
    engine.Redraw(0, true); // (2*255 + 212) / 3 ...
    EXPECT_EQ(At(18, 13), Rgb(240, 69, 66));
}

TEST_F(DrawPictureTest, DisabledPicturesBySilhouette)
{
    r().Enabled = false;
    SetPictures(Solid(4, Rgb(20, 20, 20)));
    engine.Redraw(0, true); // type 2: embossed, highlight one pixel down right, shadow on top
    EXPECT_EQ(At(18, 13), r().ShadowColor);
    EXPECT_EQ(At(21, 16), r().ShadowColor);
    // The shadow copy covers 18 to 21 across and 13 to 16 down, so the highlight copy shows only
    // along its right and bottom edges.
    EXPECT_EQ(At(22, 17), r().HighlightColor);

    // The channel sum is 600, above the limit of 384, so neither silhouette paints and the face
    // shows through.
    SetPictures(Solid(4, Rgb(200, 200, 200))); // too light for the threshold
    engine.Redraw(0, true);
    EXPECT_EQ(At(19, 14), r().FaceColor);

    r().ButtonType = 9;
    SetPictures(Solid(4, Rgb(20, 20, 20)));
    engine.Redraw(0, true);
    EXPECT_EQ(At(18, 13), Rgb(141, 141, 141));
    EXPECT_EQ(At(22, 17), r().FaceColor);

    r().ButtonType = 3;
    engine.BuildPalette();
    SetPictures(Solid(4, Red));
    engine.Redraw(0, true);
    EXPECT_EQ(At(19, 14), Rgb(76, 76, 76)) << "type 3 greys it, one pixel down right";
}

TEST_F(DrawPictureTest, EffectOutlinesThePicture)
{
    r().SpecialEffect = 2;
    SetPictures(Solid(4, Red));
    engine.Redraw(0, true);
    // The two outline colours lie 40 below and 40 above (212, 208, 200) in each channel. The
    // picture is drawn over both copies, which leaves them visible just outside its corners.
    EXPECT_EQ(At(17, 12), Rgb(172, 168, 160)) << "engraved: dark copy up left";
    EXPECT_EQ(At(22, 17), Rgb(252, 248, 240)) << "light copy down right";
    EXPECT_EQ(At(18, 13), Red);
}

} // namespace
