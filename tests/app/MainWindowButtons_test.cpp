// The main window's seven buttons: their saved settings, their fonts and their looks under the mouse.
#include "MainWindowFixture.h"

#include "forms/PropertyBag.h"

#include <QApplication>
#include <QCursor>
#include <QFontInfo>
#include <QGuiApplication>
#include <QScreen>
#include <QTest>

namespace {

using MainWindowButtons = MainWindowFixture;

// Only the mask test walks this array; the settings test names the same buttons in its own table,
// so a new button goes into both.
const char* const ButtonNames[] = {"Command1", "Command4", "Command5", "vbButton1",
                                   "Command2", "Command3", "cmdGo"};

TEST_F(MainWindowButtons, AreLoadedWithTheFormsSavedSettings)
{
    frmMain* window = openWindow();
    const struct
    {
        const char* name;
        const char* caption;
    } captions[] = {
        {"Command1", "Start"},
        {"Command4", "Stop"},
        {"Command5", "[Random Proxy]"},
        {"vbButton1", "Add New Proxy"},
        {"Command2", "Remove"},
        {"Command3", "Remove All"},
        {"cmdGo", "GO"},
    };
    for (const auto& expected : captions) {
        vbButton* button = child<vbButton>(window, expected.name);
        ASSERT_NE(button, nullptr);
        // cmdGo is the odd one out: btype 3 instead of 14, focusr true, fx 0 instead of 2, and
        // Verdana instead of Tahoma.
        const bool go = QLatin1String(expected.name) == QLatin1String("cmdGo");
        // A fresh bag for each button, so a value written by the previous one cannot answer for a
        // key this one leaves out.
        PropertyBag saved;
        button->WriteProperties(saved);
        const struct
        {
            const char* key;
            QVariant value;
        } settings[] = {
            {"tx", QString::fromLatin1(expected.caption)},
            {"btype", go ? 3 : 14},
            {"coltype", 1},
            {"focusr", go},
            {"bcol", 14215660},
            {"bcolo", 14215660},
            {"fcol", 0},
            {"fcolo", 0},
            {"mcol", 12632256},
            {"mptr", 1},
            {"umcol", true},
            {"soft", false},
            {"picpos", 0},
            {"ngrey", false},
            {"fx", go ? 0 : 2},
            {"hand", false},
            {"check", false},
            {"value", false},
        };
        for (const auto& setting : settings) {
            EXPECT_EQ(saved.ReadProperty(QLatin1String(setting.key)), setting.value)
                << expected.name << " " << setting.key;
        }
        // QFont reports the family that was asked for, so this holds even on a machine without
        // these fonts.
        const QFont font = button->Font();
        EXPECT_EQ(font.family(), go ? QStringLiteral("Verdana") : QStringLiteral("Tahoma")) << expected.name;
        EXPECT_DOUBLE_EQ(font.pointSizeF(), 8.25) << expected.name;
        EXPECT_TRUE(font.bold()) << expected.name;
    }
}

TEST_F(MainWindowButtons, TahomaIsTheRealFaceWhereWinesFontIsInstalled)
{
    // Without the font, QFontInfo would name whatever substitute was matched and the comparison
    // would fail.
    if (!QFile::exists(QStringLiteral("/usr/share/wine/fonts/tahoma.ttf")))
        GTEST_SKIP() << "fonts-wine is not installed";
    frmMain* window = openWindow();
    EXPECT_EQ(QFontInfo(child<vbButton>(window, "Command1")->Font()).family(), QStringLiteral("Tahoma"));
}

// Takes one button of type 14 and one of type 3 through rest, hover, press and back. The hover
// face must differ from the resting one, the pressed face from the hover one, and the final face
// must equal the first pixel for pixel.
TEST_F(MainWindowButtons, ShowTheirHoverAndPressedLooksUnderTheMouse)
{
    frmMain* window = openWindow();
    window->showNormal();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    const QRect desktop = QGuiApplication::primaryScreen()->geometry();

    for (const char* name : {"Command2", "cmdGo"}) {
        vbButton* button = child<vbButton>(window, name);
        // The offscreen desktop is small: the window moves so that the button is in its middle.
        window->move(window->pos() + desktop.center() - button->mapToGlobal(button->rect().center()));
        QApplication::processEvents();
        // Half way across and 30 pixels above the top edge, so (40, -30) for a button 80 wide. It
        // is a desktop position, good only until the window moves again.
        const QPoint away = button->mapToGlobal(QPoint(button->width() / 2, -30));
        // The move may have slid the button under the cursor, so the cursor is parked outside
        // before the resting face is taken.
        QCursor::setPos(away);
        QApplication::processEvents();
        const QImage up = button->Face();
        QCursor::setPos(button->mapToGlobal(button->rect().center()));
        QApplication::processEvents();
        EXPECT_TRUE(button->Record().IsOver) << name;
        const QImage hot = button->Face();
        EXPECT_NE(hot, up) << name;

        QTest::mousePress(button, Qt::LeftButton, {}, button->rect().center());
        EXPECT_EQ(button->Record().LastState, 2) << name;
        EXPECT_NE(button->Face(), hot) << name;
        QTest::mouseRelease(button, Qt::LeftButton, {}, QPoint(-50, -50));
        EXPECT_EQ(button->Record().LastState, 0) << name;

        QCursor::setPos(away);
        // Polled for up to five seconds, unlike the hover above, so a button that notices the
        // cursor's departure late still passes.
        EXPECT_TRUE(QTest::qWaitFor([&] { return !button->Record().IsOver; }, 5000)) << name;
        button->clearFocus(); // GO shows its focus, which the press gave it
        EXPECT_EQ(button->Face(), up) << name;
    }
}

TEST_F(MainWindowButtons, ShapeTheirWindowsByType)
{
    frmMain* window = openWindow();
    for (const char* name : ButtonNames) {
        vbButton* button = child<vbButton>(window, name);
        const QRegion mask = button->mask();
        const int w = button->width();
        const int h = button->height();
        const bool go = QLatin1String(name) == QLatin1String("cmdGo");
        EXPECT_FALSE(mask.contains(QPoint(0, 0))) << name;
        EXPECT_FALSE(mask.contains(QPoint(w - 1, h - 1))) << name;
        EXPECT_EQ(mask.contains(QPoint(1, 0)), !go) << name << ": type 3 cuts three pixels at each corner";
        // A widget without a mask returns an empty region, which would pass the corner checks by
        // itself; requiring the centre rules that out.
        EXPECT_TRUE(mask.contains(QPoint(w / 2, h / 2))) << name;
    }
}

} // namespace
