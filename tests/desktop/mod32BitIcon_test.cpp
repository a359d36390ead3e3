// The program's icon in its sizes and colour depths, on a window and its top owner; the tray pictures.
#include "desktop/mod32BitIcon.h"

#include "desktop/ProgramResources.h"

#include <QDialog>
#include <QImage>
#include <QMainWindow>

#include <gtest/gtest.h>

#include <set>

namespace {

QImage imageAt(const QIcon& icon, int size)
{
    return icon.pixmap(QSize(size, size)).toImage().convertToFormat(QImage::Format_ARGB32);
}

std::set<int> alphaValues(const QImage& image)
{
    std::set<int> values;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            values.insert(qAlpha(image.pixel(x, y)));
    return values;
}

std::set<QRgb> colours(const QImage& image)
{
    std::set<QRgb> values;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) != 0)
                values.insert(image.pixel(x, y));
    return values;
}

TEST(WindowIcons, TheProgramIconHasFourSizesInThreeDepths)
{
    const struct
    {
        int screenDepth;
        std::size_t maxColours;
        bool partialAlpha;
    } depths[] = {{32, 100000, true}, {24, 100000, true}, {8, 255, false}, {4, 15, false}};
    for (const auto& depth : depths) {
        SCOPED_TRACE(depth.screenDepth);
        const QIcon icon = mod32BitIcon::LoadGroupIcon(QStringLiteral("AAA"), depth.screenDepth);
        const QList<QSize> sizes = icon.availableSizes();
        for (const int size : {16, 24, 32, 48}) {
            SCOPED_TRACE(size);
            EXPECT_TRUE(sizes.contains(QSize(size, size)));
            const QImage image = imageAt(icon, size);
            ASSERT_EQ(image.size(), QSize(size, size)) << "drawn in this size, not scaled";
            EXPECT_LE(colours(image).size(), depth.maxColours);
            const std::set<int> alpha = alphaValues(image);
            EXPECT_TRUE(alpha.count(0)) << "transparent around the picture";
            EXPECT_EQ(alpha.size() > 2, depth.partialAlpha) << "only the 32-bit images blend their edge";
        }
    }
}

TEST(WindowIcons, SetOnTheWindowAndItsTopOwner)
{
    QMainWindow top;
    QDialog middle(&top);
    QDialog window(&middle);
    EXPECT_EQ(mod32BitIcon::TopOwner(&window), &top);
    EXPECT_EQ(mod32BitIcon::TopOwner(&top), &top) << "a window without owner is its own top owner";

    mod32BitIcon::SetWindowIcons(&window, QStringLiteral("AAA"), true);
    const QImage expected = imageAt(mod32BitIcon::LoadGroupIcon(QStringLiteral("AAA")), 16);
    EXPECT_EQ(imageAt(window.windowIcon(), 16), expected);
    EXPECT_EQ(imageAt(top.windowIcon(), 16), expected);
    EXPECT_EQ(imageAt(window.windowIcon(), 32),
              imageAt(mod32BitIcon::LoadGroupIcon(QStringLiteral("AAA")), 32));
    EXPECT_TRUE(window.testAttribute(Qt::WA_SetWindowIcon));
    EXPECT_TRUE(top.testAttribute(Qt::WA_SetWindowIcon));
    EXPECT_FALSE(middle.testAttribute(Qt::WA_SetWindowIcon)) << "owners between are not set";

    QMainWindow alone;
    mod32BitIcon::SetWindowIcons(&alone, QStringLiteral("AAA"), false);
    EXPECT_EQ(imageAt(alone.windowIcon(), 16), expected);
}

TEST(WindowIcons, AMissingResourceLeavesTheDefault)
{
    EXPECT_TRUE(mod32BitIcon::LoadGroupIcon(QStringLiteral("NOPE"), 32).isNull());
    QMainWindow window;
    mod32BitIcon::SetWindowIcons(&window, QStringLiteral("AAA"), false);
    mod32BitIcon::SetWindowIcons(&window, QStringLiteral("NOPE"), true);
    EXPECT_TRUE(window.windowIcon().availableSizes().isEmpty());
}

// The two tray pictures tell the states apart at the smallest size: most of the picture differs.
TEST(TrayPictures, ProxyOnAndOffDifferClearlyAtSixteenPixels)
{
    const QImage on = imageAt(ProgramResources::Picture(QStringLiteral("imgEnabled")), 16);
    const QImage off = imageAt(ProgramResources::Picture(QStringLiteral("imgDisabled")), 16);
    ASSERT_EQ(on.size(), QSize(16, 16));
    ASSERT_EQ(off.size(), QSize(16, 16));
    int opaque = 0;
    int different = 0;
    long greenOverRed = 0;
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 16; ++x) {
            const QRgb a = on.pixel(x, y);
            const QRgb b = off.pixel(x, y);
            if (qAlpha(a) < 128 && qAlpha(b) < 128)
                continue;
            ++opaque;
            if (std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) +
                    std::abs(qBlue(a) - qBlue(b)) >
                90)
                ++different;
            greenOverRed += (qGreen(a) - qRed(a)) - (qGreen(b) - qRed(b));
        }
    }
    ASSERT_GT(opaque, 100);
    EXPECT_GT(different * 2, opaque) << different << " of " << opaque << " pixels differ";
    EXPECT_GT(greenOverRed, 0) << "proxy on is the green one";
}

} // namespace
