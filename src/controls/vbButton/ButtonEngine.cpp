/*
 * Keeps a button's record, palette and canvas in step and runs its paint. The size, caption and
 * colour properties sit in the shared record: Resize derives the layout and region from them,
 * BuildPalette turns the colour properties into drawing colours, and Redraw fills the canvas from
 * both. BuildPalette has to run after a colour property changes, because Redraw rebuilds the
 * palette by itself just for the hot face of scheme 2. In each paint the face comes first and the
 * picture goes over it.
 */
#include "controls/vbButton/ButtonEngine.h"

#include <cmath>
#include <utility>

#include "controls/vbButton/ColorOperations.h"

namespace vbButtonCore {

ButtonEngine::ButtonEngine(SystemColorTable systemColors, TextPainter* painter)
    : m_systemColors(std::move(systemColors)), m_painter(painter)
{}

ColorRef ButtonEngine::ShiftColor(ColorRef colour, int amount, bool proportionalBlue) const
{
    // The qualified name is needed: inside the class the bare name finds this three-argument
    // member and hides the free function.
    return vbButtonCore::ShiftColor(colour, amount, proportionalBlue, m_record.SoftBevel);
}

ColorRef ButtonEngine::TranslateColor(std::uint32_t oleColour) const
{
    return vbButtonCore::TranslateColor(oleColour, m_systemColors);
}

void ButtonEngine::BuildPalette()
{
    ButtonRecord& r = m_record;
    // Reads FaceColor when called, so each scheme that uses it must set FaceColor first.
    const auto deriveEdgesFromFace = [&] {
        r.ShadowColor = ShiftColor(r.FaceColor, -64, false);
        r.LightColor = ShiftColor(r.FaceColor, 31, false);
        r.HighlightColor = ShiftColor(r.FaceColor, 47, false);
        r.DarkShadowColor = ShiftColor(r.FaceColor, -192, false);
    };
    switch (r.ColorScheme) {
    case 2: // the control's own colours
        r.FaceColor = TranslateColor(r.BackColor);
        r.FaceOverColor = TranslateColor(r.BackOver);
        r.TextColor = TranslateColor(r.ForeColor);
        r.TextOverColor = TranslateColor(r.ForeOver);
        deriveEdgesFromFace();
        r.SelectColor = ShiftColor(r.FaceColor, -128, false);
        r.SelectLightColor = r.FaceColor;
        break;
    case 3: // the same on every system
        r.FaceColor = r.FaceOverColor = Rgb(192, 192, 192);
        r.TextColor = r.TextOverColor = Rgb(0, 0, 0);
        r.ShadowColor = Rgb(128, 128, 128);
        r.LightColor = Rgb(223, 223, 223);
        r.HighlightColor = Rgb(255, 255, 255);
        r.DarkShadowColor = Rgb(0, 0, 0);
        r.SelectColor = Rgb(0, 0, 128);
        r.SelectLightColor = Rgb(173, 173, 209);
        break;
    case 4: // the parent window's colours
        // Keeps the low 24 bits, the red, green and blue of the parent's colour.
        r.FaceColor = r.FaceOverColor = r.ParentBackColor & 0x00FFFFFFu;
        r.TextColor = r.TextOverColor = r.ParentTextColor & 0x00FFFFFFu;
        deriveEdgesFromFace();
        r.SelectColor = m_systemColors.GetSysColor(SystemColorTable::Highlight);
        r.SelectLightColor = TintColor(r.SelectColor, 176);
        break;
    default: // 1 and every value outside 2 to 4: the system's colours
        r.FaceColor = r.FaceOverColor = m_systemColors.GetSysColor(SystemColorTable::BtnFace);
        r.TextColor = r.TextOverColor = m_systemColors.GetSysColor(SystemColorTable::BtnText);
        r.ShadowColor = m_systemColors.GetSysColor(SystemColorTable::BtnShadow);
        r.LightColor = m_systemColors.GetSysColor(SystemColorTable::ThreeDLight);
        r.HighlightColor = m_systemColors.GetSysColor(SystemColorTable::BtnHighlight);
        r.DarkShadowColor = m_systemColors.GetSysColor(SystemColorTable::ThreeDDarkShadow);
        r.SelectColor = m_systemColors.GetSysColor(SystemColorTable::Highlight);
        r.SelectLightColor = TintColor(r.SelectColor, 176);
        break;
    }
    r.MaskColorRGB = TranslateColor(r.MaskColor);
    // Must follow the switch, since it is derived from the FaceColor just chosen; type 3 asks for
    // the proportional blue shift.
    r.LiftedFaceColor = ShiftColor(r.FaceColor, 48, r.ButtonType == 3);
}

void ButtonEngine::DrawFocus()
{
    if (m_record.ShowFocusRect && m_record.HasFocus) {
        m_canvas.DrawFocusRect(m_record.InnerRect);
    }
}

bool ButtonEngine::Resize(int width, int height)
{
    ButtonRecord& r = m_record;
    if (r.CapturingBackground) {
        return false;
    }
    // The new size is stored before anything else is computed, because LayoutCaption and Redraw
    // read it from the record and not from the arguments.
    r.ClientWidth = width;
    r.ClientHeight = height;
    const Rect client{0, 0, width, height};
    if (r.ButtonType >= 7 && r.ButtonType <= 13) {
        r.InnerRect = client.Inflated(-3);
    } else if (r.ButtonType == 14) {
        r.InnerRect = client.Inflated(-5).Moved(1, 1);
    } else {
        r.InnerRect = client.Inflated(-4);
    }
    m_canvas.Resize(width, height);
    LayoutCaption();
    BuildRegion();
    if (height != 0) {
        Redraw(0, true);
    }
    return true;
}

void ButtonEngine::SetFontBold(bool bold)
{
    if (m_painter != nullptr) {
        m_painter->SetFontBold(bold);
    }
    // Bold text measures differently, so the layout comes before the paint. The paint is forced
    // because caption and state are unchanged and Redraw would otherwise skip it.
    LayoutCaption();
    Redraw(0, true);
}

void ButtonEngine::CreateBackground()
{
    if (!m_record.BackgroundBitmap) {
        m_record.BackgroundBitmap.emplace(m_record.ClientWidth, m_record.ClientHeight);
    }
}

void ButtonEngine::StoreBackground(const RasterCanvas& parentPixels)
{
    if (m_record.BackgroundBitmap) {
        m_record.BackgroundBitmap->CopyFrom(parentPixels, 0, 0, 0, 0, m_record.ClientWidth,
                                            m_record.ClientHeight);
    }
}

void ButtonEngine::ReleaseBackground()
{
    m_record.BackgroundBitmap.reset();
}

int ButtonEngine::GradientAmount(int k, int height, int i)
{
    // The height must not be 0. With k = 50 and height = 20 the step is 2.5: row 1 gives -2.5 and
    // rounds to -2, row 3 gives -7.5 and rounds to -8.
    const float step = static_cast<float>(k) / static_cast<float>(height);
    const float amount = -step * static_cast<float>(i);
    return static_cast<int>(std::nearbyint(amount)); // the default rounding mode: halves to even
}

bool ButtonEngine::Redraw(int state, bool force)
{
    ButtonRecord& r = m_record;
    // Comes before the comparison below, so that the state compared and remembered is the one
    // really shown.
    if (r.CheckBoxBehaviour && r.value) {
        state = 2; // a latched toggle always shows down
    }
    // Just the caption and the state are compared; after a change to colours, pictures or Enabled
    // the caller has to pass force.
    if (!force && r.Caption == r.LastCaption && state == r.LastState) {
        return false;
    }
    if (r.ClientHeight == 0 || !r.DrawEnabled) {
        return false;
    }
    // Stored after the early returns, so a skipped paint is not remembered as done, and before the
    // faces, because DrawCaptionEffect reads LastState during the paint.
    r.LastState = static_cast<std::uint8_t>(state);
    r.LastCaption = r.Caption;
    m_canvas.Resize(r.ClientWidth, r.ClientHeight);
    m_canvas.Clear();

    // Scheme 2 draws its whole hot face from BackOver: the palette is built from it for this paint.
    const bool hotFromBackOver = r.IsOver && r.ColorScheme == 2;
    const std::uint32_t keptBackColor = r.BackColor;
    if (hotFromBackOver) {
        r.BackColor = r.BackOver;
        BuildPalette();
    }

    m_canvas.FillBox(0, 0, r.ClientWidth, r.ClientHeight, r.FaceColor);
    // Disabled wins over the state. When enabled, a state other than 0 or 2 leaves the plain fill.
    if (!r.Enabled) {
        DrawDisabledFace();
        DrawPicture(2);
    } else if (state == 0) {
        DrawUpFace();
        DrawPicture(0);
    } else if (state == 2) {
        DrawDownFace();
        DrawPicture(1);
    }

    if (hotFromBackOver) {
        // Undoes the swap made for this paint. A return added between the two blocks would leave
        // BackOver in BackColor and in the palette.
        r.BackColor = keptBackColor;
        BuildPalette();
    }
    return true;
}

} // namespace vbButtonCore
