/*
 * Draws and measures caption text with GDI on behalf of a canvas that lives in plain memory. One
 * memory DC is kept for the painter's lifetime with the current font selected, so measuring needs
 * no bitmap. Drawing copies the whole canvas into a cached bitmap of the same size, lets GDI write
 * over it and copies the result back, so that the text blends with the background already painted.
 */
#include "win32/GdiTextPainter.h"

#include "win32/Dpi.h"

#include <cstring>

namespace win32 {

namespace {

std::wstring Utf16(std::u32string_view text)
{
    std::wstring out;
    out.reserve(text.size());
    for (const char32_t c : text) {
        // Characters beyond the 16-bit range become a surrogate pair. U+1F600 less 0x10000 is
        // 0xF600: its upper bits give 0xD800 + 0x3D = 0xD83D, its lower ten 0xDC00 + 0x200 =
        // 0xDE00.
        if (c >= 0x10000) {
            out.push_back(static_cast<wchar_t>(0xD800 + ((c - 0x10000) >> 10)));
            out.push_back(static_cast<wchar_t>(0xDC00 + ((c - 0x10000) & 0x3FF)));
        } else {
            out.push_back(static_cast<wchar_t>(c));
        }
    }
    return out;
}

} // namespace

GdiTextPainter::GdiTextPainter() : m_dc(CreateCompatibleDC(nullptr))
{
    MakeFont();
}

GdiTextPainter::~GdiTextPainter()
{
    // GDI objects must not be deleted while selected, so the DC gets back what it was created with
    // before the members holding the font and the bitmap are destroyed.
    if (m_originalFont != nullptr)
        SelectObject(m_dc, m_originalFont);
    if (m_originalBitmap != nullptr)
        SelectObject(m_dc, m_originalBitmap);
    DeleteDC(m_dc);
}

void GdiTextPainter::SetFont(std::wstring face, double points, bool bold, int dpi)
{
    m_face = std::move(face);
    m_points = points;
    m_bold = bold;
    m_dpi = dpi;
    MakeFont();
}

void GdiTextPainter::SetFontBold(bool bold)
{
    m_bold = bold;
    MakeFont();
}

void GdiTextPainter::MakeFont()
{
    // Qualified because the member function of the same name hides the one in the namespace.
    Font font = win32::MakeFont(m_face, m_points, m_bold, m_dpi);
    HGDIOBJ previous = SelectObject(m_dc, font.get());
    // Only the first selection returns the DC's own font; later ones return a font made here.
    if (m_originalFont == nullptr)
        m_originalFont = previous;
    // Replaced only now that the new font is selected, so the old one is no longer in use by the
    // DC.
    m_font = std::move(font);
}

int GdiTextPainter::TextWidth(std::u32string_view text)
{
    const std::wstring wide = Utf16(text);
    SIZE extent{};
    // The count is that of the UTF-16 units, which exceeds the number of characters when there are
    // surrogate pairs. If the call fails, the zeroed extent gives a width of 0.
    GetTextExtentPoint32W(m_dc, wide.c_str(), static_cast<int>(wide.size()), &extent);
    return extent.cx;
}

int GdiTextPainter::LineHeight()
{
    TEXTMETRICW metrics{};
    GetTextMetricsW(m_dc, &metrics);
    return metrics.tmHeight;
}

void* GdiTextPainter::Surface(int width, int height)
{
    // The pixels belong to the bitmap, so the pointer stays valid until a call with another size
    // replaces it.
    if (m_surface && width == m_width && height == m_height)
        return m_bits;
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height; // top row first, as the canvas keeps it
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    GdiObject surface(CreateDIBSection(m_dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
    // On failure the previous surface and its size stay in place and remain usable.
    if (!surface)
        return nullptr;
    HGDIOBJ previous = SelectObject(m_dc, surface.get());
    if (m_originalBitmap == nullptr)
        m_originalBitmap = previous;
    m_surface = std::move(surface);
    m_bits = bits;
    m_width = width;
    m_height = height;
    return m_bits;
}

void GdiTextPainter::DrawTextLine(vbButtonCore::RasterCanvas& canvas, int x, int y,
                                  const vbButtonCore::CaptionLine& line, vbButtonCore::ColorRef colour,
                                  const vbButtonCore::Rect& clip)
{
    if (canvas.Width() <= 0 || canvas.Height() <= 0 || line.text.empty())
        return;
    void* bits = Surface(canvas.Width(), canvas.Height());
    if (bits == nullptr)
        return;
    const std::size_t bytes =
        static_cast<std::size_t>(canvas.BytesPerLine()) * static_cast<std::size_t>(canvas.Height());
    // Copied as one block, which relies on both sides having rows of width * 4 bytes; 32-bit
    // bitmap rows need no padding.
    std::memcpy(bits, canvas.Bits(), bytes);
    GdiFlush();

    const std::wstring text = Utf16(line.text);
    const RECT area{clip.left, clip.top, clip.right, clip.bottom};
    SetBkMode(m_dc, TRANSPARENT);
    SetTextColor(
        m_dc, RGB(vbButtonCore::RedOf(colour), vbButtonCore::GreenOf(colour), vbButtonCore::BlueOf(colour)));
    ExtTextOutW(m_dc, x, y, ETO_CLIPPED, &area, text.c_str(), static_cast<UINT>(text.size()), nullptr);
    // The index counts characters of the UTF-32 text, not UTF-16 units; a negative or too large
    // one means no underline.
    if (line.underline >= 0 && static_cast<std::size_t>(line.underline) < line.text.size()) {
        const auto before = static_cast<std::size_t>(line.underline);
        // The text before the marked character gives the offset: for "Save" with index 2, the line
        // starts after the width of "Sa" and is as wide as "v".
        const int left = x + TextWidth(std::u32string_view(line.text).substr(0, before));
        const int width = TextWidth(std::u32string_view(line.text).substr(before, 1));
        TEXTMETRICW metrics{};
        GetTextMetricsW(m_dc, &metrics);
        // One pixel high, just below the baseline: with y = 10 and an ascent of 12 it fills row
        // 23, as the bottom edge 24 is exclusive.
        RECT underline{left, y + metrics.tmAscent + 1, left + width, y + metrics.tmAscent + 2};
        // FillRect does not know the clip passed to the text call, so the line is cut here;
        // outside the clip it becomes empty and nothing is painted.
        IntersectRect(&underline, &underline, &area);
        HBRUSH brush = CreateSolidBrush(GetTextColor(m_dc));
        FillRect(m_dc, &underline, brush);
        DeleteObject(brush);
    }
    // GDI may batch its calls; without the flush the loop below could read pixels not yet drawn.
    GdiFlush();
    // GDI leaves the alpha byte of the pixels it wrote at 0: the canvas keeps its pixels opaque.
    auto* out = canvas.Bits();
    const auto* in = static_cast<const std::uint32_t*>(bits);
    const std::size_t count = bytes / 4;
    for (std::size_t i = 0; i < count; ++i)
        out[i] = in[i] | 0xFF000000u;
}

} // namespace win32
