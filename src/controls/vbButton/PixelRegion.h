#pragma once

#include <cstdint>
#include <vector>

namespace vbButtonCore {

// A window shape as an exact set of client pixels. Adapters turn it into a widget mask row by row.
class PixelRegion final
{
public:
    // A run of member pixels in one row: columns left .. right - 1.
    struct Span
    {
        int y;
        int left;
        int right;
        bool operator==(const Span&) const = default;
    };

    PixelRegion() = default;
    PixelRegion(int width, int height, bool filled);

    int Width() const { return m_width; }
    int Height() const { return m_height; }
    bool Contains(int x, int y) const;
    // Both ignore pixels outside width x height.
    void Include(int x, int y);
    void Exclude(int x, int y);
    int Count() const;
    std::vector<Span> Spans() const;

    bool operator==(const PixelRegion&) const = default;

private:
    int m_width = 0;
    int m_height = 0;
    std::vector<std::uint8_t> m_inside;
};

} // namespace vbButtonCore
