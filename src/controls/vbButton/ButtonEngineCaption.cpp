// Caption and pictures of ButtonEngine: layout, access key, the caption modes and the compositing of
// pictures onto the face.
#include "controls/vbButton/ButtonEngine.h"

#include <algorithm>

#include "controls/vbButton/CaptionText.h"

namespace vbButtonCore {

namespace {

// numerator / denominator rounded to the nearest integer, halves to even; both not negative.
int RoundHalfEven(long long numerator, long long denominator)
{
    // The division truncates, and doubling the remainder compares it with one half without
    // fractions. 5 / 2 gives quotient 2 with an exact half and stays 2, being even; 7 / 2 gives 3
    // with an exact half and goes up to 4.
    long long quotient = numerator / denominator;
    const long long twiceRemainder = 2 * (numerator % denominator);
    if (twiceRemainder > denominator || (twiceRemainder == denominator && quotient % 2 != 0)) {
        ++quotient;
    }
    return static_cast<int>(quotient);
}

char32_t ToLower(char32_t c)
{
    // Covers the basic Latin, Latin-1, Greek and Cyrillic capitals whose small letter lies 0x20
    // higher, such as U+0416 to U+0436. U+00D7 is the multiplication sign and has no small form.
    // Characters outside the ranges tested here come back unchanged.
    if ((c >= U'A' && c <= U'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7) ||
        (c >= 0x391 && c <= 0x3AB && c != 0x3A2) || (c >= 0x410 && c <= 0x42F)) {
        return c + 0x20;
    }
    if (c >= 0x400 && c <= 0x40F) {
        return c + 0x50;
    }
    return c;
}

bool IsBlankCaption(const std::string& caption)
{
    // True for an empty caption as well. Only spaces count as blank, so a tab makes the caption
    // non-blank.
    return caption.find_first_not_of(' ') == std::string::npos;
}

} // namespace

void ButtonEngine::MeasurePicture()
{
    ButtonRecord& r = m_record;
    // The size comes from the normal picture alone; the over picture is later drawn in the same
    // width and height.
    if (!r.PictureNormal) {
        r.PictureWidth = 0;
        r.PictureHeight = 0;
        return;
    }
    // A himetric unit is 0.01 mm, which makes 2540 to the inch. A width of 847 at 96 dpi gives
    // 81312 / 2540, rounded to 32 pixels. The product is formed in long long so that it cannot
    // overflow an int.
    r.PictureWidth =
        RoundHalfEven(static_cast<long long>(r.PictureNormal->HimetricWidth()) * r.LogicalDpiX, 2540);
    r.PictureHeight =
        RoundHalfEven(static_cast<long long>(r.PictureNormal->HimetricHeight()) * r.LogicalDpiY, 2540);
}

// Works in three steps: choose the space the picture leaves free, measure the caption in it, then
// move the measured rectangle to its place. The client size and the MeasurePicture results must be
// current beforehand.
void ButtonEngine::LayoutCaption()
{
    ButtonRecord& r = m_record;
    const int W = r.ClientWidth;
    const int H = r.ClientHeight;
    const int PW = r.PictureWidth;
    const int PH = r.PictureHeight;

    // The pressed rectangle doubles as the scratch rectangle of the measurement, so a position
    // outside 0 to 4 measures where the last layout left the caption.
    Rect& scratch = r.CaptionRectDown;
    switch (r.PicturePosition) {
    case 0:
        scratch = {PW + 1, 1, W - 2, H - 2};
        break;
    case 1:
        scratch = {1, 1, W - 2 - PW, H - 2};
        break;
    case 2:
        scratch = {1, PH + 1, W - 2, H - 2};
        break;
    case 3:
        scratch = {1, 1, W - 2, H - 2 - PH};
        break;
    case 4:
        scratch = {1, 1, W - 2, H - 2};
        break;
    default:
        break;
    }

    // The painter gets the caption with its available space and returns the rectangle used.
    // Without a painter the result is an empty rectangle at the space's top left corner, so the
    // moves below still work.
    const Rect measured = m_painter != nullptr ? m_painter->Measure(r.Caption, scratch)
                                               : Rect{scratch.left, scratch.top, scratch.left, scratch.top};
    r.CaptionRect = measured;
    r.CaptionWidth = measured.Width();
    r.CaptionHeight = measured.Height();

    switch (r.PicturePosition) {
    case 1:
        // Centres caption, gap and picture as one group. With W = 100, PW = 16 and a measured span
        // of 1 to 41, the move is (100 - 41 - 16 - 4) / 2 = 19. The caption then spans 20 to 60
        // and the picture 64 to 80, with 20 pixels free on both sides.
        r.CaptionRect = r.CaptionRect.Moved((W - measured.right - PW - 4) / 2, (H - measured.bottom) / 2);
        break;
    case 3:
        r.CaptionRect = r.CaptionRect.Moved((W - measured.right) / 2, (H - measured.bottom - PH - 4) / 2);
        break;
    case 0:
    case 2:
    case 4:
        // Subtracts the right and bottom edges, not the width and height, because the rectangle
        // already starts away from 0. In a width of 100, a span of 1 to 41 moves by 29 to 30 to
        // 70.
        r.CaptionRect = r.CaptionRect.Moved((W - measured.right) / 2, (H - measured.bottom) / 2);
        break;
    default:
        break;
    }
    // Replaces the scratch contents with the real pressed position, one pixel right and down.
    r.CaptionRectDown = r.CaptionRect.Moved(1, 1);
    // Has to come last: the picture is placed against the final CaptionRect.
    PlacePicture();
}

void ButtonEngine::SetAccessKey()
{
    ButtonRecord& r = m_record;
    // 0 stands for no access key and remains when one of the returns below is taken.
    r.AccessKey = 0;
    const std::u32string caption = DecodeUtf8(r.Caption);
    if (caption.size() < 2) {
        return;
    }
    std::size_t mark = caption.find(U'&');
    if (mark == std::u32string::npos || mark + 1 >= caption.size()) {
        return;
    }
    // A single ampersand marks the character after it, so "&Open" gives 'o'.
    if (caption[mark + 1] != U'&') {
        r.AccessKey = ToLower(caption[mark + 1]);
        return;
    }
    // A doubled ampersand is a literal one: only the next ampersand after the pair can still mark a key.
    mark = caption.find(U'&', mark + 2);
    // In "A && B &C" the search resumes after the pair and finds 'c'. A second doubled ampersand
    // ends the search without a key.
    if (mark == std::u32string::npos || mark + 1 >= caption.size() || caption[mark + 1] == U'&') {
        return;
    }
    r.AccessKey = ToLower(caption[mark + 1]);
}

void ButtonEngine::PlacePicture()
{
    ButtonRecord& r = m_record;
    // With no picture at all, the earlier PictureLeft and PictureTop stay as they are.
    if (!r.PictureNormal && !r.PictureOver) {
        return;
    }
    const int W = r.ClientWidth;
    const int H = r.ClientHeight;
    const int PW = r.PictureWidth;
    const int PH = r.PictureHeight;
    // With no visible text there is nothing to sit beside, so the picture is centred whatever its
    // position setting.
    if (IsBlankCaption(r.Caption) || r.PicturePosition == 4) {
        r.PictureLeft = (W - PW) / 2;
        r.PictureTop = (H - PH) / 2;
        return;
    }
    switch (r.PicturePosition) {
    case 0:
        r.PictureLeft = r.CaptionRect.left - PW - 4;
        r.PictureTop = (H - PH) / 2;
        break;
    case 1:
        r.PictureLeft = r.CaptionRect.right + 4;
        r.PictureTop = (H - PH) / 2;
        break;
    case 2:
        r.PictureLeft = (W - PW) / 2;
        r.PictureTop = r.CaptionRect.top - PH - 2;
        break;
    case 3:
        r.PictureLeft = (W - PW) / 2;
        r.PictureTop = r.CaptionRect.bottom + 2;
        break;
    default:
        break;
    }
}

void ButtonEngine::DrawCaptionText(const Rect& rect, ColorRef colour)
{
    if (m_painter != nullptr && !m_record.Caption.empty()) {
        m_painter->Draw(m_canvas, m_record.Caption, rect, colour);
    }
}

void ButtonEngine::DrawCaption(int mode)
{
    DrawCaption(mode, std::nullopt);
}

void ButtonEngine::DrawCaption(int mode, std::optional<ColorRef> effectBase)
{
    ButtonRecord& r = m_record;
    // Remembered so that DrawPicture can repeat the same caption over a centred picture.
    r.LastCaptionMode = mode;
    switch (mode) {
    case 0: // up
        // The effect copies go first, and the caption itself then covers their middle.
        DrawCaptionEffect(r.CaptionRect, effectBase);
        DrawCaptionText(r.CaptionRect, r.TextColor);
        break;
    case 1: // up, hot
        DrawCaptionEffect(r.CaptionRect, effectBase);
        DrawCaptionText(r.CaptionRect, r.TextOverColor);
        break;
    case 2: // down
        DrawCaptionEffect(r.CaptionRectDown, effectBase);
        DrawCaptionText(r.CaptionRectDown, r.ButtonType == 4 ? r.LightColor : r.TextOverColor);
        break;
    case 3: // disabled, etched
        // The light copy lies one pixel right and down and must be drawn first; the dark text over
        // it leaves just a light edge showing.
        DrawCaptionText(r.CaptionRectDown, r.HighlightColor);
        DrawCaptionText(r.CaptionRect, r.ShadowColor);
        break;
    case 4: // disabled, grey
        DrawCaptionText(r.CaptionRect, r.ShadowColor);
        break;
    case 5: // disabled, type 3
        DrawCaptionText(r.CaptionRect, ShiftColor(r.LiftedFaceColor, -104, true));
        break;
    case 6: // disabled, type 14
        DrawCaptionText(r.CaptionRectDown, r.HighlightColor);
        DrawCaptionText(r.CaptionRect, r.FaceColor);
        break;
    case 7: // down, type 14
        DrawCaptionText(r.CaptionRectDown, ShiftColor(r.ShadowColor, -50, false));
        DrawCaptionText(r.CaptionRect, r.HighlightColor);
        break;
    default:
        break;
    }
}

void ButtonEngine::DrawCaptionEffect(const Rect& rect)
{
    DrawCaptionEffect(rect, std::nullopt);
}

void ButtonEngine::DrawCaptionEffect(const Rect& rect, std::optional<ColorRef> effectBase)
{
    const ButtonRecord& r = m_record;
    if (r.SpecialEffect <= 0) {
        return;
    }
    ColorRef base = r.FaceColor;
    // A base given by the caller wins over those derived from the button type, for a face whose
    // fill differs from them.
    if (effectBase) {
        base = *effectBase;
    } else if (r.ButtonType == 3 || r.ButtonType == 4 || r.ButtonType == 14) {
        base = r.LiftedFaceColor;
    } else if (r.ButtonType == 9 && r.LastState == 0 && r.IsOver && r.ColorScheme != 2) {
        base = r.SelectLightColor; // the hot fill the caption sits on
    }
    const ColorRef lighter = ShiftColor(base, 40, false);
    const ColorRef darker = ShiftColor(base, -40, false);
    const bool engraved = r.SpecialEffect == 2;
    // Effect 1 puts the darker copy at the lower right and the lighter one at the upper left,
    // which looks raised; effect 2 swaps them and looks sunken. Other positive values draw the
    // darker lower right copy alone, as a drop shadow.
    DrawCaptionText(rect.Moved(1, 1), engraved ? lighter : darker);
    if (r.SpecialEffect == 1 || engraved) {
        DrawCaptionText(rect.Moved(-1, -1), engraved ? darker : lighter);
    }
}

void ButtonEngine::DrawPicture(int mode)
{
    const ButtonRecord& r = m_record;
    if (!r.PictureNormal) {
        return;
    }
    // The pictures are held for the whole call: a nested caption draw must not see them go.
    const std::shared_ptr<const Picture> normal = r.PictureNormal;
    const std::shared_ptr<const Picture> over = r.PictureOver;
    const int X = r.PictureLeft;
    const int Y = r.PictureTop;
    const int W2 = r.PictureWidth;
    const int H2 = r.PictureHeight;
    const int type = r.ButtonType;
    const auto own = [&](int x, int y, const Picture& picture, bool greyscale = false, bool blend = false) {
        BlitPicture(x, y, W2, H2, picture, OwnColors, false, greyscale, blend);
    };
    const auto silhouette = [&](int x, int y, ColorRef colour, bool threshold) {
        BlitPicture(x, y, W2, H2, *normal, static_cast<std::int32_t>(colour), threshold, false, false);
    };

    switch (mode) {
    case 0: // up
        if (!r.IsOver) {
            DrawPictureEffect(0, *normal);
            // On type 9 an idle picture is blended with the face already on the canvas; if
            // UseGreyscale is set too, BlitPicture lets the greyscale win.
            own(X, Y, *normal, r.UseGreyscale, type == 9);
        } else if (type == 9) { // the picture lifts off its shadow
            // Effect and picture move up and left while the shadow moves down and right. The
            // picture is drawn last so that it covers the overlap.
            DrawPictureEffect(-1, *normal);
            silhouette(X + 1, Y + 1, r.ShadowColor, false);
            own(X - 1, Y - 1, *normal);
        } else if (!over) {
            DrawPictureEffect(0, *normal);
            own(X, Y, *normal);
        } else {
            DrawPictureEffect(0, *over);
            own(X, Y, *over);
        }
        break;
    case 1: // down
        // Type 9 does not use the over picture here. Type 5 stays in place when pressed, while the
        // other types shift by one pixel.
        if (over && type != 9) {
            const int d = type == 5 ? 0 : 1;
            own(X + d, Y + d, *over);
        } else if (type == 5 || type == 9) {
            DrawPictureEffect(0, *normal);
            own(X, Y, *normal);
        } else {
            DrawPictureEffect(1, *normal);
            own(X + 1, Y + 1, *normal);
        }
        break;
    case 2: // disabled
        if (type == 3) {
            own(X + 1, Y + 1, *normal, true);
        } else if (type == 5 || type == 6 || type == 9) {
            silhouette(X, Y, type == 9 ? ShiftColor(r.ShadowColor, 13, false) : r.ShadowColor, true);
        } else { // embossed
            // The light silhouette goes first, offset by one pixel, and the dark one over it
            // leaves a light rim. The threshold skips bright pixels, so the picture's drawing
            // shows and not just its outline.
            silhouette(X + 1, Y + 1, r.HighlightColor, true);
            silhouette(X, Y, r.ShadowColor, true);
        }
        break;
    default:
        break;
    }
    if (r.PicturePosition == 4) {
        // Relies on the face having drawn its caption earlier in the same paint, which set
        // LastCaptionMode. The repeat passes no effect base, so the base is derived from the
        // button type.
        DrawCaption(r.LastCaptionMode); // the caption again, over the picture
    }
}

void ButtonEngine::DrawPictureEffect(int offset, const Picture& picture)
{
    const ButtonRecord& r = m_record;
    if (r.SpecialEffect <= 0) {
        return;
    }
    ColorRef base = r.FaceColor;
    if (r.ButtonType == 3) {
        base = r.LiftedFaceColor;
    } else if (offset == -1 && r.ColorScheme != 2) {
        base = r.SelectLightColor;
    }
    const auto lighter = static_cast<std::int32_t>(ShiftColor(base, 40, false));
    const auto darker = static_cast<std::int32_t>(ShiftColor(base, -40, false));
    const bool engraved = r.SpecialEffect == 2;
    const int x = r.PictureLeft + offset;
    const int y = r.PictureTop + offset;
    // Drawn without the threshold, so both copies are full silhouettes that the picture itself
    // later covers except at the edges.
    BlitPicture(x + 1, y + 1, r.PictureWidth, r.PictureHeight, picture, engraved ? lighter : darker, false,
                false, false);
    if (r.SpecialEffect == 1 || engraved) {
        BlitPicture(x - 1, y - 1, r.PictureWidth, r.PictureHeight, picture, engraved ? darker : lighter,
                    false, false, false);
    }
}

void ButtonEngine::BlitPicture(int x, int y, int w, int h, const Picture& picture, std::int32_t colour,
                               bool threshold, bool greyscale, bool blend)
{
    const ButtonRecord& r = m_record;
    // An unmeasured picture has size 0 and ends here.
    if (w <= 0 || h <= 0) {
        return;
    }
    const ColorRef mask = r.MaskColorRGB;
    const auto sourceAt = [&](int column, int row) -> ColorRef {
        if (picture.Type() == PictureType::Bitmap) {
            return picture.PixelAt(column, row);
        }
        // An icon is drawn over the mask colour first, so its transparent parts become the key.
        const int alpha = picture.AlphaAt(column, row);
        const ColorRef pixel = picture.PixelAt(column, row);
        // Adding 127 before the division rounds to the nearest value: alpha 128 with 200 over 100
        // gives 38427 / 255 = 150. Alpha 0 returns the mask component exactly, which the equality
        // test against the mask depends on.
        const auto mix = [alpha](int over, int under) {
            return (over * alpha + under * (255 - alpha) + 127) / 255;
        };
        return Rgb(mix(RedOf(pixel), RedOf(mask)), mix(GreenOf(pixel), GreenOf(mask)),
                   mix(BlueOf(pixel), BlueOf(mask)));
    };

    for (int row = 0; row < h; ++row) {
        for (int column = 0; column < w; ++column) {
            const int targetX = x + column;
            const int targetY = y + row;
            // Clips pixel by pixel, since offsets and small buttons can put part of the picture
            // outside the canvas.
            if (!m_canvas.Contains(targetX, targetY)) {
                continue;
            }
            const ColorRef source = sourceAt(column, row);
            if (r.UseMaskColor && source == mask) {
                continue; // transparent
            }
            const int red = RedOf(source);
            const int green = GreenOf(source);
            const int blue = BlueOf(source);
            // The modes are tested in order: a colour beats greyscale, and greyscale beats
            // blending. OwnColors is negative, so it falls through to the later ones.
            if (colour >= 0) { // a silhouette
                // Skips pixels brighter than an average of 128: three components of 200 sum to 600
                // and are left out, while three of 128 sum to 384 and are painted.
                if (threshold && red + green + blue > 384) {
                    continue;
                }
                m_canvas.SetPixel(targetX, targetY, static_cast<ColorRef>(colour));
            } else if (greyscale) {
                // round(round(0.3 R) + 0.59 G + 0.11 B), halves to even, in exact integers.
                const int redPart = RoundHalfEven(3LL * red, 10);
                // For red 25, green 100 and blue 50 the red part is 7.5, rounded to 8. The sum is
                // then 800 + 5900 + 550 = 7250, and 72.5 rounds to 72.
                const int grey = RoundHalfEven(100LL * redPart + 59LL * green + 11LL * blue, 100);
                m_canvas.SetPixel(targetX, targetY, Rgb(grey, grey, grey));
            } else if (blend) { // two thirds picture, one third face
                // Reads what is already on the canvas, so the face must be painted before the
                // picture. A picture value of 90 over a face value of 30 gives (180 + 30) / 3 =
                // 70.
                const ColorRef face = m_canvas.Pixel(targetX, targetY);
                m_canvas.SetPixel(targetX, targetY,
                                  Rgb((2 * red + RedOf(face)) / 3, (2 * green + GreenOf(face)) / 3,
                                      (2 * blue + BlueOf(face)) / 3));
            } else {
                m_canvas.SetPixel(targetX, targetY, source);
            }
        }
    }
}

} // namespace vbButtonCore
