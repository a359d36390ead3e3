// The faces of the fourteen button types, up, down and disabled.
#include "controls/vbButton/ButtonEngine.h"

#include "controls/vbButton/ColorOperations.h"

namespace vbButtonCore {

// Paints the vertical gradient one full-width row at a time, so anything drawn earlier is lost and
// callers put it before the caption. Only 14 selects the HighlightColor ramp, which ignores down;
// any other number gets the LiftedFaceColor ramp. With H = 20 the unpressed loops paint rows 1 to
// 20, while the pressed loop paints rows 19 to 0 and so covers the top row too. A height of zero
// draws nothing.
void ButtonEngine::DrawGradient(int buttonType, bool down)
{
    const ButtonRecord& r = m_record;
    const int W = r.ClientWidth;
    const int H = r.ClientHeight;
    if (buttonType == 14) {
        for (int i = 1; i <= H; ++i) { // row 0 keeps the face; row H lies outside
            m_canvas.DrawLine(0, i, W, i, ShiftColor(r.HighlightColor, GradientAmount(58, H, i), false));
        }
    } else if (!down) {
        for (int i = 1; i <= H; ++i) {
            m_canvas.DrawLine(0, i, W, i, ShiftColor(r.LiftedFaceColor, GradientAmount(25, H, i), true));
        }
    } else { // darkens toward the top instead
        const ColorRef base = ShiftColor(r.LiftedFaceColor, -32, true);
        for (int i = 1; i <= H; ++i) {
            m_canvas.DrawLine(0, H - i, W, H - i, ShiftColor(base, GradientAmount(25, H, i), true));
        }
    }
}

// Selects the face by ButtonType and paints it back to front: fills and background first, then the
// caption, then bevels and frames, so that edges stay whole where a long caption reaches them. In
// the DrawBevel calls the first flag is true just where a one-pixel outer frame is drawn as well,
// and the second is true just where the inner pair of colours is passed as 0.
void ButtonEngine::DrawUpFace()
{
    const ButtonRecord& r = m_record;
    const int W = r.ClientWidth;
    const int H = r.ClientHeight;
    RasterCanvas& c = m_canvas;
    const ColorRef lighterLight = ShiftColor(r.LightColor, 8, false);
    switch (r.ButtonType) {
    case 1:
        DrawCaption(UpCaptionMode());
        c.DrawBevel(r.HighlightColor, r.ShadowColor, r.HighlightColor, r.ShadowColor, true, false);
        c.FrameBox(0, 0, W, H, r.DarkShadowColor);
        DrawFocus();
        break;
    case 2:
        DrawCaption(UpCaptionMode());
        // The default button gets an extra dark outer frame, drawn last so that it stays on top.
        // Without ShowFocusRect, or when the button is not the default, type 2 calls no DrawFocus
        // at all, even if it has the focus.
        if (r.ShowFocusRect && r.DisplayAsDefault) {
            c.DrawBevel(r.HighlightColor, r.DarkShadowColor, r.LightColor, r.ShadowColor, true, false);
            DrawFocus();
            c.FrameBox(0, 0, W, H, r.DarkShadowColor);
        } else {
            c.DrawBevel(r.HighlightColor, r.DarkShadowColor, r.LightColor, r.ShadowColor, false, false);
        }
        break;
    case 3:
        DrawType3Up();
        break;
    case 4:
        DrawType4Up(UpCaptionMode());
        break;
    case 5:
        c.FillBox(1, 1, W - 1, H - 1, ShiftColor(r.FaceColor, 12, false));
        DrawCaption(UpCaptionMode());
        // The two frames overlap on purpose and their order matters. With W = 80 the highlight
        // frame spans columns 1 to 79 and the dark one columns 0 to 78, so the dark frame wins
        // where they cross and the highlight survives as an inner line at the left and top and an
        // outer line at the right and bottom.
        c.FrameBox(1, 1, W - 1, H - 1, r.HighlightColor);
        c.FrameBox(0, 0, W - 1, H - 1, ShiftColor(r.ShadowColor, -26, false));
        // These two dots recolour pixels of the dark frame beside its bottom left and top right
        // corners, next to the pixels BuildRegion cuts away for type 5, so they have to follow the
        // frame.
        c.SetDot(1, H - 2, ShiftColor(r.ShadowColor, 26, false));
        c.SetDot(W - 2, 1, ShiftColor(r.ShadowColor, 26, false));
        DrawType5TextFrame();
        break;
    case 6:
        DrawCaption(UpCaptionMode());
        c.DrawBevel(lighterLight, r.ShadowColor, lighterLight, r.ShadowColor, false, false);
        DrawFocus();
        break;
    case 7:
        DrawCaption(UpCaptionMode());
        c.DrawBevel(r.HighlightColor, r.ShadowColor, 0, 0, false, true);
        DrawFocus();
        break;
    case 8:
        DrawCaption(UpCaptionMode());
        // Type 8 is flat until the pointer is over it; otherwise it takes the same bevel as type
        // 7.
        if (r.IsOver) {
            c.DrawBevel(r.HighlightColor, r.ShadowColor, 0, 0, false, true);
        }
        DrawFocus();
        break;
    case 9:
        // The hot fill has to precede the caption and the frame has to follow it, hence two tests
        // of the same flag. The fill starts at 1, 1 and leaves the first row and column to the
        // frame.
        if (r.IsOver) {
            c.FillBox(1, 1, W, H, r.SelectLightColor);
        }
        DrawCaption(UpCaptionMode());
        if (r.IsOver) {
            c.FrameBox(0, 0, W, H, r.SelectColor);
        }
        DrawFocus();
        break;
    // Type 10 paints nothing of its own in any of the three states.
    case 10:
        break;
    case 11:
        // The copy covers the whole client area, so it must come before the caption or it would
        // wipe it out.
        CopyBackground();
        DrawCaption(UpCaptionMode());
        DrawFocus();
        break;
    case 12:
        DrawCaption(UpCaptionMode());
        if (r.IsOver) {
            c.DrawBevel(r.HighlightColor, r.DarkShadowColor, r.LightColor, r.ShadowColor, false, false);
        }
        DrawFocus();
        break;
    case 13:
        // The oval fills the area behind the caption and therefore comes first. Only its first
        // colour changes when hot, and this type draws no focus rectangle.
        c.DrawOval(0, 0, W, H, r.IsOver ? r.ShadowColor : r.FaceColor, r.FaceColor);
        DrawCaption(UpCaptionMode());
        break;
    case 14:
        DrawType14Up();
        break;
    default:
        break; // no face: the face colour and the pictures only
    }
}

// Mirrors DrawUpFace with the light and dark bevel colours swapped, which makes the face look
// sunken. Captions are drawn in mode 2, except that type 14 uses mode 7 and type 5 draws its text
// directly. A new type needs a case here, in DrawUpFace and in DrawDisabledFace, otherwise that
// state shows no face.
void ButtonEngine::DrawDownFace()
{
    const ButtonRecord& r = m_record;
    const int W = r.ClientWidth;
    const int H = r.ClientHeight;
    RasterCanvas& c = m_canvas;
    const ColorRef lighterLight = ShiftColor(r.LightColor, 8, false);
    switch (r.ButtonType) {
    case 1:
        DrawCaption(2);
        c.DrawBevel(r.ShadowColor, r.HighlightColor, r.ShadowColor, r.HighlightColor, true, false);
        c.FrameBox(0, 0, W, H, r.DarkShadowColor);
        DrawFocus();
        break;
    case 2:
        DrawCaption(2);
        if (r.ShowFocusRect && r.DisplayAsDefault) {
            c.FrameBox(0, 0, W, H, r.DarkShadowColor);
            c.FrameBox(1, 1, W - 2, H - 2, r.ShadowColor);
            DrawFocus();
        } else {
            c.DrawBevel(r.DarkShadowColor, r.HighlightColor, r.ShadowColor, r.LightColor, false, false);
        }
        break;
    case 3: {
        DrawGradient(3, true);
        // The same base that DrawGradient computes for the pressed state, so the rim shades below
        // are offsets from the gradient they sit on. Change the -32 in both places together.
        const ColorRef b = ShiftColor(r.LiftedFaceColor, -32, true);
        DrawCaption(2);
        DrawType3Corners();
        c.DrawLine(2, H - 2, W - 2, H - 2, ShiftColor(b, 16, true));
        c.DrawLine(1, H - 3, W - 2, H - 3, ShiftColor(b, 10, true));
        c.DrawLine(W - 2, 2, W - 2, H - 2, ShiftColor(b, 5, true));
        c.DrawLine(W - 3, 3, W - 3, H - 3, r.LiftedFaceColor);
        c.DrawLine(2, 1, W - 2, 1, ShiftColor(b, -32, true));
        c.DrawLine(1, 2, W - 2, 2, ShiftColor(b, -24, true));
        c.DrawLine(1, 2, 1, H - 2, ShiftColor(b, -32, true));
        c.DrawLine(2, 2, 2, H - 2, ShiftColor(b, -22, true));
        break;
    }
    case 4:
        DrawType4Down();
        break;
    case 5:
        c.FillBox(1, 1, W - 2, H - 2, ShiftColor(r.ShadowColor, 16, false));
        // The dark frame stops one pixel short of the right and bottom edges, which leaves column
        // W - 1 and row H - 1 for the highlight lines. Those start at 1 because BuildRegion cuts
        // the pixels at W - 1, 0 and 0, H - 1.
        c.FrameBox(0, 0, W - 1, H - 1, ShiftColor(r.ShadowColor, -26, false));
        c.DrawLine(W - 1, 1, W - 1, H, r.HighlightColor);
        c.DrawLine(1, H - 1, W - 1, H - 1, r.HighlightColor);
        // Pressed, this type keeps its caption in place and plain: no offset, no outline, and the
        // last caption mode stays as it was.
        DrawCaptionText(r.CaptionRect, r.TextOverColor);
        DrawType5TextFrame();
        break;
    case 6:
        DrawCaption(2);
        c.DrawBevel(r.ShadowColor, lighterLight, r.ShadowColor, lighterLight, false, false);
        DrawFocus();
        break;
    case 7:
    case 8:
        // Pressed, type 8 shows its bevel whether or not the pointer is over it, so it can share
        // the code of type 7.
        DrawCaption(2);
        c.DrawBevel(r.ShadowColor, r.HighlightColor, 0, 0, false, true);
        DrawFocus();
        break;
    case 9:
        // Only the fill depends on the pointer; the frame below is drawn in either case. The
        // custom scheme, 2, derives the fill from SelectLightColor, the others from SelectColor.
        if (r.IsOver) {
            c.FillBox(0, 0, W, H,
                      r.ColorScheme != 2 ? TintColor(r.SelectColor, 128)
                                         : ShiftColor(r.SelectLightColor, -32, false));
        }
        DrawCaption(2);
        c.FrameBox(0, 0, W, H, r.SelectColor);
        DrawFocus();
        break;
    case 10:
        break;
    case 11:
        CopyBackground();
        DrawCaption(2);
        DrawFocus();
        break;
    case 12:
        DrawCaption(2);
        c.DrawBevel(r.DarkShadowColor, r.HighlightColor, r.ShadowColor, r.LightColor, false, false);
        DrawFocus();
        break;
    case 13:
        c.DrawOval(0, 0, W, H, r.DarkShadowColor, ShiftColor(r.FaceColor, -32, false));
        DrawCaption(2);
        break;
    case 14:
        c.FillBox(1, 1, W, H, ShiftColor(r.FaceColor, -9, false));
        c.FrameBox(0, 0, W, H, ShiftColor(r.ShadowColor, -48, false));
        c.DrawLine(2, H - 2, W - 2, H - 2, r.HighlightColor);
        c.DrawLine(W - 2, 2, W - 2, H - 1, r.HighlightColor);
        DrawCaption(7);
        DrawFocus();
        break;
    default:
        break;
    }
}

// Follows the order of the other two faces but draws no focus mark for any type, and uses caption
// modes 3 to 6 in place of UpCaptionMode. Apart from type 14's own choice of gradient, hot state
// is not looked at here, so a disabled button looks the same under the pointer.
void ButtonEngine::DrawDisabledFace()
{
    const ButtonRecord& r = m_record;
    const int W = r.ClientWidth;
    const int H = r.ClientHeight;
    RasterCanvas& c = m_canvas;
    const ColorRef lighterLight = ShiftColor(r.LightColor, 8, false);
    switch (r.ButtonType) {
    case 1:
        DrawCaption(3);
        c.DrawBevel(r.HighlightColor, r.ShadowColor, r.HighlightColor, r.ShadowColor, true, false);
        c.FrameBox(0, 0, W, H, r.DarkShadowColor);
        break;
    case 2:
        DrawCaption(3);
        c.DrawBevel(r.HighlightColor, r.DarkShadowColor, r.LightColor, r.ShadowColor, false, false);
        break;
    case 3: {
        c.FillBox(0, 0, W, H, ShiftColor(r.LiftedFaceColor, -24, true));
        DrawCaption(5);
        c.FrameBox(0, 0, W, H, ShiftColor(r.LiftedFaceColor, -84, true));
        const ColorRef dot = ShiftColor(r.LiftedFaceColor, -72, true);
        c.SetDot(1, 1, dot);
        c.SetDot(1, H - 2, dot);
        c.SetDot(W - 2, 1, dot);
        c.SetDot(W - 2, H - 2, dot);
        break;
    }
    case 4:
        // The disabled type 4 is the up face with another caption mode, so a change to DrawType4Up
        // alters both states.
        DrawType4Up(3);
        break;
    case 5:
        DrawCaption(4);
        c.FrameBox(0, 0, W, H, r.ShadowColor);
        break;
    case 6:
        DrawCaption(4);
        c.DrawBevel(lighterLight, r.ShadowColor, lighterLight, r.ShadowColor, false, false);
        break;
    case 7:
        DrawCaption(3);
        c.DrawBevel(r.HighlightColor, r.ShadowColor, 0, 0, false, true);
        break;
    case 8:
    case 12:
    case 13:
        // Types 8 and 12 have no edge while disabled, and type 13 leaves out its oval, though
        // BuildRegion still cuts its window to an ellipse.
        DrawCaption(3);
        break;
    case 9:
        DrawCaption(4);
        break;
    case 10:
        break;
    case 11:
        CopyBackground();
        DrawCaption(3);
        break;
    case 14: // the gradient also when hot, and no focus rectangle
        DrawGradient(14, false);
        DrawType14Edges();
        DrawCaption(6);
        break;
    default:
        break;
    }
}

// Fills the area, draws the caption, then the edges and the focus rectangle on top. The record is
// taken by non-const reference because the default button's path switches DrawEnabled off and on.
void ButtonEngine::DrawType14Up()
{
    ButtonRecord& r = m_record;
    if (r.IsOver) {
        m_canvas.FillBox(0, 0, r.ClientWidth, r.ClientHeight, r.LightColor);
    } else {
        DrawGradient(14, false);
    }
    if (r.DisplayAsDefault) {
        // The default button's caption is bold. Going through the FontBold setter lays the caption
        // out for the bold font and back; its nested paints are held off by DrawEnabled.
        r.DrawEnabled = false;
        // Without a painter the font counts as not bold, so the call after DrawCaption sets it
        // back to regular.
        const bool wasBold = m_painter != nullptr && m_painter->FontBold();
        SetFontBold(true);
        DrawCaption(UpCaptionMode());
        // Has to run before DrawEnabled is switched on again, because this setter would otherwise
        // start a paint from inside this one.
        SetFontBold(wasBold);
        r.DrawEnabled = true;
    } else {
        DrawCaption(UpCaptionMode());
    }
    DrawType14Edges();
    DrawFocus();
}

// Shared by the up and disabled faces, and called on top of the gradient. The bands lie just
// inside the two frames: with H = 20 the frames take rows 0 and 19 and rows 1 and 18, the top band
// takes rows 2 and 3, and the left band rows 4 to 17.
void ButtonEngine::DrawType14Edges()
{
    const ButtonRecord& r = m_record;
    const int W = r.ClientWidth;
    const int H = r.ClientHeight;
    m_canvas.FrameBox(0, 0, W, H, ShiftColor(r.ShadowColor, -50, false));
    m_canvas.FrameBox(1, 1, W - 2, H - 2, ShiftColor(r.FaceColor, -9, false));
    m_canvas.FillBox(2, 2, W - 4, 2, r.HighlightColor); // the band under the top frame
    m_canvas.FillBox(2, 4, 2, H - 6, r.HighlightColor); // and down the left side
}

// Draws the outer frame of type 3 in fixed colours that ignore the palette. BuildRegion cuts three
// pixels at each corner, so the dot at 1, 1 closes the gap between 2, 0 and 0, 2 and gives a
// rounded outline. The dots at the other corners do the same.
void ButtonEngine::DrawType3Corners()
{
    const ButtonRecord& r = m_record;
    const int W = r.ClientWidth;
    const int H = r.ClientHeight;
    m_canvas.FrameBox(0, 0, W, H, Rgb(0, 60, 115));
    const ColorRef dot = Rgb(16, 77, 123);
    m_canvas.SetDot(1, 1, dot);
    m_canvas.SetDot(1, H - 2, dot);
    m_canvas.SetDot(W - 2, 1, dot);
    m_canvas.SetDot(W - 2, H - 2, dot);
}

// Paints gradient, caption and outer frame, then one of three rims. Hot wins over focused or
// default, and the plain rim is used otherwise. The blue rim stands in for the focus rectangle,
// which type 3 does not draw, and so it also depends on ShowFocusRect.
void ButtonEngine::DrawType3Up()
{
    const ButtonRecord& r = m_record;
    const int W = r.ClientWidth;
    const int H = r.ClientHeight;
    RasterCanvas& c = m_canvas;
    DrawGradient(3, false);
    DrawCaption(UpCaptionMode());
    DrawType3Corners();

    // The rim colours are given as plain lists, so the order of these fields must match the lists
    // passed to drawRim.
    struct RimColors
    {
        ColorRef frame, bottom, top, second, sides;
    };
    const auto drawRim = [&](const RimColors& rim) {
        // With W = 80 and H = 24 this frame covers columns 1 to 78 and rows 2 to 21. The line in
        // the second colour then overwrites its top row, so the frame has to be drawn first.
        c.FrameBox(1, 2, W - 2, H - 4, rim.frame);
        c.DrawLine(2, H - 2, W - 2, H - 2, rim.bottom);
        c.DrawLine(2, 1, W - 2, 1, rim.top);
        c.DrawLine(1, 2, W - 1, 2, rim.second);
        c.DrawLine(2, 3, 2, H - 3, rim.sides);
        c.DrawLine(W - 3, 3, W - 3, H - 3, rim.sides);
    };
    if (r.IsOver) { // orange when hot
        drawRim({Rgb(255, 178, 49), Rgb(231, 150, 0), Rgb(255, 243, 206), Rgb(255, 219, 140),
                 Rgb(255, 203, 107)});
    } else if (r.ShowFocusRect && (r.HasFocus || r.DisplayAsDefault)) { // blue when focused or default
        drawRim({Rgb(140, 174, 231), Rgb(107, 130, 239), Rgb(206, 231, 255), Rgb(189, 215, 247),
                 Rgb(181, 209, 240)});
    } else {
        // The plain rim follows the palette: positive shifts for the two top lines, negative ones
        // for the sides and bottom.
        const auto lifted = [&](int n) {
            return ShiftColor(r.LiftedFaceColor, n, true);
        };
        c.DrawLine(2, H - 2, W - 2, H - 2, lifted(-48));
        c.DrawLine(1, H - 3, W - 2, H - 3, lifted(-32));
        c.DrawLine(W - 2, 2, W - 2, H - 2, lifted(-36));
        c.DrawLine(W - 3, 3, W - 3, H - 3, lifted(-24));
        c.DrawLine(2, 1, W - 2, 1, lifted(16));
        c.DrawLine(1, 2, W - 2, 2, lifted(10));
        c.DrawLine(1, 2, 1, H - 2, lifted(-5));
        c.DrawLine(2, 3, 2, H - 3, lifted(-10));
    }
}

// Serves both the up and the disabled face, which differ only in captionMode. The fill must
// precede the caption, and the dots at the inner corners continue the outer frame diagonally past
// the pixels BuildRegion cuts off.
void ButtonEngine::DrawType4Up(int captionMode)
{
    const ButtonRecord& r = m_record;
    const int W = r.ClientWidth;
    const int H = r.ClientHeight;
    RasterCanvas& c = m_canvas;
    c.FillBox(1, 1, W - 2, H - 2, r.LightColor);
    DrawCaption(captionMode);
    c.FrameBox(0, 0, W, H, r.DarkShadowColor);
    c.SetDot(1, 1, r.DarkShadowColor);
    c.SetDot(1, H - 2, r.DarkShadowColor);
    c.SetDot(W - 2, 1, r.DarkShadowColor);
    c.SetDot(W - 2, H - 2, r.DarkShadowColor);
    c.DrawLine(1, 2, 2, 0, r.FaceColor);
    c.DrawLine(3, 2, W - 3, 2, r.HighlightColor);
    c.DrawLine(2, 2, 2, H - 3, r.HighlightColor);
    c.SetDot(3, 3, r.HighlightColor);
    c.DrawLine(W - 3, 1, W - 3, H - 3, r.FaceColor);
    c.DrawLine(1, H - 3, W - 3, H - 3, r.FaceColor);
    c.SetDot(W - 4, H - 4, r.FaceColor);
    c.DrawLine(W - 2, 2, W - 2, H - 2, r.ShadowColor);
    c.DrawLine(2, H - 2, W - 2, H - 2, r.ShadowColor);
    // Drawn last so that the inner corner is in shadow whatever the face-coloured lines put there.
    c.SetDot(W - 3, H - 3, r.ShadowColor);
}

// Builds the sunken look from nested frames and then paints over their right and bottom sides.
// With W = 80 the frames' right sides are columns 78 and 77, exactly where the later lines at W -
// 2 and W - 3 go, so the darker shades remain mainly at the top and left. Reordering these calls
// changes the picture.
void ButtonEngine::DrawType4Down()
{
    const ButtonRecord& r = m_record;
    const int W = r.ClientWidth;
    const int H = r.ClientHeight;
    RasterCanvas& c = m_canvas;
    const ColorRef shadow16 = ShiftColor(r.ShadowColor, -16, false);
    const ColorRef shadow32 = ShiftColor(r.ShadowColor, -32, false);
    const ColorRef shadow64 = ShiftColor(r.ShadowColor, -64, false);
    c.FillBox(1, 1, W - 2, H - 2, shadow16);
    DrawCaption(2, shadow16); // the outline takes the pressed fill as its base
    c.FrameBox(0, 0, W, H, r.DarkShadowColor);
    c.FrameBox(1, 1, W - 2, H - 2, shadow64);
    c.FrameBox(2, 2, W - 4, H - 4, shadow32);
    c.SetDot(2, 2, shadow64);
    c.SetDot(3, 3, shadow32);
    // These corner dots lie on the shadow64 frame and would vanish if they were drawn before it.
    c.SetDot(1, 1, r.DarkShadowColor);
    c.SetDot(1, H - 2, r.DarkShadowColor);
    c.SetDot(W - 2, 1, r.DarkShadowColor);
    c.SetDot(W - 2, H - 2, r.DarkShadowColor);
    c.DrawLine(W - 3, 1, W - 3, H - 3, r.ShadowColor);
    c.DrawLine(1, H - 3, W - 2, H - 3, r.ShadowColor);
    c.SetDot(W - 4, H - 4, r.ShadowColor);
    c.DrawLine(W - 2, 3, W - 2, H - 2, shadow16);
    c.DrawLine(3, H - 2, W - 2, H - 2, shadow16);
    c.DrawLine(W - 2, H - 3, W - 4, H - 1, shadow32);
    c.SetDot(2, H - 2, shadow32);
    c.SetDot(W - 2, 2, shadow32);
}

void ButtonEngine::DrawType5TextFrame()
{
    // Type 5 shows focus as a frame around the caption instead of the focus rectangle.
    const ButtonRecord& r = m_record;
    if (r.HasFocus && r.ShowFocusRect) {
        // A caption 40 wide and 13 high at 20, 5 gets a frame 44 by 15 at 18, 4, which leaves one
        // free column on each side and none above or below. CaptionRect also fits the pressed
        // face, where the text does not move.
        m_canvas.FrameBox(r.CaptionRect.left - 2, r.CaptionRect.top - 1, r.CaptionWidth + 4,
                          r.CaptionHeight + 2, Rgb(153, 153, 204));
    }
}

} // namespace vbButtonCore
