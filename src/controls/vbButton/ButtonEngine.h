#pragma once

#include <cstdint>
#include <optional>

#include "controls/vbButton/ButtonRecord.h"
#include "controls/vbButton/ColorRef.h"
#include "controls/vbButton/Picture.h"
#include "controls/vbButton/RasterCanvas.h"
#include "controls/vbButton/Rect.h"
#include "controls/vbButton/SystemColorTable.h"
#include "controls/vbButton/TextPainter.h"

namespace vbButtonCore {

// The drawing side of one vbButton: its record, its persistent image and the operations that fill
// them. Toolkit-free; the widget owns one, forwards its properties and events to it, shows Canvas()
// and shapes its window with Record().ButtonRegion.
//
// The text painter is borrowed (the widget owns it, with the window's font); without one, captions
// measure 0 x 0 and draw nothing.
class ButtonEngine final
{
public:
    // A pixel colour, or this for a picture's own colours (BlitPicture).
    static constexpr std::int32_t OwnColors = -1;

    explicit ButtonEngine(SystemColorTable systemColors = SystemColorTable::Classic(),
                          TextPainter* painter = nullptr);

    ButtonRecord& Record() { return m_record; }
    const ButtonRecord& Record() const { return m_record; }
    const RasterCanvas& Canvas() const { return m_canvas; }
    RasterCanvas& Canvas() { return m_canvas; }

    const SystemColorTable& SystemColors() const { return m_systemColors; }
    // Takes effect at the next BuildPalette.
    void SetSystemColors(const SystemColorTable& systemColors) { m_systemColors = systemColors; }
    TextPainter* Painter() const { return m_painter; }
    void SetPainter(TextPainter* painter) { m_painter = painter; }

    // Colours and palette.
    ColorRef ShiftColor(ColorRef colour, int amount, bool proportionalBlue) const; // honours SoftBevel
    ColorRef TranslateColor(std::uint32_t oleColour) const;
    void BuildPalette();
    void DrawFocus();

    // The size handling of the window: client size, InnerRect, LayoutCaption, BuildRegion, and a
    // forced up paint unless the height is 0. Does nothing and returns false while a background
    // capture runs; otherwise the widget gives Record().ButtonRegion to its window.
    bool Resize(int width, int height);

    // The FontBold setter: the painter's font turns bold or not, then LayoutCaption and Redraw(0, true).
    void SetFontBold(bool bold);

    // Caption and pictures.
    void MeasurePicture();
    void LayoutCaption();
    void SetAccessKey();
    void PlacePicture();
    void DrawCaption(int mode);
    void DrawCaptionEffect(const Rect& rect);
    void DrawPicture(int mode);
    void DrawPictureEffect(int offset, const Picture& picture);
    void BlitPicture(int x, int y, int w, int h, const Picture& picture, std::int32_t colour, bool threshold,
                     bool greyscale, bool blend);

    // Shapes and the captured background of type 11.
    void BuildRegion();
    // Creates BackgroundBitmap at the client size unless it exists; it keeps that size afterwards.
    void CreateBackground();
    // The copy step of the capture: the parent's pixels under the control go into BackgroundBitmap at
    // (0, 0), clipped to its size. Nothing without a BackgroundBitmap.
    void StoreBackground(const RasterCanvas& parentPixels);
    void ReleaseBackground();

    // The paint: state 0 up, 2 down. Returns whether it drew.
    bool Redraw(int state, bool force);

    // The shaded face of type 14 (buttonType 14) or type 3 (up, or down when down is set): one
    // line per row. A step of the faces, open so that rows which the frames cover later can be checked.
    void DrawGradient(int buttonType, bool down);
    // amount(i) of the gradients: -(k / height) * i in single precision, rounded half to even.
    static int GradientAmount(int k, int height, int i);

private:
    int UpCaptionMode() const { return m_record.IsOver ? 1 : 0; }
    void DrawCaptionText(const Rect& rect, ColorRef colour);
    void DrawCaption(int mode, std::optional<ColorRef> effectBase);
    void DrawCaptionEffect(const Rect& rect, std::optional<ColorRef> effectBase);

    void DrawUpFace();
    void DrawDownFace();
    void DrawDisabledFace();
    void DrawType14Up();
    void DrawType14Edges();
    void DrawType3Up();
    void DrawType3Corners();
    void DrawType4Up(int captionMode);
    void DrawType4Down();
    void DrawType5TextFrame();
    void CopyBackground();

    ButtonRecord m_record;
    RasterCanvas m_canvas;
    SystemColorTable m_systemColors;
    TextPainter* m_painter = nullptr;
};

} // namespace vbButtonCore
