/*
 * Pins the colour arithmetic of the button core, from single shifts, tints and system references
 * up to the palettes that BuildPalette derives from them. The palette tests fill a record's
 * inputs, call BuildPalette, and read the derived colours back from the same record. PaletteOf
 * copies those colours into a comparable value, so two builds can be checked for equality in one
 * step. Two tables feed the tests: the classic colours give known numbers, and a deliberately
 * different table shows whether a scheme reads the system colours at all.
 */
#include <gtest/gtest.h>

#include "controls/vbButton/ButtonEngine.h"
#include "controls/vbButton/ColorOperations.h"

namespace {

using namespace vbButtonCore;

// One row of the ShiftColor table. The expected values fit a fixed order of steps: the soft flag
// halves the amount first, then the shift is applied and each channel is held within 0 to 255.
struct ShiftCase
{
    // Becomes the suffix of the generated test name, so it must be unique in the table and hold
    // only characters that googletest accepts there.
    const char* name;
    ColorRef colour;
    int amount;
    // When set, the expected blue moves by blue * amount / 192, cut toward zero, while red and
    // green move by the plain amount. Blue 200 with 48 gains 50, and with -32 it loses 33 to reach
    // 167.
    bool proportionalBlue;
    // Halves the amount toward zero before anything else, so -9 acts as -4 and 1 acts as 0.
    bool softBevel;
    ColorRef expected;
};

class ShiftColorTest : public testing::TestWithParam<ShiftCase>
{
};

TEST_P(ShiftColorTest, GivesTheWorkedValue)
{
    const ShiftCase& c = GetParam();
    EXPECT_EQ(ShiftColor(c.colour, c.amount, c.proportionalBlue, c.softBevel), c.expected);
}

// Extreme channels are covered from both sides: 250 lifted by 10 stops at 255, and 5 darkened by
// 10 stops at 0, while the other channels of the same colour still move in full.
INSTANTIATE_TEST_SUITE_P(
    Cases, ShiftColorTest,
    testing::Values(
        ShiftCase{"LiftByFortyEightWithProportionalBlue", Rgb(100, 150, 200), 48, true, false,
                  Rgb(148, 198, 250)},
        ShiftCase{"DarkenByThirtyTwoTruncatesBlue", Rgb(100, 150, 200), -32, true, false, Rgb(68, 118, 167)},
        ShiftCase{"SoftBevelHalvesMinusNineToMinusFour", Rgb(100, 150, 200), -9, false, true,
                  Rgb(96, 146, 196)},
        ShiftCase{"SoftBevelHalvesBeforeProportionalBlue", Rgb(100, 150, 200), 48, true, true,
                  Rgb(124, 174, 225)},
        ShiftCase{"SoftBevelTurnsOneIntoNothing", Rgb(10, 20, 30), 1, false, true, Rgb(10, 20, 30)},
        ShiftCase{"WhiteStaysWhite", Rgb(255, 255, 255), 10, false, false, Rgb(255, 255, 255)},
        ShiftCase{"BlackStaysBlack", Rgb(0, 0, 0), -10, false, false, Rgb(0, 0, 0)},
        ShiftCase{"ZeroChangesNothing", Rgb(1, 2, 3), 0, true, false, Rgb(1, 2, 3)},
        ShiftCase{"ClampsUpOnlyWhenLifting", Rgb(250, 5, 100), 10, false, false, Rgb(255, 15, 110)},
        ShiftCase{"ClampsDownOnlyWhenDarkening", Rgb(250, 5, 100), -10, false, false, Rgb(240, 0, 90)},
        ShiftCase{"ProportionalBlueClampsToo", Rgb(0, 0, 250), 48, true, false, Rgb(48, 48, 255)}),
    [](const testing::TestParamInfo<ShiftCase>& info) { return std::string(info.param.name); });

TEST(TintColorTest, SqueezesChannelsIntoTheLevel)
{
    // The values fit level + channel * (255 - level) / 255, cut to a whole number. For blue 128 at
    // level 176 that is 176 + 128 * 79 / 255 = 215, so zero maps to the level and 255 stays 255.
    EXPECT_EQ(TintColor(Rgb(0, 0, 128), 176), Rgb(176, 176, 215));
    EXPECT_EQ(TintColor(Rgb(255, 255, 255), 176), Rgb(255, 255, 255));
    EXPECT_EQ(TintColor(Rgb(10, 36, 106), 128), Rgb(132, 145, 180));
}

TEST(TranslateColorTest, ResolvesSystemReferencesThroughTheTable)
{
    SystemColorTable table;
    table.SetSysColor(SystemColorTable::BtnFace, Rgb(1, 2, 3));
    table.SetSysColor(SystemColorTable::BtnText, Rgb(4, 5, 6));
    // The low byte is the table index once the high byte is 0x80: 0x0F reaches BtnFace and 0x12
    // reaches BtnText.
    EXPECT_EQ(TranslateColor(0x8000000F, table), Rgb(1, 2, 3));
    EXPECT_EQ(TranslateColor(0x80000012, table), Rgb(4, 5, 6));
    EXPECT_EQ(TranslateColor(Rgb(7, 8, 9), table), Rgb(7, 8, 9));
    EXPECT_EQ(TranslateColor(0x800000FF, table), Rgb(0, 0, 0)) << "an index the table lacks";
    EXPECT_EQ(TranslateColor(0x02112233, table), 0x00112233u) << "other high bytes are plain colours";
}

// A table in which every entry differs from the classic one.
SystemColorTable OddTable()
{
    SystemColorTable table;
    for (int i = 0; i < SystemColorTable::Count; ++i) {
        // Entry 0 becomes (1, 2, 3) and entry 1 becomes (4, 7, 10), so reading a neighbouring
        // entry by mistake changes the result.
        table.SetSysColor(i, Rgb(3 * i + 1, 5 * i + 2, 7 * i + 3));
    }
    return table;
}

// Snapshot of the derived colours, detached from the engine so it stays valid after a rebuild or
// after the engine is gone.
struct Palette
{
    ColorRef face, faceOver, text, textOver, light, highlight, shadow, darkShadow, select, selectLight, mask,
        lifted;
    bool operator==(const Palette&) const = default;
};

Palette PaletteOf(const ButtonRecord& r)
{
    // Aggregate initialisation goes by position and the fields share one type, so this order must
    // follow the declaration in Palette. A swapped pair would still compile.
    return {r.FaceColor,   r.FaceOverColor,    r.TextColor,    r.TextOverColor,
            r.LightColor,  r.HighlightColor,   r.ShadowColor,  r.DarkShadowColor,
            r.SelectColor, r.SelectLightColor, r.MaskColorRGB, r.LiftedFaceColor};
}

// Builds with a throwaway engine, so nothing carries over between calls. The strong red and blue
// stored colours would stand out in the result if a scheme used them where it should not.
Palette BuiltPalette(int scheme, const SystemColorTable& table, int buttonType = 2)
{
    ButtonEngine engine(table);
    engine.Record().ColorScheme = scheme;
    engine.Record().ButtonType = buttonType;
    engine.Record().BackColor = Rgb(200, 0, 0);
    engine.Record().ForeColor = Rgb(0, 0, 200);
    engine.BuildPalette();
    return PaletteOf(engine.Record());
}

TEST(BuildPaletteTest, SchemeOneTakesTheSystemColours)
{
    const Palette p = BuiltPalette(1, SystemColorTable::Classic());
    EXPECT_EQ(p.face, Rgb(212, 208, 200));
    EXPECT_EQ(p.faceOver, Rgb(212, 208, 200));
    EXPECT_EQ(p.text, Rgb(0, 0, 0));
    EXPECT_EQ(p.textOver, Rgb(0, 0, 0));
    EXPECT_EQ(p.shadow, Rgb(128, 128, 128));
    EXPECT_EQ(p.light, Rgb(212, 208, 200));
    EXPECT_EQ(p.highlight, Rgb(255, 255, 255));
    EXPECT_EQ(p.darkShadow, Rgb(64, 64, 64));
    EXPECT_EQ(p.select, Rgb(10, 36, 106));
    // SelectColor tinted to level 176; for red, 176 + 10 * 79 / 255 = 179.
    EXPECT_EQ(p.selectLight, Rgb(179, 187, 208));
    EXPECT_EQ(p.mask, Rgb(192, 192, 192));
    EXPECT_EQ(p.lifted, Rgb(255, 255, 248)) << "blue raised by 48 for a type other than 3";
}

TEST(BuildPaletteTest, TypeThreeRaisesBlueByAQuarter)
{
    // Classic face blue is 200: a proportional lift of 48 adds 50, against the plain 48 that gives
    // 248 for other types.
    EXPECT_EQ(BuiltPalette(1, SystemColorTable::Classic(), 3).lifted, Rgb(255, 255, 250));
}

TEST(BuildPaletteTest, SchemesOutsideTwoToFourBuildTheSystemPalette)
{
    const SystemColorTable table = OddTable();
    const Palette system = BuiltPalette(1, table);
    for (const int scheme : {0, 5, -1, 99}) {
        EXPECT_EQ(BuiltPalette(scheme, table), system) << "scheme " << scheme;
    }
    // Equality alone would also hold if the builds shared some fixed palette; this ties the result
    // to the table that was passed in.
    EXPECT_EQ(system.face, table.GetSysColor(SystemColorTable::BtnFace));
}

TEST(BuildPaletteTest, SchemeThreeIgnoresTheSystemTable)
{
    const Palette classic = BuiltPalette(3, SystemColorTable::Classic());
    EXPECT_EQ(BuiltPalette(3, OddTable()), classic);
    EXPECT_EQ(classic.face, Rgb(192, 192, 192));
    EXPECT_EQ(classic.text, Rgb(0, 0, 0));
    EXPECT_EQ(classic.shadow, Rgb(128, 128, 128));
    EXPECT_EQ(classic.light, Rgb(223, 223, 223));
    EXPECT_EQ(classic.highlight, Rgb(255, 255, 255));
    EXPECT_EQ(classic.darkShadow, Rgb(0, 0, 0));
    EXPECT_EQ(classic.select, Rgb(0, 0, 128));
    // Not what tinting SelectColor to 176 gives, which would be (176, 176, 215).
    EXPECT_EQ(classic.selectLight, Rgb(173, 173, 209));
}

TEST(BuildPaletteTest, SchemeOneIgnoresTheStoredColours)
{
    // No scheme is set, so this relies on the default of a new record. Building twice on one
    // engine also shows that the second build leaves nothing different behind.
    ButtonEngine engine;
    engine.BuildPalette();
    const Palette before = PaletteOf(engine.Record());
    engine.Record().BackColor = Rgb(200, 0, 0);
    engine.Record().ForeColor = Rgb(0, 200, 0);
    engine.BuildPalette();
    EXPECT_EQ(PaletteOf(engine.Record()), before);
}

TEST(BuildPaletteTest, SchemeTwoDerivesEdgesFromTheControlsOwnColours)
{
    ButtonEngine engine(OddTable());
    ButtonRecord& r = engine.Record();
    r.ColorScheme = 2;
    r.BackColor = Rgb(200, 0, 0);
    r.BackOver = Rgb(0, 0, 200);
    r.ForeColor = SystemColorReference(SystemColorTable::BtnText);
    r.ForeOver = Rgb(1, 2, 3);
    engine.BuildPalette();
    EXPECT_EQ(r.FaceColor, Rgb(200, 0, 0));
    EXPECT_EQ(r.FaceOverColor, Rgb(0, 0, 200));
    EXPECT_EQ(r.TextColor, OddTable().GetSysColor(SystemColorTable::BtnText)) << "references are translated";
    EXPECT_EQ(r.TextOverColor, Rgb(1, 2, 3));
    // The edges come from BackColor, not from the blue BackOver: shadow is -64, light +31,
    // highlight +47, dark shadow -192 and select -128. Green and blue start at 0, so the darker
    // shades clamp there.
    EXPECT_EQ(r.ShadowColor, Rgb(136, 0, 0));
    EXPECT_EQ(r.LightColor, Rgb(231, 31, 31));
    EXPECT_EQ(r.HighlightColor, Rgb(247, 47, 47));
    EXPECT_EQ(r.DarkShadowColor, Rgb(8, 0, 0));
    EXPECT_EQ(r.SelectColor, Rgb(72, 0, 0));
    EXPECT_EQ(r.SelectLightColor, Rgb(200, 0, 0));
}

TEST(BuildPaletteTest, SoftBevelHalvesTheDerivedShades)
{
    ButtonEngine engine;
    ButtonRecord& r = engine.Record();
    r.ColorScheme = 2;
    r.BackColor = Rgb(200, 100, 100);
    r.SoftBevel = true;
    engine.BuildPalette();
    // The usual -64 becomes -32 and the lift of 48 becomes 24. Blue rises by the plain 24 as well,
    // because the default type is not 3.
    EXPECT_EQ(r.ShadowColor, Rgb(168, 68, 68));
    EXPECT_EQ(r.LiftedFaceColor, Rgb(224, 124, 124));
}

TEST(BuildPaletteTest, SchemeFourTakesTheParentsColoursAndTheSystemSelection)
{
    const SystemColorTable table = OddTable();
    ButtonEngine engine(table);
    ButtonRecord& r = engine.Record();
    r.ColorScheme = 4;
    r.ParentBackColor = Rgb(100, 110, 120);
    r.ParentTextColor = Rgb(9, 8, 7);
    engine.BuildPalette();
    EXPECT_EQ(r.FaceColor, Rgb(100, 110, 120));
    EXPECT_EQ(r.FaceOverColor, Rgb(100, 110, 120));
    EXPECT_EQ(r.TextColor, Rgb(9, 8, 7));
    // Edges use the same offsets as scheme 2, -64 and +47, but start from the parent's background.
    // The selection colours do not follow it and come from the table's Highlight entry.
    EXPECT_EQ(r.ShadowColor, Rgb(36, 46, 56));
    EXPECT_EQ(r.HighlightColor, Rgb(147, 157, 167));
    EXPECT_EQ(r.SelectColor, table.GetSysColor(SystemColorTable::Highlight));
    EXPECT_EQ(r.SelectLightColor, TintColor(r.SelectColor, 176));
}

TEST(BuildPaletteTest, MaskColourIsTranslated)
{
    ButtonEngine engine(OddTable());
    engine.Record().MaskColor = SystemColorReference(SystemColorTable::Window);
    engine.BuildPalette();
    EXPECT_EQ(engine.Record().MaskColorRGB, OddTable().GetSysColor(SystemColorTable::Window));
}

} // namespace
