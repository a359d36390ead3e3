#pragma once

#include <memory>

#include <QBitmap>
#include <QImage>
#include <QRegion>

#include "controls/vbButton/Picture.h"
#include "controls/vbButton/PixelRegion.h"
#include "controls/vbButton/RasterCanvas.h"

namespace vbButtonCore {

// Conversions between the button engine's images and shapes and Qt's.

// The canvas's own pixels as an image, without a copy, for painting the widget: valid until the
// canvas is resized or destroyed.
QImage CanvasView(const RasterCanvas& canvas);
// A copy of the canvas as a 32-bit RGB image.
QImage CanvasToImage(const RasterCanvas& canvas);
// The canvas with the pixels outside region transparent: the button as its shaped window shows it.
QImage CanvasToImage(const RasterCanvas& canvas, const PixelRegion& region);
// An image (for instance the parent's pixels grabbed for type 11) as a canvas.
RasterCanvas ImageToCanvas(const QImage& image);

// The shape as a widget mask.
QRegion RegionToQRegion(const PixelRegion& region);
QBitmap RegionToBitmap(const PixelRegion& region);

// A picture property from an image: a bitmap keeps every pixel; an icon keeps the image's alpha,
// so its transparent parts take the mask colour when it is drawn. dpi sets its HIMETRIC size.
std::shared_ptr<const Picture> ImageToPicture(const QImage& image, PictureType type, int dpi = 96);

} // namespace vbButtonCore
