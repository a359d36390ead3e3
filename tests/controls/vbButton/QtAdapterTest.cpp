/*
 * Checks the Qt side of the button: text measuring and drawing, the colour table made from a
 * palette, and conversions between images, canvases, pictures and regions. Expected values mostly
 * come from Qt itself, through font metrics or a reference drawing made with the same font, so the
 * text tests hold no hard-coded glyph sizes. Other tests compare pixel by pixel with the canvas or
 * region that was converted. Fonts and bitmaps need a running QGuiApplication before these tests
 * start.
 */
#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QPalette>

#include <gtest/gtest.h>

#include "controls/vbButton/ButtonEngine.h"
#include "controls/vbButton/QtButtonImages.h"
#include "controls/vbButton/QtSystemColors.h"
#include "controls/vbButton/QtTextPainter.h"

namespace {

using namespace vbButtonCore;

// The pixel size keeps the font independent of screen resolution. Without antialiasing a glyph
// pixel is either full ink or untouched, which the exact colour comparisons below rely on.
QFont TestFont()
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(13);
    font.setStyleStrategy(QFont::NoAntialias);
    return font;
}

const ColorRef Paper = Rgb(255, 255, 255);
const ColorRef Ink = Rgb(0, 0, 0);

// Rows of the canvas that hold any ink.
std::vector<int> InkedRows(const RasterCanvas& canvas)
{
    std::vector<int> rows;
    for (int y = 0; y < canvas.Height(); ++y) {
        for (int x = 0; x < canvas.Width(); ++x) {
            if (canvas.Pixel(x, y) != Paper) {
                rows.push_back(y);
                // One inked pixel is enough; leaving the row here keeps each row number in the
                // list once, in rising order.
                break;
            }
        }
    }
    return rows;
}

TEST(QtTextPainterTest, MeasuresWithTheFontsMetrics)
{
    QtTextPainter painter(TestFont());
    // Metrics are taken for an image, since the text is drawn into an image and not on a screen.
    QImage device(1, 1, QImage::Format_RGB32);
    const QFontMetrics metrics(TestFont(), &device);
    // The rectangle passed in gives the top left corner and the width available for wrapping; the
    // result keeps that corner and shrinks to the text.
    const Rect measured = painter.Measure("Start", Rect{3, 4, 200, 50});
    EXPECT_EQ(measured.left, 3);
    EXPECT_EQ(measured.top, 4);
    EXPECT_EQ(measured.Width(), metrics.horizontalAdvance(QStringLiteral("Start")));
    EXPECT_EQ(measured.Height(), metrics.height());

    EXPECT_EQ(painter.Measure("&Start", Rect{0, 0, 200, 50}).Width(), measured.Width())
        << "the mark is not drawn";
    EXPECT_EQ(painter.Measure("Fish && Chips", Rect{0, 0, 500, 50}).Width(),
              metrics.horizontalAdvance(QStringLiteral("Fish & Chips")));

    const int oneWord = metrics.horizontalAdvance(QStringLiteral("Remove"));
    // Two spare pixels hold the first word but not the second, so the text breaks at the space.
    // The result is two lines high and as wide as the longer word, without the space at the break.
    const Rect wrapped = painter.Measure("Remove All", Rect{0, 0, oneWord + 2, 50});
    EXPECT_EQ(wrapped.Height(), 2 * metrics.height());
    EXPECT_EQ(wrapped.Width(), oneWord);
}

TEST(QtTextPainterTest, BoldChangesTheMeasure)
{
    QtTextPainter painter(TestFont());
    const int regular = painter.Measure("Default button", Rect{0, 0, 500, 50}).Width();
    // The same painter is measured before and after the switch, so a width kept from the regular
    // font would fail.
    painter.SetFontBold(true);
    EXPECT_TRUE(painter.FontBold());
    EXPECT_GT(painter.Measure("Default button", Rect{0, 0, 500, 50}).Width(), regular);
}

TEST(QtTextPainterTest, DoubledAmpersandDrawsOneAmpersand)
{
    QtTextPainter painter(TestFont());
    RasterCanvas canvas(60, 30, Paper);
    const Rect rect = painter.Measure("&&", Rect{10, 5, 60, 30});
    painter.Draw(canvas, "&&", rect, Ink);

    QImage expected(60, 30, QImage::Format_RGB32);
    expected.fill(Qt::white);
    {
        // The inner block ends the QPainter before the image is compared.
        QImage device(1, 1, QImage::Format_RGB32);
        QPainter qp(&expected);
        qp.setFont(TestFont());
        qp.setPen(Qt::black);
        // drawText with a point takes the baseline, not the top, so the ascent is added to the
        // rectangle's top of 5.
        qp.drawText(QPoint(10, 5 + QFontMetrics(TestFont(), &device).ascent()), QStringLiteral("&"));
    }
    // QImage equality covers size and format as well as pixels, which is why the reference image
    // is Format_RGB32.
    EXPECT_EQ(CanvasToImage(canvas), expected);
}

TEST(QtTextPainterTest, AccessKeyIsUnderlinedBelowTheText)
{
    QtTextPainter painter(TestFont());
    RasterCanvas plain(80, 30, Paper);
    RasterCanvas marked(80, 30, Paper);
    // Both versions are drawn in the rectangle of the unmarked text, so the underline is the only
    // difference to expect.
    const Rect rect = painter.Measure("Go", Rect{5, 5, 80, 30});
    painter.Draw(plain, "Go", rect, Ink);
    painter.Draw(marked, "&Go", rect, Ink);

    const std::vector<int> textRows = InkedRows(plain);
    // Two blank canvases would also agree, so the plain text must have left some ink first.
    ASSERT_FALSE(textRows.empty());
    int extra = 0;
    for (int y = 0; y < 30; ++y) {
        for (int x = 0; x < 80; ++x) {
            if (plain.Pixel(x, y) != marked.Pixel(x, y)) {
                ++extra;
                EXPECT_EQ(marked.Pixel(x, y), Ink);
                EXPECT_GE(y, 5 + QFontMetrics(TestFont()).ascent()) << "below the baseline";
                // Half the width of the two-letter text, plus one pixel of tolerance, stands for
                // the right end of the first letter.
                EXPECT_LT(x, rect.left + rect.Width() / 2 + 1) << "under the G only";
            }
        }
    }
    EXPECT_GT(extra, 0);
}

TEST(QtTextPainterTest, DrawsOnlyInsideItsRectangle)
{
    QtTextPainter painter(TestFont());
    RasterCanvas canvas(100, 30, Paper);
    // Eight wide letters cannot fit in 20 pixels, so the text has to be cut at the right edge.
    // Right and bottom are exclusive: column 39 may hold ink, column 40 may not.
    painter.Draw(canvas, "WWWWWWWW", Rect{20, 5, 40, 25}, Ink);
    bool inked = false;
    for (int y = 0; y < 30; ++y) {
        for (int x = 0; x < 100; ++x) {
            const bool inside = x >= 20 && x < 40 && y >= 5 && y < 25;
            if (!inside) {
                // ASSERT stops at the first stray pixel instead of reporting hundreds of them.
                ASSERT_EQ(canvas.Pixel(x, y), Paper) << x << "," << y;
            } else {
                inked = inked || canvas.Pixel(x, y) == Ink;
            }
        }
    }
    // Without this check a painter that drew nothing would pass.
    EXPECT_TRUE(inked);
}

TEST(QtSystemColorsTest, PaletteRolesFillTheTable)
{
    QPalette palette;
    // Every role gets a different colour, so two roles swapped in the table cannot go unnoticed.
    palette.setColor(QPalette::Button, QColor(1, 2, 3));
    palette.setColor(QPalette::ButtonText, QColor(4, 5, 6));
    palette.setColor(QPalette::Light, QColor(7, 8, 9));
    palette.setColor(QPalette::Midlight, QColor(10, 11, 12));
    palette.setColor(QPalette::Dark, QColor(13, 14, 15));
    palette.setColor(QPalette::Shadow, QColor(16, 17, 18));
    palette.setColor(QPalette::Highlight, QColor(19, 20, 21));
    const SystemColorTable table = SystemColorTableFromPalette(palette);
    EXPECT_EQ(table.GetSysColor(SystemColorTable::BtnFace), Rgb(1, 2, 3));
    EXPECT_EQ(table.GetSysColor(SystemColorTable::BtnText), Rgb(4, 5, 6));
    EXPECT_EQ(table.GetSysColor(SystemColorTable::BtnHighlight), Rgb(7, 8, 9));
    EXPECT_EQ(table.GetSysColor(SystemColorTable::ThreeDLight), Rgb(10, 11, 12));
    EXPECT_EQ(table.GetSysColor(SystemColorTable::BtnShadow), Rgb(13, 14, 15));
    EXPECT_EQ(table.GetSysColor(SystemColorTable::ThreeDDarkShadow), Rgb(16, 17, 18));
    EXPECT_EQ(table.GetSysColor(SystemColorTable::Highlight), Rgb(19, 20, 21));

    ButtonEngine engine(table);
    // The record takes its colours from the table when the palette is built, so this comes before
    // reading FaceColor.
    engine.BuildPalette();
    EXPECT_EQ(engine.Record().FaceColor, Rgb(1, 2, 3)) << "scheme 1 follows the desktop";
}

TEST(QtButtonImagesTest, RegionBecomesAMaskOfTheSamePixels)
{
    ButtonEngine engine;
    engine.Record().ButtonType = 3;
    engine.Resize(12, 8);
    const PixelRegion& region = engine.Record().ButtonRegion;
    const QRegion mask = RegionToQRegion(region);
    const QImage bitmap = RegionToBitmap(region).toImage();
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 12; ++x) {
            EXPECT_EQ(mask.contains(QPoint(x, y)), region.Contains(x, y)) << x << "," << y;
            // In a one-bit QBitmap index 1 is a set pixel, which must match a pixel inside the
            // region.
            EXPECT_EQ(bitmap.pixelIndex(x, y) == 1, region.Contains(x, y)) << x << "," << y;
        }
    }
}

TEST(QtButtonImagesTest, ImagesRoundTrip)
{
    QImage image(3, 2, QImage::Format_ARGB32);
    image.fill(QColor(10, 20, 30));
    // A fully transparent pixel with a visible colour: an icon must keep its alpha of 0, while a
    // bitmap must turn it opaque.
    image.setPixelColor(1, 0, QColor(200, 100, 50, 0));
    const RasterCanvas canvas = ImageToCanvas(image);
    EXPECT_EQ(canvas.Pixel(0, 0), Rgb(10, 20, 30));

    // The region starts out full, and one pixel is taken out to become transparent in the shaped
    // image.
    PixelRegion region(3, 2, true);
    region.Exclude(2, 1);
    const QImage shaped = CanvasToImage(canvas, region);
    EXPECT_EQ(qAlpha(shaped.pixel(2, 1)), 0);
    EXPECT_EQ(shaped.pixelColor(0, 1), QColor(10, 20, 30));

    RasterCanvas live(2, 2, Rgb(1, 2, 3));
    // The view holds no copy of the pixels, so the canvas must outlive it. The write after this
    // line proves the sharing.
    const QImage view = CanvasView(live);
    live.SetPixel(1, 1, Rgb(200, 100, 50));
    EXPECT_EQ(view.pixelColor(1, 1), QColor(200, 100, 50)) << "the view shares the canvas's pixels";

    const auto icon = ImageToPicture(image, PictureType::Icon);
    EXPECT_EQ(icon->AlphaAt(1, 0), 0);
    EXPECT_EQ(icon->AlphaAt(0, 0), 255);
    // HIMETRIC counts 2540 units to the inch: 3 pixels at 96 per inch are 3 * 2540 / 96 = 79.375,
    // expected as 79.
    EXPECT_EQ(icon->HimetricWidth(), 79);
    const auto bitmap = ImageToPicture(image, PictureType::Bitmap);
    EXPECT_EQ(bitmap->AlphaAt(1, 0), 255) << "bitmaps are opaque";
}

} // namespace
