#pragma once

#include "controls/vbButton/TextPainter.h"
#include "win32/WinHandles.h"

#include <string>

#include <windows.h>

namespace win32 {

// Captions in a GDI font, drawn onto the button's canvas through a DIB section that shares the
// canvas's pixel layout; measuring and drawing use the same memory device context.
class GdiTextPainter final : public vbButtonCore::TextPainter
{
public:
    GdiTextPainter();
    ~GdiTextPainter() override;
    GdiTextPainter(const GdiTextPainter&) = delete;
    GdiTextPainter& operator=(const GdiTextPainter&) = delete;

    void SetFont(std::wstring face, double points, bool bold, int dpi);

    bool FontBold() const override { return m_bold; }
    void SetFontBold(bool bold) override;

protected:
    int TextWidth(std::u32string_view text) override;
    int LineHeight() override;
    void DrawTextLine(vbButtonCore::RasterCanvas& canvas, int x, int y, const vbButtonCore::CaptionLine& line,
                      vbButtonCore::ColorRef colour, const vbButtonCore::Rect& clip) override;

private:
    void MakeFont();
    // The DIB section at the canvas's size, selected into the device context.
    void* Surface(int width, int height);

    HDC m_dc;
    Font m_font;
    HGDIOBJ m_originalFont = nullptr;
    std::wstring m_face = L"Tahoma";
    double m_points = 8.25;
    bool m_bold = false;
    int m_dpi = 96;
    GdiObject m_surface;
    HGDIOBJ m_originalBitmap = nullptr;
    void* m_bits = nullptr;
    int m_width = 0;
    int m_height = 0;
};

} // namespace win32
