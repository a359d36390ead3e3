/*
 * Moves pixels and shapes between the engine's types and Qt's. CanvasView borrows the canvas's
 * memory, and both CanvasToImage forms build on it by copying. Colours read from an image pass
 * through Rgb, because QRgb and ColorRef hold red and blue in opposite places. Shapes go out
 * either as runs joined into a QRegion or pixel by pixel into a bitmap.
 */
#include "controls/vbButton/QtButtonImages.h"

#include <vector>

#include <QColor>
#include <QRect>

namespace vbButtonCore {

QImage CanvasView(const RasterCanvas& canvas)
{
    if (canvas.Width() <= 0 || canvas.Height() <= 0) {
        return {};
    }
    return QImage(reinterpret_cast<const uchar*>(canvas.Bits()), canvas.Width(), canvas.Height(),
                  canvas.BytesPerLine(), QImage::Format_RGB32);
}

QImage CanvasToImage(const RasterCanvas& canvas)
{
    // copy() gives the image its own memory, so it stays valid after the canvas changes or goes
    // away.
    return CanvasView(canvas).copy();
}

QImage CanvasToImage(const RasterCanvas& canvas, const PixelRegion& region)
{
    // The RGB32 copy has no usable alpha; without this conversion the zero alpha written below
    // would not make pixels transparent.
    QImage image = CanvasToImage(canvas).convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            // Contains is false beyond the region's own size, so a region smaller than the canvas
            // leaves the excess transparent.
            if (!region.Contains(x, y)) {
                line[x] = qRgba(0, 0, 0, 0);
            }
        }
    }
    return image;
}

RasterCanvas ImageToCanvas(const QImage& image)
{
    // Fixes the layout at 32 bits per pixel, which the QRgb cast below relies on.
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    RasterCanvas canvas(rgb.width(), rgb.height());
    for (int y = 0; y < rgb.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        for (int x = 0; x < rgb.width(); ++x) {
            canvas.SetPixel(x, y, Rgb(qRed(line[x]), qGreen(line[x]), qBlue(line[x])));
        }
    }
    return canvas;
}

QRegion RegionToQRegion(const PixelRegion& region)
{
    QRegion result;
    for (const PixelRegion::Span& span : region.Spans()) {
        // right is exclusive, so the run 1..3 becomes a rectangle 2 pixels wide.
        result += QRect(span.left, span.y, span.right - span.left, 1);
    }
    return result;
}

QBitmap RegionToBitmap(const PixelRegion& region)
{
    QImage mask(region.Width(), region.Height(), QImage::Format_MonoLSB);
    mask.setColor(0, QColor(Qt::color0).rgb());
    // Qt shows the color1 pixels of a mask, so index 1, used for members, must map to color1.
    mask.setColor(1, QColor(Qt::color1).rgb());
    // A QImage built from a size starts with undefined pixels.
    mask.fill(0);
    for (int y = 0; y < region.Height(); ++y) {
        for (int x = 0; x < region.Width(); ++x) {
            if (region.Contains(x, y)) {
                mask.setPixel(x, y, 1);
            }
        }
    }
    return QBitmap::fromImage(mask);
}

std::shared_ptr<const Picture> ImageToPicture(const QImage& image, PictureType type, int dpi)
{
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    std::vector<ColorRef> pixels;
    std::vector<std::uint8_t> alpha;
    pixels.reserve(static_cast<std::size_t>(argb.width()) * static_cast<std::size_t>(argb.height()));
    for (int y = 0; y < argb.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
        for (int x = 0; x < argb.width(); ++x) {
            pixels.push_back(Rgb(qRed(line[x]), qGreen(line[x]), qBlue(line[x])));
            // For a bitmap the vector stays empty, which Picture treats as opaque.
            if (type == PictureType::Icon) {
                alpha.push_back(static_cast<std::uint8_t>(qAlpha(line[x])));
            }
        }
    }
    return std::make_shared<const Picture>(type, argb.width(), argb.height(), std::move(pixels),
                                           std::move(alpha), dpi);
}

} // namespace vbButtonCore
