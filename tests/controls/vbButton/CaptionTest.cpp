/*
 * Checks how the button engine measures, wraps, places and colours a caption and its picture,
 * using a fake font of 5 x 13 pixels a character so that every expected number can be worked out
 * by hand. The engine tests set fields of the button record, call single engine steps, and read
 * the outcome from the record, the canvas or the painter's list of calls. Order matters: the
 * picture is measured before the layout, and the palette is built before colours are compared. The
 * text functions for ampersands and line breaks are also tested alone, without an engine.
 */
#include <memory>
#include <ostream>

#include <gtest/gtest.h>

#include "FakeTextPainter.h"
#include "controls/vbButton/ButtonEngine.h"
#include "controls/vbButton/CaptionText.h"

namespace {

using namespace vbButtonCore;
using vbButtonTest::FakeTextPainter;

std::shared_ptr<const Picture> SolidPicture(int width, int height, ColorRef colour)
{
    // The picture takes one colour for each pixel, so the vector must hold width times height of
    // them. Both factors are widened before they are multiplied, so the product is not formed as
    // an int.
    return std::make_shared<const Picture>(
        PictureType::Bitmap, width, height,
        std::vector<ColorRef>(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), colour));
}

// An engine on the fake font, sized without painting.
class CaptionFixture : public testing::Test
{
protected:
    // With DrawEnabled off, a test can look at the numbers of the layout alone. A direct call of
    // DrawCaption() still reaches the painter, which the mode tests rely on.
    CaptionFixture() : engine(SystemColorTable::Classic(), &painter) { r().DrawEnabled = false; }

    ButtonRecord& r() { return engine.Record(); }
    // Sets the size in the record, from which the layout is computed, and that of the canvas
    // together, since the two must agree when something is drawn.
    void Size(int width, int height)
    {
        r().ClientWidth = width;
        r().ClientHeight = height;
        engine.Canvas().Resize(width, height);
    }

    // Declared before the engine, which is given its address: members are built in this order and
    // destroyed in reverse, so the painter outlives the engine.
    FakeTextPainter painter;
    ButtonEngine engine;
};

TEST_F(CaptionFixture, LayoutGivesTheWorkedExample)
{
    Size(105, 25);
    r().Caption = "ABCDEFGH"; // 40 x 13 in the fake font
    engine.LayoutCaption();
    EXPECT_EQ(r().CaptionWidth, 40);
    EXPECT_EQ(r().CaptionHeight, 13);
    // Centred across, (105 - 40) / 2 is 32.5 and becomes 33; down, (25 - 13) / 2 is 6. The pressed
    // rectangle is the same one moved a pixel right and down.
    EXPECT_EQ(r().CaptionRect, (Rect{33, 6, 73, 19}));
    EXPECT_EQ(r().CaptionRectDown, (Rect{34, 7, 74, 20}));
}

TEST_F(CaptionFixture, WideCaptionWrapsAtBlanksAndStaysCentred)
{
    Size(60, 40);
    r().Caption = "aaaa bbbb cccc"; // "aaaa bbbb" is 45 wide; the three words 70 do not fit in 57
    engine.LayoutCaption();
    EXPECT_EQ(r().CaptionWidth, 45);
    EXPECT_EQ(r().CaptionHeight, 26);
    // Two lines of 13 make 26. The left edge is (60 - 45) / 2 = 7.5, taken as 8, and the top is
    // (40 - 26) / 2 = 7.
    EXPECT_EQ(r().CaptionRect, (Rect{8, 7, 53, 33}));

    // Only the calls of the redraw are to be counted, so the list is emptied after the layout and
    // painting is switched on only now.
    painter.calls.clear();
    r().DrawEnabled = true;
    engine.Redraw(0, true);
    ASSERT_EQ(painter.calls.size(), 2u);
    EXPECT_EQ(painter.calls[0].text, U"aaaa bbbb");
    EXPECT_EQ(painter.calls[0].x, 8);
    EXPECT_EQ(painter.calls[0].y, 7);
    EXPECT_EQ(painter.calls[1].text, U"cccc");
    // 25 / 2 is 12 in whole numbers, so "cccc" starts at 20. The second line's y is 7 + 13, also
    // 20.
    EXPECT_EQ(painter.calls[1].x, 8 + (45 - 20) / 2) << "each line centred in the caption rectangle";
    EXPECT_EQ(painter.calls[1].y, 20);
}

TEST_F(CaptionFixture, AmpersandsDoNotCountInTheWidth)
{
    Size(105, 25);
    r().Caption = "Fish && &Chips"; // drawn "Fish & Chips", 12 characters
    engine.LayoutCaption();
    // 12 characters of 5 pixels; the raw text has 14 and would give 70.
    EXPECT_EQ(r().CaptionWidth, 60);
}

// One row of the placement table. The positions 0 to 4 are left, right, above, below and behind,
// as the names of the rows say.
struct PlacementCase
{
    const char* name;
    int position;
    const char* caption;
    Rect captionRect;
    int pictureLeft;
    int pictureTop;
};

class PicturePlacementTest : public CaptionFixture, public testing::WithParamInterface<PlacementCase>
{
};

TEST_P(PicturePlacementTest, PlacesCaptionAndPicture)
{
    const PlacementCase& c = GetParam();
    Size(105, 40);
    r().PictureNormal = SolidPicture(16, 16, Rgb(1, 2, 3));
    r().PicturePosition = c.position;
    r().Caption = c.caption;
    // Stores the picture's size in the record, so it has to run before the layout that places
    // caption and picture side by side.
    engine.MeasurePicture();
    engine.LayoutCaption();
    EXPECT_EQ(r().PictureWidth, 16);
    // In the "Left" row the caption's 41 is the picture's 21 plus its width of 16 and the gap of
    // 4. In "Below" the picture's 19 is the caption's bottom, 17, plus the gap of 2.
    EXPECT_EQ(r().CaptionRect, c.captionRect);
    // With an empty or blank caption the picture is centred whatever the position: (105 - 16) / 2
    // is 44.5 and becomes 44, where the caption's halves go up. The caption rectangle is still
    // moved as the position asks.
    EXPECT_EQ(r().PictureLeft, c.pictureLeft);
    EXPECT_EQ(r().PictureTop, c.pictureTop);
}

// W 105, H 40, a 16 x 16 picture, a caption 40 x 13: the gap is 4 beside and 2 above or below.
INSTANTIATE_TEST_SUITE_P(
    Cases, PicturePlacementTest,
    testing::Values(PlacementCase{"Left", 0, "ABCDEFGH", {41, 14, 81, 27}, 21, 12},
                    PlacementCase{"Right", 1, "ABCDEFGH", {23, 14, 63, 27}, 67, 12},
                    PlacementCase{"Above", 2, "ABCDEFGH", {33, 22, 73, 35}, 44, 4},
                    PlacementCase{"Below", 3, "ABCDEFGH", {33, 4, 73, 17}, 44, 19},
                    PlacementCase{"Behind", 4, "ABCDEFGH", {33, 14, 73, 27}, 44, 12},
                    PlacementCase{"EmptyCaptionCentres", 0, "", {61, 20, 61, 20}, 44, 12},
                    PlacementCase{"BlankCaptionCentres", 3, "   ", {45, 4, 60, 17}, 44, 12}),
    [](const testing::TestParamInfo<PlacementCase>& info) { return std::string(info.param.name); });

// Only the hover picture is set, with no normal one, and the button is in the hover state that
// would call for it.
TEST_F(CaptionFixture, PictureOverAloneIsPlacedButNeverDrawn)
{
    Size(40, 30);
    r().DrawEnabled = true;
    r().ButtonType = 10; // no face drawing of its own
    r().PictureOver = SolidPicture(4, 4, Rgb(1, 2, 3));
    engine.BuildPalette();
    engine.LayoutCaption();
    r().IsOver = true;
    engine.Redraw(0, true);
    // The whole canvas is compared with a plain face, so a single pixel of the picture would fail
    // the test.
    EXPECT_EQ(engine.Canvas(), RasterCanvas(40, 30, r().FaceColor));
}

TEST_F(CaptionFixture, MeasurePictureRoundsHimetricAtTheScreenResolution)
{
    // Kept as a non-const pointer so that the loop can change the size of the object the record
    // already shares. The bitmap is 1 x 1, so measured sizes such as 16 and 20 must come from the
    // himetric size.
    auto picture = std::make_shared<Picture>(PictureType::Bitmap, 1, 1, std::vector<ColorRef>{0});
    r().PictureNormal = picture;
    const struct
    {
        int himetric;
        int dpi;
        // Pixels are himetric times dpi over 2540, the hundredths of a millimetre in an inch. 423
        // at 96 dpi gives 15.99, so 16; 1270 at 3, 5 and 7 dpi gives 1.5, 2.5 and 3.5, which
        // become 2, 2 and 4.
        int pixels;
    } cases[] = {{423, 96, 16}, {423, 120, 20}, {1270, 3, 2}, {1270, 5, 2}, {1270, 7, 4}, {0, 96, 0}};
    for (const auto& c : cases) {
        picture->SetHimetricSize(c.himetric, c.himetric);
        r().LogicalDpiX = r().LogicalDpiY = c.dpi;
        engine.MeasurePicture();
        EXPECT_EQ(r().PictureWidth, c.pixels) << c.himetric << " at " << c.dpi << " dpi (halves to even)";
        EXPECT_EQ(r().PictureHeight, c.pixels);
    }
    r().PictureNormal.reset();
    engine.MeasurePicture();
    EXPECT_EQ(r().PictureWidth, 0);
    EXPECT_EQ(r().PictureHeight, 0);
}

// A key of 0 means that the caption has none.
struct AccessKeyCase
{
    const char* caption;
    char32_t key;
};

class AccessKeyTest : public CaptionFixture, public testing::WithParamInterface<AccessKeyCase>
{
};

TEST_P(AccessKeyTest, DerivesTheKey)
{
    // A key left from before: a caption without a mark must clear it to 0, not leave it as it was.
    r().AccessKey = U'z';
    r().Caption = GetParam().caption;
    engine.SetAccessKey();
    EXPECT_EQ(r().AccessKey, GetParam().key) << '"' << GetParam().caption << '"';
}

// A doubled ampersand is a literal one, and the first single one before a character names the key,
// in lower case. In "&&x&y&z" the first pair is skipped and "&y" gives y; the later "&z" is
// ignored. An ampersand at the very end names nothing.
INSTANTIATE_TEST_SUITE_P(
    Cases, AccessKeyTest,
    testing::Values(AccessKeyCase{"&Start", U's'}, AccessKeyCase{"Sto&p", U'p'}, AccessKeyCase{"&1st", U'1'},
                    AccessKeyCase{"A&&B &Quit", U'q'}, AccessKeyCase{"&&x&y&z", U'y'},
                    AccessKeyCase{"R&\u00C4B", U'\u00E4'}, AccessKeyCase{"", 0}, AccessKeyCase{"&", 0},
                    AccessKeyCase{"S", 0}, AccessKeyCase{"Go&", 0}, AccessKeyCase{"A&&B", 0},
                    AccessKeyCase{"&&", 0}, AccessKeyCase{"&&&&", 0}, AccessKeyCase{"a&&b&&c", 0},
                    AccessKeyCase{"x&&y&", 0}, AccessKeyCase{"No key", 0}));

// The number is the index of the underlined character in the resolved text, or -1 for none. It
// counts characters, not bytes: in the last case the first letter takes two UTF-8 bytes, yet the
// index is 1.
TEST(CaptionTextTest, AmpersandsResolveAsDrawn)
{
    EXPECT_EQ(ResolveAmpersands("&Go"), (CaptionLine{U"Go", 0}));
    EXPECT_EQ(ResolveAmpersands("A&&B"), (CaptionLine{U"A&B", -1}));
    EXPECT_EQ(ResolveAmpersands("a&b&c"), (CaptionLine{U"abc", 1})) << "only the first mark underlines";
    EXPECT_EQ(ResolveAmpersands("End&"), (CaptionLine{U"End", -1}));
    EXPECT_EQ(ResolveAmpersands("\xC3\x84&\xC3\xB6"), (CaptionLine{U"\u00C4\u00F6", 1}));
}

TEST(CaptionTextTest, BreaksAtLineFeedsAndBlanks)
{
    // Every character counts as 1, so the maximum widths below are simply numbers of characters.
    const auto width = [](std::u32string_view text) {
        return static_cast<int>(text.size());
    };
    const auto texts = [&](const char* caption, int maxWidth) {
        std::vector<std::u32string> result;
        for (const CaptionLine& line : BreakCaption(ResolveAmpersands(caption), maxWidth, width)) {
            result.push_back(line.text);
        }
        return result;
    };
    using Lines = std::vector<std::u32string>;
    // "one two" is exactly 7 wide and stays whole: a line may fill the limit.
    EXPECT_EQ(texts("one two three", 7), (Lines{U"one two", U"three"}));
    EXPECT_EQ(texts("one two three", 100), (Lines{U"one two three"}));
    // A word wider than the limit is not split; it gets a line of its own.
    EXPECT_EQ(texts("unbreakable word", 4), (Lines{U"unbreakable", U"word"}));
    // A carriage return followed by a line feed is one break, while either of them alone breaks as
    // well.
    EXPECT_EQ(texts("a\r\nb\nc\rd", 100), (Lines{U"a", U"b", U"c", U"d"}));
    EXPECT_EQ(texts("a\n\nb", 100), (Lines{U"a", U"", U"b"}));
    EXPECT_EQ(texts("one   two", 4), (Lines{U"one", U"two"})) << "blanks at a break are dropped";
    EXPECT_EQ(texts("", 10), Lines{});

    // The mark resolves to index 4 of "one two". The second line starts at that character, so its
    // own index is 0.
    const auto lines = BreakCaption(ResolveAmpersands("one &two"), 4, width);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].underline, -1);
    EXPECT_EQ(lines[1].underline, 0) << "the underline follows its character to the next line";
}

// Tests the fake painter itself. The rectangle's right and bottom edges lie outside it, so columns
// 5 to 11 and rows 3 to 15 may change.
TEST_F(CaptionFixture, DrawClipsToItsRectangle)
{
    RasterCanvas canvas(30, 20, Rgb(0, 0, 0));
    painter.Draw(canvas, "WWWW", Rect{5, 3, 12, 16}, Rgb(255, 255, 255)); // 20 wide into 7
    for (int y = 0; y < 20; ++y) {
        for (int x = 0; x < 30; ++x) {
            const bool inside = x >= 5 && x < 12 && y >= 3 && y < 16;
            if (!inside) {
                EXPECT_EQ(canvas.Pixel(x, y), Rgb(0, 0, 0)) << x << "," << y;
            }
        }
    }
    // Without a pixel known to be drawn, a painter that draws nothing would pass the loop above.
    EXPECT_EQ(canvas.Pixel(6, 8), Rgb(255, 255, 255));
}

// The caption modes: what each draws, in which colour, where.
class CaptionModeTest : public CaptionFixture
{
protected:
    // DrawCaption() is called alone in these tests, so the colours and the caption rectangle it
    // uses have to be ready first. The list is emptied last, so that it starts with the test's own
    // calls.
    void SetUp() override
    {
        Size(105, 25);
        r().Caption = "OK";
        engine.BuildPalette();
        engine.LayoutCaption();
        painter.calls.clear();
    }

    // What the tests compare of a painter's call: place and colour. The text is left out, as the
    // caption stays the same.
    struct Stroke
    {
        int x;
        int y;
        ColorRef colour;
        bool operator==(const Stroke&) const = default;
    };
    // Hands over the calls so far and empties the list, so that each DrawCaption() is judged by
    // its own strokes.
    std::vector<Stroke> TakeStrokes()
    {
        std::vector<Stroke> strokes;
        for (const auto& call : painter.calls) {
            strokes.push_back({call.x, call.y, call.colour});
        }
        painter.calls.clear();
        return strokes;
    }
    // Found by the test library through the type, so that a failure shows places and hex colours.
    // The stream is set back to decimal for whatever is printed next.
    friend void PrintTo(const Stroke& s, std::ostream* os)
    {
        *os << "(" << s.x << "," << s.y << " #" << std::hex << s.colour << std::dec << ")";
    }
};

TEST_F(CaptionModeTest, EachModeDrawsItsColoursAndPlaces)
{
    const Rect up = r().CaptionRect;
    const int x = up.left;
    const int y = up.top;
    // Distinct colours, so that a stroke shows which field of the record it was taken from.
    r().TextColor = Rgb(1, 0, 0);
    r().TextOverColor = Rgb(2, 0, 0);
    r().ShadowColor = Rgb(100, 100, 100);

    using Strokes = std::vector<Stroke>;
    engine.DrawCaption(0);
    EXPECT_EQ(TakeStrokes(), (Strokes{{x, y, Rgb(1, 0, 0)}}));
    engine.DrawCaption(1);
    EXPECT_EQ(TakeStrokes(), (Strokes{{x, y, Rgb(2, 0, 0)}}));
    engine.DrawCaption(2);
    EXPECT_EQ(TakeStrokes(), (Strokes{{x + 1, y + 1, Rgb(2, 0, 0)}}));
    // Modes 3, 6 and 7 draw twice: first a copy one pixel right and down, then the caption over
    // it. The order counts, since the later stroke covers the earlier.
    engine.DrawCaption(3);
    EXPECT_EQ(TakeStrokes(), (Strokes{{x + 1, y + 1, r().HighlightColor}, {x, y, Rgb(100, 100, 100)}}));
    engine.DrawCaption(4);
    EXPECT_EQ(TakeStrokes(), (Strokes{{x, y, Rgb(100, 100, 100)}}));
    engine.DrawCaption(5);
    // Red and green fall by the plain 104, from 255 to 151, but blue falls further, from 248 to
    // 114, so the shift here is not the same for each channel.
    EXPECT_EQ(TakeStrokes(), (Strokes{{x, y, Rgb(151, 151, 114)}}))
        << "LiftedFaceColor (255,255,248) shifted -104";
    engine.DrawCaption(6);
    EXPECT_EQ(TakeStrokes(), (Strokes{{x + 1, y + 1, r().HighlightColor}, {x, y, r().FaceColor}}));
    engine.DrawCaption(7);
    // The copy's 50 is half of the 100 set as ShadowColor above.
    EXPECT_EQ(TakeStrokes(), (Strokes{{x + 1, y + 1, Rgb(50, 50, 50)}, {x, y, r().HighlightColor}}));
    EXPECT_EQ(r().LastCaptionMode, 7);

    // Type 4 takes LightColor for the pressed caption in place of TextOverColor; the offset of one
    // pixel stays.
    r().ButtonType = 4;
    engine.DrawCaption(2);
    EXPECT_EQ(TakeStrokes(), (Strokes{{x + 1, y + 1, r().LightColor}})) << "type 4 pressed caption";
}

TEST_F(CaptionModeTest, EffectsOutlineModesZeroToTwoOnly)
{
    const int x = r().CaptionRect.left;
    const int y = r().CaptionRect.top;
    const ColorRef face = r().FaceColor; // (212,208,200)
    // The face shifted by 40 in each channel: 212 to 252 here and to 172 in the darker one.
    const ColorRef lighter = Rgb(252, 248, 240);
    const ColorRef darker = Rgb(172, 168, 160);
    // The two outline colours are written out as numbers and hold only for this face, so another
    // palette stops the test here.
    ASSERT_EQ(face, Rgb(212, 208, 200));
    using Strokes = std::vector<Stroke>;

    r().SpecialEffect = 1; // raised: dark below right, light above left
    engine.DrawCaption(0);
    EXPECT_EQ(TakeStrokes(),
              (Strokes{{x + 1, y + 1, darker}, {x - 1, y - 1, lighter}, {x, y, r().TextColor}}));
    r().SpecialEffect = 2; // engraved: the reverse
    engine.DrawCaption(1);
    EXPECT_EQ(TakeStrokes(),
              (Strokes{{x + 1, y + 1, lighter}, {x - 1, y - 1, darker}, {x, y, r().TextOverColor}}));
    r().SpecialEffect = 3; // shadow only
    // Mode 2 already draws its text one pixel right and down, so the shadow moves along and lands
    // at 2.
    engine.DrawCaption(2);
    EXPECT_EQ(TakeStrokes(), (Strokes{{x + 2, y + 2, darker}, {x + 1, y + 1, r().TextOverColor}}));
    for (const int mode : {3, 4, 5, 6, 7}) {
        engine.DrawCaption(mode);
        for (const Stroke& stroke : TakeStrokes()) {
            EXPECT_TRUE(stroke.colour != darker && stroke.colour != lighter) << "mode " << mode;
        }
    }
}

// The settings build up from step to step: each expectation rests on the fields set before it, so
// the steps cannot be reordered freely.
TEST_F(CaptionModeTest, EffectBaseFollowsTheType)
{
    r().SpecialEffect = 3;
    const auto effectColour = [&] {
        painter.calls.clear();
        engine.DrawCaption(0);
        // The outline is drawn before the text, so the first call carries its colour. The list is
        // emptied beforehand, or an older call would be read.
        return painter.calls.front().colour;
    };
    r().ButtonType = 14;
    EXPECT_EQ(effectColour(), Rgb(215, 215, 208)) << "LiftedFaceColor (255,255,248) shifted -40";
    r().ButtonType = 9;
    r().IsOver = true;
    // Hovering over type 9 puts the caption on another fill, so the outline is derived from that
    // fill's colour instead of the face.
    EXPECT_EQ(effectColour(), ShiftColor(r().SelectLightColor, -40, false, false)) << "on the hot fill";
    r().ColorScheme = 2;
    EXPECT_EQ(effectColour(), Rgb(172, 168, 160)) << "scheme 2 keeps the face";
    r().ColorScheme = 1;
    // The button is still in its hover state, but with LastState 2 the outline goes back to the
    // face: 212 - 40 is 172.
    r().LastState = 2;
    EXPECT_EQ(effectColour(), Rgb(172, 168, 160));
    r().SoftBevel = true;
    r().ButtonType = 2;
    // A shift of 20 instead of 40: 212 - 20 is 192.
    EXPECT_EQ(effectColour(), Rgb(192, 188, 180)) << "SoftBevel halves the outline's shift";
}

} // namespace
