// The button widget driven by real mouse and key events on the offscreen desktop. Presses and
// releases go through the window system (so a mask decides who gets them); the pointer is moved with
// QCursor::setPos, which moves the desktop's pointer and delivers the move as the window system does.
#define QTEST_QPA_MOUSE_HANDLING

#include <algorithm>
#include <memory>
#include <vector>

#include <QApplication>
#include <QCursor>
#include <QFont>
#include <QImage>
#include <QMouseEvent>
#include <QPalette>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include "controls/vbButton/vbButton.h"
#include "forms/PropertyBag.h"

namespace {

// What a container sees of one button: its events in order.
struct EventLog
{
    // Each entry is the event's name, followed by the button number or key code where it has one:
    // "MouseDown 1" is a left press, "KeyDown 32" the space bar.
    std::vector<QString> events;
    // Compares whole entries, so the number must be part of the name asked for: "MouseDown" alone
    // would count nothing.
    int count(const QString& name) const
    {
        return static_cast<int>(std::count(events.begin(), events.end(), name));
    }

    // Slots run in the order they were connected, so a log attached before a receiver that changes
    // an argument still notes the value the button sent. One log may be attached to several
    // buttons; their entries then share one list with nothing to tell the buttons apart.
    void attach(vbButton* button)
    {
        QObject::connect(button, &vbButton::Click, button,
                         [this] { events.push_back(QStringLiteral("Click")); });
        QObject::connect(button, &vbButton::MouseDown, button, [this](short& b, short&, float&, float&) {
            events.push_back(QStringLiteral("MouseDown %1").arg(b));
        });
        QObject::connect(button, &vbButton::MouseUp, button, [this](short& b, short&, float&, float&) {
            events.push_back(QStringLiteral("MouseUp %1").arg(b));
        });
        QObject::connect(button, &vbButton::MouseOver, button,
                         [this] { events.push_back(QStringLiteral("MouseOver")); });
        QObject::connect(button, &vbButton::MouseOut, button,
                         [this] { events.push_back(QStringLiteral("MouseOut")); });
        QObject::connect(button, &vbButton::KeyDown, button, [this](short& code, short&) {
            events.push_back(QStringLiteral("KeyDown %1").arg(code));
        });
        QObject::connect(button, &vbButton::KeyUp, button, [this](short& code, short&) {
            events.push_back(QStringLiteral("KeyUp %1").arg(code));
        });
    }
};

// A form with buttons on it, shown on the offscreen desktop and active.
class ButtonForm : public testing::Test
{
protected:
    void SetUp() override
    {
        form = std::make_unique<QWidget>();
        form->setObjectName(QStringLiteral("Form1"));
        form->setGeometry(100, 100, 400, 200);
        // The pointer starts away from every window.
        QCursor::setPos(QPoint(5, 5));
        // Handles the pointer's move now, before a test adds its buttons, so that it cannot turn
        // up later among the events being checked.
        QApplication::processEvents();
    }

    void TearDown() override
    {
        // Deletes the form and its child buttons before the pointer goes back, so this last move
        // reaches no button and adds no event.
        form.reset();
        QCursor::setPos(QPoint(5, 5));
        QApplication::processEvents();
    }

    // The form owns the button, so the pointer is good until TearDown. The name is set before
    // InitProperties because a new button takes its caption from it, and the type after, because
    // InitProperties leaves type 2 behind.
    vbButton* addButton(const QString& name, const QRect& geometry, int type = 14)
    {
        auto* button = new vbButton(form.get());
        button->setObjectName(name);
        button->InitProperties();
        button->setGeometry(geometry);
        button->SetButtonType(type);
        // As on the main window: focus does not wear the hover look, so hovering shows.
        button->SetShowFocusRect(false);
        return button;
    }

    void show()
    {
        form->show();
        // A widget has the keyboard focus only while its window is active, so the keyboard and
        // focus tests depend on this and on the wait below.
        QApplication::setActiveWindow(form.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    }

    // Moves the desktop's pointer to pos of widget and lets the window system deliver the move.
    static void pointTo(QWidget* widget, QPoint pos)
    {
        // pos is in the widget's own coordinates and may lie outside it, which is how a test
        // leaves a button. For a button at (20, 20) on the form at (100, 100), the place (50, 12)
        // becomes (170, 132) on the desktop. The move has been handled when this returns.
        QCursor::setPos(widget->mapToGlobal(pos));
        QApplication::processEvents();
    }

    // The up and down faces of a button, drawn by the button itself.
    static void faces(vbButton* button, QImage& up, QImage& down)
    {
        // Call this on a shown button with the pointer elsewhere, or the up face would already
        // carry the hover look. Call it before attaching a log as well, since the press and the
        // release raise events of their own.
        up = button->Face();
        QTest::mousePress(button, Qt::LeftButton, {}, button->rect().center());
        down = button->Face();
        // Let go 50 pixels beyond the right edge: a release outside is no click, so the button
        // comes back up without raising Click. The last check makes sure that it did, as callers
        // compare against both pictures afterwards.
        QTest::mouseRelease(button, Qt::LeftButton, {}, QPoint(button->width() + 50, 0));
        ASSERT_NE(up, down);
        ASSERT_EQ(button->Face(), up);
    }

    std::unique_ptr<QWidget> form;
};

using Mouse = ButtonForm;

TEST_F(Mouse, RightClickRaisesDownAndUpButNeitherPressesNorClicks)
{
    vbButton* button = addButton(QStringLiteral("b"), QRect(20, 20, 105, 25));
    show();
    EventLog log;
    log.attach(button);
    // Taken before the pointer arrives, so it is the plain up face that the hover look is compared
    // with at the end.
    const QImage up = button->Face();

    pointTo(button, QPoint(50, 12));
    QTest::mousePress(button, Qt::RightButton, {}, QPoint(50, 12));
    // LastState is 0 while the button is drawn up and 2 while it is drawn down. LastButton holds
    // the same number as the events: 1 for left, 2 for right.
    EXPECT_EQ(button->Record().LastState, 0);
    EXPECT_EQ(button->Record().LastButton, 2);
    QTest::mouseRelease(button, Qt::RightButton, {}, QPoint(50, 12));

    EXPECT_EQ(log.count(QStringLiteral("MouseDown 2")), 1);
    EXPECT_EQ(log.count(QStringLiteral("MouseUp 2")), 1);
    EXPECT_EQ(log.count(QStringLiteral("Click")), 0);
    EXPECT_EQ(button->Record().LastState, 0);
    QImage hot = button->Face();
    EXPECT_NE(hot, up) << "the pointer is over it: the hover look";
}

TEST_F(Mouse, LeftClickPressesThenClicksOnRelease)
{
    vbButton* button = addButton(QStringLiteral("b"), QRect(20, 20, 105, 25));
    show();
    EventLog log;
    log.attach(button);
    QTest::mousePress(button, Qt::LeftButton, {}, QPoint(50, 12));
    EXPECT_EQ(button->Record().LastState, 2);
    QTest::mouseRelease(button, Qt::LeftButton, {}, QPoint(50, 12));
    EXPECT_EQ(button->Record().LastState, 0);
    // Comparing the whole list fixes the order, Click after MouseUp, and also shows that the press
    // itself raised no MouseOver.
    EXPECT_EQ(log.events, (std::vector<QString>{QStringLiteral("MouseDown 1"), QStringLiteral("MouseUp 1"),
                                                QStringLiteral("Click")}));
}

TEST_F(Mouse, DraggingOutDrawsUpBackInDrawsDownAndReleasingOutsideDoesNotClick)
{
    vbButton* button = addButton(QStringLiteral("b"), QRect(20, 20, 105, 25));
    show();
    QImage up, down;
    faces(button, up, down);
    EventLog log;
    log.attach(button);

    // Pressed where the pointer is (no hover look: it came with the press).
    QTest::mousePress(button, Qt::LeftButton, {}, QPoint(50, 12));
    EXPECT_EQ(button->Face(), down);

    // The button is 105 wide, so x = 200 is well outside. Qt keeps sending moves to the widget
    // that was pressed until the button is let go, which is how it learns that the pointer has
    // left and, further down, that it has come back.
    pointTo(button, QPoint(200, 12)); // out, the button held
    EXPECT_EQ(button->Record().LastState, 0);
    EXPECT_EQ(button->Face(), up);

    pointTo(button, QPoint(60, 10)); // back in
    EXPECT_EQ(button->Record().LastState, 2);
    EXPECT_EQ(button->Face(), down);

    // This time the pointer leaves below the button, which is 25 high, and the release happens
    // there. MouseUp is still raised; only Click depends on where the pointer is.
    pointTo(button, QPoint(50, 80));
    EXPECT_EQ(button->Record().LastState, 0);
    QTest::mouseRelease(button, Qt::LeftButton, {}, QPoint(50, 80));

    EXPECT_EQ(log.count(QStringLiteral("MouseUp 1")), 1);
    EXPECT_EQ(log.count(QStringLiteral("Click")), 0);
    EXPECT_EQ(button->Record().LastState, 0);
}

TEST_F(Mouse, AReceiverChangingButtonInMouseDownChangesWhatThePressDoes)
{
    vbButton* button = addButton(QStringLiteral("b"), QRect(20, 20, 105, 25));
    show();
    EventLog log;
    log.attach(button);
    // The arguments are passed by reference, and the button goes on with what the receivers leave
    // in them. Changing 1 to 2 while MouseDown runs therefore turns a left press into a right one,
    // and its release no longer clicks.
    QObject::connect(button, &vbButton::MouseDown, button, [](short& b, short&, float&, float&) { b = 2; });
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(50, 12));
    EXPECT_EQ(button->Record().LastButton, 2);
    EXPECT_EQ(log.count(QStringLiteral("Click")), 0) << "the press now counts as a right one";
}

TEST_F(Mouse, DoubleClickPressesAgainAndClicksOnce)
{
    vbButton* button = addButton(QStringLiteral("b"), QRect(20, 20, 105, 25));
    show();
    EventLog log;
    log.attach(button);
    // A double click brings two presses and two releases, and all four are reported, but only one
    // of the two releases may count as a click.
    QTest::mouseDClick(button, Qt::LeftButton, {}, QPoint(50, 12));
    EXPECT_EQ(log.count(QStringLiteral("MouseDown 1")), 2);
    EXPECT_EQ(log.count(QStringLiteral("MouseUp 1")), 2);
    EXPECT_EQ(log.count(QStringLiteral("Click")), 1);
    EXPECT_EQ(button->Record().LastState, 0);
}

TEST_F(Mouse, CheckBoxBehaviourFlipsValueOnEachClickAndStaysDownWhileSet)
{
    vbButton* button = addButton(QStringLiteral("b"), QRect(20, 20, 105, 25));
    show();
    QImage up, down;
    faces(button, up, down);
    button->SetCheckBoxBehaviour(true);

    // A click flips the value. While it is set, LastState stays 2 after the release, so the face
    // must equal the one taken during a real press; the second click clears the value and brings
    // back the up face.
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(50, 12));
    EXPECT_TRUE(button->value());
    EXPECT_EQ(button->Record().LastState, 2);
    EXPECT_EQ(button->Face(), down) << "latched: drawn down after the release";

    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(50, 12));
    EXPECT_FALSE(button->value());
    EXPECT_EQ(button->Face(), up);

    button->SetValue(true);
    EXPECT_EQ(button->Face(), down) << "set from code";
    button->SetValue(false);
    EXPECT_EQ(button->Face(), up);

    // The value is still stored and can be read back with the behaviour off; it just no longer
    // decides which face is drawn.
    button->SetCheckBoxBehaviour(false);
    button->SetValue(true);
    EXPECT_TRUE(button->value());
    EXPECT_EQ(button->Face(), up) << "without the behaviour the value shows nothing";
}

using Hover = ButtonForm;

TEST_F(Hover, MouseOverOnceOnEntryAndMouseOutAtTheFirstTickAfterLeaving)
{
    vbButton* button = addButton(QStringLiteral("b"), QRect(20, 20, 105, 25));
    show();
    EventLog log;
    log.attach(button);
    const QImage up = button->Face();

    // Three moves inside the button make one entry, so MouseOver must come once and not with each
    // move.
    pointTo(button, QPoint(10, 10));
    pointTo(button, QPoint(30, 12));
    pointTo(button, QPoint(60, 14));
    EXPECT_EQ(log.count(QStringLiteral("MouseOver")), 1);
    EXPECT_TRUE(button->Record().IsOver);
    EXPECT_NE(button->Face(), up);
    // The timer is looked up by its object name among the button's children. It runs only while
    // the pointer counts as over the button: active after the entry, stopped once MouseOut has
    // been raised.
    const auto* timer = button->findChild<QTimer*>(QStringLiteral("OverTimer"));
    ASSERT_NE(timer, nullptr);
    EXPECT_TRUE(timer->isActive());
    EXPECT_EQ(timer->interval(), 3);

    // At an interval of 3 ms this leaves room for several ticks, each of which finds the pointer
    // still there and must raise nothing.
    QTest::qWait(20); // ticks while the pointer stays change nothing
    EXPECT_EQ(log.count(QStringLiteral("MouseOut")), 0);

    pointTo(form.get(), QPoint(300, 150));
    // MouseOut comes from a timer tick and not from the move itself, so the test waits for it. The
    // 5000 ms are only an upper limit for a slow machine; the wait ends as soon as the event is
    // there.
    EXPECT_TRUE(QTest::qWaitFor([&] { return log.count(QStringLiteral("MouseOut")) == 1; }, 5000));
    EXPECT_FALSE(button->Record().IsOver);
    EXPECT_FALSE(timer->isActive());
    EXPECT_EQ(button->Face(), up);

    pointTo(button, QPoint(30, 12));
    EXPECT_EQ(log.count(QStringLiteral("MouseOver")), 2) << "a new entry";
}

TEST_F(Hover, AWindowCoveringTheControlCountsAsLeft)
{
    vbButton* button = addButton(QStringLiteral("b"), QRect(20, 20, 105, 25));
    show();
    EventLog log;
    log.attach(button);
    pointTo(button, QPoint(30, 12));
    ASSERT_EQ(log.count(QStringLiteral("MouseOver")), 1);

    auto* cover = new QWidget(form.get());
    // From (10, 10) and 200 x 60 in size, the cover hides the whole button, which spans (20, 20)
    // to (124, 44). The pointer does not move, so the button has to notice that another widget now
    // lies under it.
    cover->setGeometry(10, 10, 200, 60);
    cover->show();
    cover->raise();
    EXPECT_TRUE(QTest::qWaitFor([&] { return log.count(QStringLiteral("MouseOut")) == 1; }, 5000));
    EXPECT_FALSE(button->Record().IsOver);
}

TEST_F(Hover, PictureOverChangesNothingUntilTheNextHover)
{
    vbButton* button = addButton(QStringLiteral("b"), QRect(20, 20, 105, 40), 2);
    show();
    QImage normal(16, 16, QImage::Format_RGB32);
    normal.fill(Qt::blue);
    QImage over(16, 16, QImage::Format_RGB32);
    over.fill(Qt::red);
    button->SetPictureNormal(normal);
    const QImage before = button->Face();
    // The pointer is elsewhere, so the normal picture is the one on show and the new hover picture
    // must leave the face as it is. Only the entry below brings it out.
    button->SetPictureOver(over);
    EXPECT_EQ(button->Face(), before);

    pointTo(button, QPoint(30, 12));
    EXPECT_NE(button->Face(), before);
}

TEST_F(Hover, FocusWithShowFocusRectWearsTheHoverLookAndRaisesNoMouseOver)
{
    vbButton* first = addButton(QStringLiteral("first"), QRect(20, 20, 105, 25));
    vbButton* second = addButton(QStringLiteral("second"), QRect(20, 60, 105, 25));
    second->SetShowFocusRect(true);
    show();
    EventLog log;
    log.attach(second);
    second->setFocus();
    // With the focus rectangle on, gaining the focus sets IsOver by itself. When the pointer then
    // enters, the button already counts as hovered and MouseOver is not raised.
    EXPECT_TRUE(second->Record().HasFocus);
    EXPECT_TRUE(second->Record().IsOver);
    pointTo(second, QPoint(30, 12));
    EXPECT_EQ(log.count(QStringLiteral("MouseOver")), 0);

    // Losing the focus clears IsOver although the pointer still rests on the button.
    first->setFocus();
    EXPECT_FALSE(second->Record().HasFocus);
    EXPECT_FALSE(second->Record().IsOver);
}

using Keyboard = ButtonForm;

TEST_F(Keyboard, SpaceDrawsDownWhileHeldAndClicksOnRelease)
{
    vbButton* button = addButton(QStringLiteral("b"), QRect(20, 20, 105, 25));
    show();
    button->setFocus();
    QImage up, down;
    // Draws both faces with the mouse, so the space bar is held to exactly the same pictures as a
    // left press.
    faces(button, up, down);
    EventLog log;
    log.attach(button);

    QTest::keyPress(button, Qt::Key_Space);
    EXPECT_EQ(button->Face(), down);
    EXPECT_EQ(log.count(QStringLiteral("Click")), 0);
    QTest::keyRelease(button, Qt::Key_Space);
    EXPECT_EQ(button->Face(), up);
    EXPECT_EQ(log.events, (std::vector<QString>{QStringLiteral("KeyDown 32"), QStringLiteral("KeyUp 32"),
                                                QStringLiteral("Click")}));

    // Released after another key went down: no click.
    log.events.clear();
    QTest::keyPress(button, Qt::Key_Space);
    QTest::keyPress(button, Qt::Key_A);
    QTest::keyRelease(button, Qt::Key_Space);
    EXPECT_EQ(log.count(QStringLiteral("Click")), 0);
}

TEST_F(Keyboard, ArrowKeysMoveTheFocusThroughTheTabOrderAndNeverPress)
{
    // No tab order is set by hand, so it is the order in which the buttons are made: a, b, c.
    // Right and Down go forward through it, Left and Up go back.
    vbButton* a = addButton(QStringLiteral("a"), QRect(20, 20, 105, 25));
    vbButton* b = addButton(QStringLiteral("b"), QRect(20, 60, 105, 25));
    vbButton* c = addButton(QStringLiteral("c"), QRect(20, 100, 105, 25));
    show();
    EventLog log;
    for (vbButton* button : {a, b, c})
        log.attach(button);

    const struct
    {
        Qt::Key key;
        vbButton* from;
        vbButton* to;
    } moves[] = {
        {Qt::Key_Right, a, b},
        {Qt::Key_Down, b, c},
        {Qt::Key_Left, c, b},
        {Qt::Key_Up, b, a},
    };
    for (const auto& move : moves) {
        // Each case sets its own starting point, so a move that failed does not spoil the cases
        // after it.
        move.from->setFocus();
        QTest::keyClick(move.from, move.key);
        EXPECT_TRUE(move.to->hasFocus()) << move.from->objectName().toStdString() << " key " << move.key;
        EXPECT_EQ(move.from->Record().LastState, 0);
    }
    EXPECT_EQ(log.count(QStringLiteral("Click")), 0);
}

TEST_F(Keyboard, AReceiverZeroingKeyCodeSuppressesThePressAndTheFocusMove)
{
    vbButton* a = addButton(QStringLiteral("a"), QRect(20, 20, 105, 25));
    // Gives the arrow key somewhere to go. With a single button the focus would stay put anyway
    // and the last check would prove nothing.
    addButton(QStringLiteral("b"), QRect(20, 60, 105, 25));
    show();
    a->setFocus();
    EventLog log;
    log.attach(a);
    // The button acts on the code as the receivers leave it, so zero means no key: Space does not
    // press and Right does not move the focus.
    QObject::connect(a, &vbButton::KeyDown, a, [](short& code, short&) { code = 0; });

    QTest::keyPress(a, Qt::Key_Space);
    EXPECT_EQ(a->Record().LastState, 0) << "no press";
    QTest::keyRelease(a, Qt::Key_Space);
    EXPECT_EQ(log.count(QStringLiteral("Click")), 0);

    QTest::keyClick(a, Qt::Key_Right);
    EXPECT_TRUE(a->hasFocus()) << "no focus move";
}

TEST_F(Keyboard, AccessKeyClicksAnEnabledControlOnly)
{
    vbButton* button = addButton(QStringLiteral("b"), QRect(20, 20, 105, 25));
    button->SetCaption(QStringLiteral("&Start"));
    show();
    EventLog log;
    log.attach(button);

    // Sent to the form and not to the button: the letter after the ampersand works with Alt from
    // anywhere in the window. The click counts as one with the left button, so LastButton becomes
    // 1.
    QTest::keyClick(form.get(), Qt::Key_S, Qt::AltModifier);
    EXPECT_EQ(log.count(QStringLiteral("Click")), 1);
    EXPECT_EQ(button->Record().LastButton, 1);

    button->SetEnabled(false);
    QTest::keyClick(form.get(), Qt::Key_S, Qt::AltModifier);
    // Still 1, the click from before: the disabled button ignored its key. The same count at the
    // end shows that a caption without an ampersand has given the key up.
    EXPECT_EQ(log.count(QStringLiteral("Click")), 1);

    button->SetEnabled(true);
    button->SetCaption(QStringLiteral("Start")); // no key any more
    QTest::keyClick(form.get(), Qt::Key_S, Qt::AltModifier);
    EXPECT_EQ(log.count(QStringLiteral("Click")), 1);
}

using Shape = ButtonForm;

TEST_F(Shape, MaskFollowsTheType)
{
    vbButton* oval = addButton(QStringLiteral("oval"), QRect(20, 20, 80, 24), 13);
    vbButton* gradient = addButton(QStringLiteral("gradient"), QRect(20, 60, 105, 25), 14);
    vbButton* classic = addButton(QStringLiteral("classic"), QRect(20, 100, 105, 25), 2);
    show();

    // The mask is in the button's own coordinates. For an 80 x 24 oval the far corner is (79, 23);
    // the corners are cut, while the middle of the top edge, (40, 0), belongs to it.
    const QRegion ovalMask = oval->mask();
    EXPECT_FALSE(ovalMask.contains(QPoint(0, 0)));
    EXPECT_FALSE(ovalMask.contains(QPoint(79, 23)));
    EXPECT_TRUE(ovalMask.contains(QPoint(40, 12)));
    EXPECT_TRUE(ovalMask.contains(QPoint(40, 0)));

    const QRegion gradientMask = gradient->mask();
    // Type 14 loses exactly one pixel at each corner. On a 105 x 25 button the last column is 104
    // and the last row 24, so the four corners must be out and a direct neighbour of each must be
    // in.
    for (const QPoint corner : {QPoint(0, 0), QPoint(104, 0), QPoint(0, 24), QPoint(104, 24)})
        EXPECT_FALSE(gradientMask.contains(corner)) << corner.x() << "," << corner.y();
    for (const QPoint inside : {QPoint(1, 0), QPoint(0, 1), QPoint(103, 24), QPoint(104, 23)})
        EXPECT_TRUE(gradientMask.contains(inside)) << inside.x() << "," << inside.y();

    EXPECT_EQ(classic->mask(), QRegion(0, 0, 105, 25));

    // The full rectangle is asked for at a new size, so a mask left over from the oval or from 80
    // x 24 would fail.
    oval->SetButtonType(2);
    oval->resize(90, 30);
    EXPECT_EQ(oval->mask(), QRegion(0, 0, 90, 30)) << "back to the rectangle";
}

// A form that notes the presses it gets itself.
class PressRecorder : public QWidget
{
public:
    // Counts only the presses that land on the form itself; one taken by a child button does not
    // get here.
    int presses = 0;

protected:
    void mousePressEvent(QMouseEvent*) override { ++presses; }
};

TEST(ShapeClick, AClickInACutCornerOfAnOvalReachesTheParent)
{
    PressRecorder parent;
    parent.setGeometry(100, 100, 200, 100);
    auto* oval = new vbButton(&parent);
    oval->InitProperties();
    oval->setGeometry(20, 20, 80, 24);
    oval->SetButtonType(13);
    parent.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&parent));
    EventLog log;
    log.attach(oval);

    // Aimed at the oval, but (1, 1) lies outside its mask, so the press goes to the parent beneath
    // and the oval raises nothing. The second click, in the middle, is the reverse: the oval
    // clicks and the parent's count stays at 1.
    QTest::mouseClick(oval, Qt::LeftButton, {}, QPoint(1, 1));
    EXPECT_EQ(parent.presses, 1);
    EXPECT_EQ(log.count(QStringLiteral("MouseDown 1")), 0);
    EXPECT_EQ(log.count(QStringLiteral("Click")), 0);

    QTest::mouseClick(oval, Qt::LeftButton, {}, QPoint(40, 12));
    EXPECT_EQ(parent.presses, 1);
    EXPECT_EQ(log.count(QStringLiteral("Click")), 1);
}

TEST(Transparent, TypeElevenShowsTheParentUnderIt)
{
    QWidget parent;
    parent.setGeometry(100, 100, 200, 100);
    parent.setAutoFillBackground(true);
    QPalette colours = parent.palette();
    // Gives the parent one plain, known colour, so that a captured pixel can be told from the
    // button's own face.
    colours.setColor(QPalette::Window, QColor(0, 128, 0));
    parent.setPalette(colours);
    auto* button = new vbButton(&parent);
    button->InitProperties();
    button->setGeometry(20, 20, 80, 24);
    button->SetButtonType(11);
    parent.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&parent));

    EXPECT_EQ(button->height(), 24) << "the height comes back after the capture";
    // Two pixels in from the top left corner and two in from the bottom right one, (79 - 2, 23 -
    // 2), so the capture must reach across the whole button.
    EXPECT_EQ(button->Face().pixel(2, 2), qRgb(0, 128, 0));
    EXPECT_EQ(button->Face().pixel(77, 21), qRgb(0, 128, 0));
}

// ---- Saved settings -------------------------------------------------------------------------

TEST(Persistence, SavedSettingsComeBackAsTheyWere)
{
    QWidget form;
    vbButton source(&form);
    source.InitProperties();
    // The values are kept away from the defaults wherever a default is known: type 9 and not 2,
    // scheme 2 and not 1, False for enabled, the focus rectangle and the mask colour's use. A key
    // lost on the way would come back as its default and show up.
    source.SetButtonType(9);
    source.SetCaption(QStringLiteral("&Go on"));
    source.SetEnabled(false);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPointSizeF(10.5);
    font.setItalic(true);
    source.SetFont(font);
    source.SetColorScheme(2);
    source.SetShowFocusRect(false);
    source.SetBackColor(0x102030);
    source.SetBackOver(0x405060);
    source.SetForeColor(0x708090);
    source.SetForeOver(0x0A0B0C);
    source.SetMaskColor(0xFF00FF);
    source.SetMousePointer(3);
    QImage picture(8, 6, QImage::Format_RGB32);
    picture.fill(Qt::yellow);
    source.SetPictureNormal(picture);
    source.SetUseMaskColor(false);
    source.SetSoftBevel(true);
    source.SetPicturePosition(3);
    source.SetUseGreyscale(true);
    source.SetSpecialEffect(1);
    source.SetCheckBoxBehaviour(true);
    source.SetValue(true);

    PropertyBag saved;
    source.WriteProperties(saved);
    // The names are compared as a list, so their order counts too. The hover picture and the mouse
    // icon were never set and get no key, while "hand" is written although it was left alone.
    EXPECT_EQ(saved.Names(), (QStringList{"btype", "tx",     "enab",  "font", "coltype", "focusr", "bcol",
                                          "bcolo", "fcol",   "fcolo", "mcol", "mptr",    "picn",   "umcol",
                                          "soft",  "picpos", "ngrey", "fx",   "hand",    "check",  "value"}))
        << "every key in order; no empty picture";

    vbButton loaded(&form);
    loaded.ReadProperties(saved);
    PropertyBag again;
    loaded.WriteProperties(again);
    // Stops here if the names differ, since the loop looks up each saved name in both bags.
    ASSERT_EQ(again.Names(), saved.Names());
    for (const QString& name : saved.Names()) {
        // The pointer is the one setting that does not survive: 3 was saved, but loading "hand" as
        // False puts 1 in its place, so the second bag holds another number.
        if (name != QLatin1String("mptr"))
            EXPECT_EQ(again.ReadProperty(name), saved.ReadProperty(name)) << name.toStdString();
    }

    EXPECT_EQ(loaded.ButtonType(), 9);
    EXPECT_EQ(loaded.Caption(), QStringLiteral("&Go on"));
    EXPECT_FALSE(loaded.Enabled());
    EXPECT_FALSE(loaded.isEnabled());
    EXPECT_EQ(loaded.Font(), font);
    EXPECT_EQ(loaded.BackOver(), 0x405060u);
    EXPECT_EQ(loaded.PictureNormal(), picture);
    // The access key is worked out again from the loaded caption and kept in lower case: "&Go on"
    // gives g.
    EXPECT_EQ(loaded.Record().AccessKey, U'g');
    EXPECT_EQ(loaded.MousePointer(), 1) << "HAND False sets the arrow again";
    EXPECT_TRUE(loaded.value());
}

TEST(Persistence, NamesAreComparedWithoutCaseAndMissingKeysTakeTheirDefaults)
{
    QWidget form;
    vbButton button(&form);
    // Only three settings are given, in mixed case, though the control saves them as "bcol",
    // "fcol" and "tx". All others must fall back to their defaults, and the two hover colours fall
    // back to the colours loaded here and not to fixed ones.
    button.ReadProperties(PropertyBag{{QStringLiteral("BCol"), 0x123456},
                                      {QStringLiteral("FCOL"), 0x654321},
                                      {QStringLiteral("Tx"), QStringLiteral("Hello")}});
    EXPECT_EQ(button.BackColor(), 0x123456u);
    EXPECT_EQ(button.BackOver(), 0x123456u) << "no BCOLO: the loaded BackColor";
    EXPECT_EQ(button.ForeOver(), 0x654321u);
    EXPECT_EQ(button.Caption(), QStringLiteral("Hello"));
    EXPECT_EQ(button.ButtonType(), 2);
    EXPECT_EQ(button.ColorScheme(), 1);
    EXPECT_TRUE(button.Enabled());
    EXPECT_TRUE(button.ShowFocusRect());
    EXPECT_EQ(button.MaskColor(), 0xC0C0C0u);
    EXPECT_TRUE(button.UseMaskColor());
    EXPECT_FALSE(button.value());
}

TEST(Persistence, SystemColourReferencesSurviveTheBag)
{
    QWidget form;
    vbButton source(&form);
    source.InitProperties();
    // The high bit marks a reference to a system colour instead of a colour value. It also makes
    // the number too large for a signed 32-bit int, so the bag has to bring it back unsigned and
    // still as a reference, not as the colour it stands for at the moment.
    source.SetBackColor(0x8000000Fu);
    PropertyBag saved;
    source.WriteProperties(saved);
    vbButton loaded(&form);
    loaded.ReadProperties(saved);
    EXPECT_EQ(loaded.BackColor(), 0x8000000Fu);
}

TEST(Persistence, BackColorAndForeColorCarryTheirHoverColoursOnlyAtDesignTime)
{
    QWidget form;
    vbButton button(&form);
    button.InitProperties();
    button.SetBackOver(0x0000FF);
    button.SetForeOver(0x00FF00);

    button.SetBackColor(0x111111);
    button.SetForeColor(0x222222);
    EXPECT_EQ(button.BackOver(), 0x0000FFu) << "run time";
    EXPECT_EQ(button.ForeOver(), 0x00FF00u);

    // The form's UserMode property tells the control where it is: False means design time, and a
    // form without the property counts as run time. The button looks at it when a setter runs, so
    // it can change between two calls.
    form.setProperty("UserMode", false);
    button.SetBackColor(0x333333);
    button.SetForeColor(0x444444);
    EXPECT_EQ(button.BackOver(), 0x333333u) << "design time";
    EXPECT_EQ(button.ForeOver(), 0x444444u);
}

TEST(Properties, SettersReportTheirSavedNames)
{
    QWidget form;
    vbButton button(&form);
    button.InitProperties();
    QStringList reported;
    QObject::connect(&button, &vbButton::PropertyChanged, &button,
                     [&](const QString& name) { reported.append(name); });
    // The values hardly matter here; some, such as SetEnabled(true), set what is already set. A
    // setter reports its name all the same, and in upper case, while the bag uses lower case.
    button.SetBackColor(1);
    button.SetBackOver(1);
    button.SetForeColor(1);
    button.SetForeOver(1);
    button.SetMaskColor(1);
    button.SetButtonType(3);
    button.SetCaption(QStringLiteral("x"));
    button.SetEnabled(true);
    button.SetFont(QFont());
    // The two font setters together report FONT once, which is why 24 calls give 23 names in the
    // list below.
    button.SetFontBold(true);
    button.SetColorScheme(3);
    button.SetShowFocusRect(true);
    button.SetMousePointer(2);
    button.SetMouseIcon(QImage());
    button.SetHandPointer(true);
    button.SetSoftBevel(true);
    button.SetPictureNormal(QImage());
    button.SetPictureOver(QImage());
    button.SetPicturePosition(1);
    button.SetUseMaskColor(true);
    button.SetUseGreyscale(true);
    button.SetSpecialEffect(1);
    button.SetCheckBoxBehaviour(true);
    button.SetValue(true);
    EXPECT_EQ(reported, (QStringList{"BCOL", "BCOLO",   "FCOL",   "FCOLO", "MCOL",  "BTYPE", "TX",   "ENAB",
                                     "FONT", "COLTYPE", "FOCUSR", "MPTR",  "MICON", "HAND",  "SOFT", "PICN",
                                     "PICO", "PICPOS",  "UMCOL",  "NGREY", "FX",    "CHECK", "VALUE"}));
    // The hand pointer overrides the 2 set just before it: the pointer becomes 99 and the cursor a
    // pointing hand.
    EXPECT_EQ(button.MousePointer(), 99);
    EXPECT_EQ(button.cursor().shape(), Qt::PointingHandCursor);
    EXPECT_EQ(vbButton::Version(), QStringLiteral("2.0.6"));
}

TEST(Properties, ANewInstanceTakesItsNameAndTheFormsFont)
{
    QWidget form;
    QFont formFont(QStringLiteral("DejaVu Sans"));
    formFont.setPointSizeF(9);
    form.setFont(formFont);
    vbButton button(&form);
    // Must come before InitProperties, which copies the name into the caption. The form's font is
    // set early for the same reason: it is read at that moment.
    button.setObjectName(QStringLiteral("vbButton7"));
    button.InitProperties();
    EXPECT_EQ(button.Caption(), QStringLiteral("vbButton7"));
    EXPECT_EQ(button.Font(), formFont);
    EXPECT_EQ(button.ButtonType(), 2);
    EXPECT_EQ(button.BackColor(), button.Record().FaceColor);
    EXPECT_EQ(button.ForeOver(), button.Record().TextColor);
}

TEST(Properties, DisableRefreshHoldsPaintingUntilRefresh)
{
    QWidget form;
    form.resize(200, 100);
    auto* button = new vbButton(&form);
    button->InitProperties();
    button->setGeometry(10, 10, 105, 25);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    const QImage before = button->Face();
    button->DisableRefresh();
    // Both changes are taken in while painting is held, and the face must not move by a pixel.
    // Refresh then shows them.
    button->SetCaption(QStringLiteral("Changed"));
    button->SetButtonType(9);
    EXPECT_EQ(button->Face(), before);
    button->Refresh();
    EXPECT_NE(button->Face(), before);
}

TEST(Properties, TheFormsColoursReachEverySchemeButTheButtonsOwn)
{
    QWidget form;
    form.resize(300, 100);
    auto* system = new vbButton(&form);
    system->InitProperties();
    system->setGeometry(10, 10, 105, 25);
    auto* own = new vbButton(&form);
    own->InitProperties();
    own->setGeometry(10, 50, 105, 25);
    // The other button stays with scheme 1, the default. Only its face may follow the form's new
    // button colour.
    own->SetColorScheme(2);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    const QImage systemBefore = system->Face();
    const QImage ownBefore = own->Face();

    QPalette colours = form.palette();
    colours.setColor(QPalette::Button, QColor(200, 40, 40));
    form.setPalette(colours);
    EXPECT_EQ(system->Record().FaceColor, vbButtonCore::Rgb(200, 40, 40));
    EXPECT_NE(system->Face(), systemBefore);
    EXPECT_EQ(own->Face(), ownBefore) << "scheme 2 keeps its own colours";
}

TEST(Properties, TypeFiveAtDesignTimeMakesTheFontBold)
{
    QWidget form;
    vbButton button(&form);
    button.InitProperties();
    button.SetFontBold(false);
    button.SetButtonType(5);
    EXPECT_FALSE(button.FontBold()) << "run time";
    // Goes back to another type first, so that the next call is a real change to type 5. The form
    // is switched to design time only after that.
    button.SetButtonType(2);
    form.setProperty("UserMode", false);
    button.SetButtonType(5);
    EXPECT_TRUE(button.FontBold());
}

TEST(Properties, SettingTheWindowsEnabledStateSetsTheProperty)
{
    QWidget form;
    vbButton button(&form);
    button.InitProperties();
    // QWidget::setEnabled is not virtual, so a call through this reference runs Qt's own code and
    // none of the button's. The property has to follow from the change notice that Qt sends the
    // widget.
    QWidget& window = button;
    window.setEnabled(false);
    EXPECT_FALSE(button.Enabled());
    window.setEnabled(true);
    EXPECT_TRUE(button.Enabled());
}

// ---- A disabled container, side buttons, key codes, the default look, the font --------------------

// A button of a frame on the form: disabling the frame stops its input and nothing else.
TEST_F(ButtonForm, ADisabledContainerLeavesTheButtonsOwnEnabledItsReportAndItsFace)
{
    auto* frame = new QWidget(form.get());
    frame->setGeometry(10, 10, 200, 100);
    auto* button = new vbButton(frame);
    button->setObjectName(QStringLiteral("b"));
    button->InitProperties();
    button->setGeometry(10, 10, 105, 25);
    show();
    const QImage up = button->Face();
    QStringList reported;
    QObject::connect(button, &vbButton::PropertyChanged, button,
                     [&](const QString& name) { reported.append(name); });
    EventLog log;
    log.attach(button);

    // Qt disables the children of a disabled widget and tells them so with the same notice as for
    // a change of their own. The button must tell the two apart: its property stays True, nothing
    // is reported, the face stays and the saved setting is True.
    frame->setEnabled(false);
    EXPECT_TRUE(button->Enabled());
    EXPECT_TRUE(reported.isEmpty()) << reported.join(QLatin1Char(' ')).toStdString();
    EXPECT_EQ(button->Face(), up);
    PropertyBag saved;
    button->WriteProperties(saved);
    EXPECT_TRUE(saved.ReadProperty(QStringLiteral("enab")).toBool());
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(50, 12));
    EXPECT_EQ(log.count(QStringLiteral("Click")), 0) << "the input is stopped";

    // The form disabling the button itself inside the disabled frame is the button's own change.
    button->setEnabled(false);
    EXPECT_FALSE(button->Enabled());
    EXPECT_EQ(reported, QStringList{QStringLiteral("ENAB")});
    frame->setEnabled(true);
    EXPECT_FALSE(button->Enabled()) << "enabling the frame again does not enable it";
    EXPECT_NE(button->Face(), up);
}

// The form's setEnabled repaints the face as the property's setter does.
TEST_F(ButtonForm, SettingTheWindowsEnabledStateRepaintsTheFace)
{
    vbButton* button = addButton(QStringLiteral("b"), QRect(20, 20, 105, 25), 2);
    // Bears the same name on purpose: the caption comes from the name, so the two faces can be
    // compared pixel by pixel. The property's setter is used on this one to get the disabled
    // picture that the window calls must match.
    vbButton* reference = addButton(QStringLiteral("b"), QRect(20, 60, 105, 25), 2);
    show();
    const QImage up = button->Face();
    reference->SetEnabled(false);
    const QImage disabled = reference->Face();
    ASSERT_NE(disabled, up);

    // Through the window (as a form holding any widget does) and through the control.
    QWidget* window = button;
    window->setEnabled(false);
    EXPECT_FALSE(button->Enabled());
    EXPECT_EQ(button->Face(), disabled);
    // Face gives the picture the button holds; grab makes the widget paint itself. Comparing a
    // pixel of both shows that the disabled picture also reaches the window. Both are brought to
    // one format first, so the pixel values can be compared.
    EXPECT_EQ(button->grab().toImage().convertToFormat(QImage::Format_RGB32).pixel(10, 12),
              disabled.convertToFormat(QImage::Format_RGB32).pixel(10, 12));
    window->setEnabled(true);
    EXPECT_EQ(button->Face(), up);
    button->setDisabled(true);
    EXPECT_EQ(button->Face(), disabled);
    button->setEnabled(true);
    EXPECT_EQ(button->Face(), up);
}

TEST_F(Mouse, SideButtonsNeitherPressNorReachTheEvents)
{
    vbButton* button = addButton(QStringLiteral("b"), QRect(20, 20, 105, 25));
    show();
    EventLog log;
    log.attach(button);
    // Back and Forward have no number among the 1, 2 and 4 that the events use. They must not come
    // through as button 0 either, which is why the entries looked for below end in 0.
    for (const Qt::MouseButton side : {Qt::BackButton, Qt::ForwardButton}) {
        SCOPED_TRACE(side);
        QTest::mousePress(button, side, {}, QPoint(50, 12));
        EXPECT_EQ(button->Record().LastState, 0) << "not drawn down";
        QTest::mouseRelease(button, side, {}, QPoint(50, 12));
        QTest::mouseDClick(button, side, {}, QPoint(50, 12));
    }
    EXPECT_EQ(log.count(QStringLiteral("MouseDown 0")), 0);
    EXPECT_EQ(log.count(QStringLiteral("MouseUp 0")), 0);
    EXPECT_EQ(log.count(QStringLiteral("Click")), 0);
    EXPECT_EQ(button->Record().LastButton, 0);
}

// What the container sees of the mouse and the keys, arguments and all.
struct ArgumentLog
{
    // An entry is the event's name and all its arguments with blanks between them: button, shift,
    // x and y for the mouse, code and shift for a key, and only the character for KeyPress.
    std::vector<QString> events;

    void attach(vbButton* button)
    {
        // Makes one slot for each event name, so that the three mouse events are written in the
        // same form. The name is held as a pointer, so it must be a string literal or something
        // else that lives on.
        const auto mouse = [this](const char* name) {
            return [this, name](short& b, short& shift, float& x, float& y) {
                events.push_back(QStringLiteral("%1 %2 %3 %4 %5")
                                     .arg(QLatin1String(name))
                                     .arg(b)
                                     .arg(shift)
                                     .arg(x)
                                     .arg(y));
            };
        };
        QObject::connect(button, &vbButton::MouseDown, button, mouse("MouseDown"));
        QObject::connect(button, &vbButton::MouseMove, button, mouse("MouseMove"));
        QObject::connect(button, &vbButton::MouseUp, button, mouse("MouseUp"));
        QObject::connect(button, &vbButton::KeyDown, button, [this](short& code, short& shift) {
            events.push_back(QStringLiteral("KeyDown %1 %2").arg(code).arg(shift));
        });
        QObject::connect(button, &vbButton::KeyUp, button, [this](short& code, short& shift) {
            events.push_back(QStringLiteral("KeyUp %1 %2").arg(code).arg(shift));
        });
        QObject::connect(button, &vbButton::KeyPress, button, [this](short& ascii) {
            events.push_back(QStringLiteral("KeyPress %1").arg(ascii));
        });
    }
};

// Hands the event straight to the widget, past the window system, so neither the mask nor the
// pointer's real place plays a part. This lets a test choose the held buttons and the shift keys
// freely. held is the state after the event: it includes the button on a press and leaves it out
// on a release.
void sendMouse(QWidget* to, QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons held,
               Qt::KeyboardModifiers modifiers)
{
    QMouseEvent event(type, QPointF(at), QPointF(to->mapToGlobal(at)), button, held, modifiers);
    QApplication::sendEvent(to, &event);
}

// Goes straight to the widget, so it needs neither the focus nor a visible window. text is the
// character the key types, and empty for keys such as the arrows; autoRepeat marks the events that
// a held key produces.
void sendKey(QWidget* to, QEvent::Type type, int key, Qt::KeyboardModifiers modifiers,
             const QString& text = {}, bool autoRepeat = false)
{
    QKeyEvent event(type, key, modifiers, text, autoRepeat);
    QApplication::sendEvent(to, &event);
}

TEST_F(ButtonForm, MouseEventsCarryTheButtonTheShiftKeysAndThePlaceInTwips)
{
    vbButton* button = addButton(QStringLiteral("b"), QRect(20, 20, 105, 25));
    show();
    ArgumentLog log;
    log.attach(button);
    // A twip is 1/1440 inch. At 96 dots per inch 10 pixels are 150 twips and 6 pixels are 90. The
    // resolution is taken from the button for each direction, so the expected text fits other
    // screens as well.
    const auto twips = [](int pixels, int dpi) {
        return QString::number(pixels * 1440.0 / dpi);
    };
    const QString x = twips(10, button->logicalDpiX());
    const QString y = twips(6, button->logicalDpiY());
    const QString x2 = twips(30, button->logicalDpiX());
    const QString y2 = twips(9, button->logicalDpiY());

    // The shift argument adds 1 for Shift, 2 for Ctrl and 4 for Alt: Shift with Ctrl gives 3 here,
    // and Shift with Alt gives 5 at the release.
    sendMouse(button, QEvent::MouseButtonPress, QPoint(10, 6), Qt::LeftButton, Qt::LeftButton,
              Qt::ShiftModifier | Qt::ControlModifier);
    sendMouse(button, QEvent::MouseMove, QPoint(30, 9), Qt::NoButton, Qt::LeftButton, Qt::AltModifier);
    sendMouse(button, QEvent::MouseButtonRelease, QPoint(30, 9), Qt::LeftButton, Qt::NoButton,
              Qt::ShiftModifier | Qt::AltModifier);
    sendMouse(button, QEvent::MouseButtonPress, QPoint(10, 6), Qt::MiddleButton, Qt::MiddleButton, {});
    // A move has no button of its own, so its number is the sum of those held: 2 for right and 4
    // for middle make 6. A press or a release names a single button.
    sendMouse(button, QEvent::MouseMove, QPoint(10, 6), Qt::NoButton, Qt::MiddleButton | Qt::RightButton,
              Qt::ControlModifier);
    EXPECT_EQ(log.events, (std::vector<QString>{
                              QStringLiteral("MouseDown 1 3 %1 %2").arg(x, y),
                              QStringLiteral("MouseMove 1 4 %1 %2").arg(x2, y2),
                              QStringLiteral("MouseUp 1 5 %1 %2").arg(x2, y2),
                              QStringLiteral("MouseDown 4 0 %1 %2").arg(x, y),
                              QStringLiteral("MouseMove 6 2 %1 %2").arg(x, y),
                          }));
}

TEST_F(ButtonForm, KeyEventsCarryTheirCodeShiftKeysAndCharacter)
{
    vbButton* button = addButton(QStringLiteral("b"), QRect(20, 20, 105, 25));
    show();
    button->setFocus();
    ArgumentLog log;
    log.attach(button);
    const struct
    {
        int key;
        Qt::KeyboardModifiers modifiers;
        const char* text;
    } keys[] = {
        {Qt::Key_A, {}, "a"},
        {Qt::Key_A, Qt::ShiftModifier, "A"},
        {Qt::Key_Escape, Qt::ControlModifier | Qt::AltModifier, "\x1b"},
        {Qt::Key_Left, Qt::ShiftModifier | Qt::ControlModifier, ""},
    };
    for (const auto& k : keys) {
        sendKey(button, QEvent::KeyPress, k.key, k.modifiers, QString::fromLatin1(k.text));
        sendKey(button, QEvent::KeyRelease, k.key, k.modifiers, QString::fromLatin1(k.text));
    }
    EXPECT_EQ(log.events, (std::vector<QString>{
                              QStringLiteral("KeyDown 65 0"),
                              QStringLiteral("KeyPress 97"),
                              QStringLiteral("KeyUp 65 0"),
                              QStringLiteral("KeyDown 65 1"),
                              QStringLiteral("KeyPress 65"),
                              QStringLiteral("KeyUp 65 1"),
                              QStringLiteral("KeyDown 27 6"),
                              QStringLiteral("KeyPress 27"),
                              QStringLiteral("KeyUp 27 6"),
                              QStringLiteral("KeyDown 37 3"),
                              QStringLiteral("KeyUp 37 3"),
                          }));
}

TEST(Keys, KeyCodesAreTheClassicVirtualKeyNumbers)
{
    QWidget form;
    vbButton button(&form);
    button.InitProperties();
    short seen = -1;
    QObject::connect(&button, &vbButton::KeyDown, &button, [&](short& code, short&) { seen = code; });
    // Marks a key as one of the keypad, which gives it another code: 9 is 57 on the main keys and
    // 105 here, and the period is 190 or 110.
    const Qt::KeyboardModifiers keypad = Qt::KeypadModifier;
    const struct
    {
        int key;
        Qt::KeyboardModifiers modifiers;
        short code;
    } cases[] = {
        {Qt::Key_A, {}, 65},
        {Qt::Key_Z, {}, 90},
        {Qt::Key_0, {}, 48},
        {Qt::Key_9, {}, 57},
        {Qt::Key_F1, {}, 112},
        {Qt::Key_F12, {}, 123},
        {Qt::Key_Return, {}, 13},
        {Qt::Key_Enter, keypad, 13},
        {Qt::Key_Space, {}, 32},
        {Qt::Key_Escape, {}, 27},
        {Qt::Key_Left, {}, 37},
        {Qt::Key_Delete, {}, 46},
        {Qt::Key_Semicolon, {}, 186},
        {Qt::Key_Equal, {}, 187},
        {Qt::Key_Comma, {}, 188},
        {Qt::Key_Minus, {}, 189},
        {Qt::Key_Period, {}, 190},
        {Qt::Key_Slash, {}, 191},
        {Qt::Key_QuoteLeft, {}, 192},
        {Qt::Key_BracketLeft, {}, 219},
        {Qt::Key_Backslash, {}, 220},
        {Qt::Key_BracketRight, {}, 221},
        {Qt::Key_Apostrophe, {}, 222},
        // Shifted, the key's own code.
        {Qt::Key_Less, Qt::ShiftModifier, 188},
        {Qt::Key_Underscore, Qt::ShiftModifier, 189},
        {Qt::Key_Question, Qt::ShiftModifier, 191},
        {Qt::Key_Exclam, Qt::ShiftModifier, 49},
        {Qt::Key_ParenRight, Qt::ShiftModifier, 48},
        {Qt::Key_NumLock, {}, 144},
        {Qt::Key_ScrollLock, {}, 145},
        {Qt::Key_Menu, {}, 93},
        {Qt::Key_Super_L, {}, 91},
        {Qt::Key_Print, {}, 44},
        {Qt::Key_CapsLock, {}, 20},
        // The keypad: digits with Num Lock, its 5 without, the operators, the caret keys without.
        {Qt::Key_0, keypad, 96},
        {Qt::Key_5, keypad, 101},
        {Qt::Key_9, keypad, 105},
        {Qt::Key_Clear, keypad, 101},
        {Qt::Key_Asterisk, keypad, 106},
        {Qt::Key_Plus, keypad, 107},
        {Qt::Key_Minus, keypad, 109},
        {Qt::Key_Period, keypad, 110},
        {Qt::Key_Slash, keypad, 111},
        {Qt::Key_Home, keypad, 36},
        {Qt::Key_Insert, keypad, 45},
        {Qt::Key_unknown, {}, 0},
    };
    for (const auto& c : cases) {
        // Reset for each case, so that a press raising no KeyDown leaves -1 and fails instead of
        // passing on the code from before. This matters for the unknown key, which must raise the
        // event with code 0.
        seen = -1;
        sendKey(&button, QEvent::KeyPress, c.key, c.modifiers);
        EXPECT_EQ(seen, c.code) << "Qt key 0x" << std::hex << c.key;
    }
}

// On X11 a held key repeats as release and press pairs: one press and one click in all.
TEST_F(Keyboard, AHeldSpaceBarClicksOnceWhenReleased)
{
    vbButton* button = addButton(QStringLiteral("b"), QRect(20, 20, 105, 25));
    show();
    button->setFocus();
    QImage up, down;
    faces(button, up, down);
    EventLog log;
    log.attach(button);

    sendKey(button, QEvent::KeyPress, Qt::Key_Space, {}, QStringLiteral(" "));
    // Each round is a release and a press, both marked as repeats. The button must ignore such a
    // release: it stays down, and neither Click nor KeyUp comes until the unmarked release after
    // the loop.
    for (int repeat = 0; repeat < 3; ++repeat) {
        sendKey(button, QEvent::KeyRelease, Qt::Key_Space, {}, QStringLiteral(" "), true);
        sendKey(button, QEvent::KeyPress, Qt::Key_Space, {}, QStringLiteral(" "), true);
        EXPECT_EQ(button->Face(), down) << "still held";
    }
    EXPECT_EQ(log.count(QStringLiteral("Click")), 0);
    sendKey(button, QEvent::KeyRelease, Qt::Key_Space, {}, QStringLiteral(" "));
    EXPECT_EQ(log.count(QStringLiteral("Click")), 1);
    EXPECT_EQ(log.count(QStringLiteral("KeyUp 32")), 1);
    EXPECT_EQ(button->Face(), up);
}

// A dialog's default button: types 2, 3 and 14 wear their default look, other types none.
TEST(Properties, TheContainersDefaultButtonWearsTheDefaultLook)
{
    QWidget form;
    form.resize(200, 100);
    auto* button = new vbButton(&form);
    button->InitProperties();
    button->SetCaption(QStringLiteral("OK"));
    button->setGeometry(10, 10, 105, 25);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    button->clearFocus(); // focused, it would wear its hover look
    for (const int type : {2, 3, 14, 1, 9}) {
        SCOPED_TRACE(type);
        button->SetButtonType(type);
        // Taken anew for each type, as every type has a face of its own. Switching the default
        // look off again must bring back exactly this picture.
        const QImage plain = button->Face();
        button->SetDisplayAsDefault(true);
        EXPECT_TRUE(button->DisplayAsDefault());
        if (type == 2 || type == 3 || type == 14)
            EXPECT_NE(button->Face(), plain);
        else
            EXPECT_EQ(button->Face(), plain);
        button->SetDisplayAsDefault(false);
        EXPECT_EQ(button->Face(), plain);
    }
}

TEST(Properties, TheFormsFontDoesNotReachTheButtonsOwn)
{
    QWidget form;
    form.resize(200, 100);
    QFont formFont(QStringLiteral("DejaVu Sans"));
    formFont.setPointSizeF(9);
    form.setFont(formFont);
    auto* loaded = new vbButton(&form);
    PropertyBag bag;
    QFont own(QStringLiteral("DejaVu Serif"));
    own.setPointSizeF(8.25);
    own.setBold(true);
    // This button gets its font from the bag, the other one from the form when InitProperties
    // runs. Both must keep what they got then.
    bag.WriteProperty(QStringLiteral("font"), QVariant::fromValue(own));
    bag.WriteProperty(QStringLiteral("tx"), QStringLiteral("Start"));
    loaded->ReadProperties(bag);
    loaded->setGeometry(10, 10, 105, 25);
    auto* placed = new vbButton(&form);
    placed->InitProperties();
    placed->setGeometry(10, 50, 105, 25);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    const QImage loadedFace = loaded->Face();
    const QImage placedFace = placed->Face();

    // Differs from both fonts in family, size, italics and underline. Qt passes a parent's font on
    // to its children, filling in whatever they have not set themselves, so a single attribute
    // slipping through would show here.
    QFont italic(QStringLiteral("DejaVu Sans Mono"));
    italic.setPointSizeF(14);
    italic.setItalic(true);
    italic.setUnderline(true);
    form.setFont(italic);
    for (vbButton* button : {loaded, placed}) {
        SCOPED_TRACE(button == loaded ? "loaded" : "placed");
        EXPECT_FALSE(button->FontItalic());
        EXPECT_FALSE(button->FontUnderline());
        EXPECT_NE(button->FontName(), QStringLiteral("DejaVu Sans Mono"));
        EXPECT_NE(button->FontSize(), 14);
    }
    EXPECT_EQ(loaded->Font(), own);
    EXPECT_EQ(loaded->Face(), loadedFace);
    EXPECT_EQ(placed->Face(), placedFace);
}

// A shown control made transparent, or refreshed, takes the pixels under it as they are then.
TEST(Transparent, TypeElevenOnAShownControlAndRefreshCaptureTheBackgroundAgain)
{
    QWidget parent;
    parent.setGeometry(100, 100, 200, 100);
    parent.setAutoFillBackground(true);
    // Starts from the parent's present palette and changes its window colour only. The button is
    // not told to capture anything, so each test step decides for itself when that happens.
    const auto paint = [&parent](QColor colour) {
        QPalette colours = parent.palette();
        colours.setColor(QPalette::Window, colour);
        parent.setPalette(colours);
    };
    paint(QColor(0, 128, 0));
    auto* button = new vbButton(&parent);
    button->InitProperties();
    button->setGeometry(20, 20, 80, 24);
    button->SetShowFocusRect(false); // focused, it would wear its hover look
    button->SetButtonType(11);
    parent.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&parent));
    ASSERT_EQ(button->Face().pixel(2, 2), qRgb(0, 128, 0));

    paint(QColor(0, 0, 160));
    // The type is 11 already, but setting it again still takes a new capture. Without that the old
    // green would stay.
    button->SetButtonType(11);
    EXPECT_EQ(button->Face().pixel(2, 2), qRgb(0, 0, 160));
    EXPECT_EQ(button->Face().pixel(77, 21), qRgb(0, 0, 160));

    paint(QColor(160, 0, 0));
    // The parent is red by now, yet the button shows the blue it captured: a change of the
    // parent's colour does not start a capture by itself.
    EXPECT_EQ(button->Face().pixel(2, 2), qRgb(0, 0, 160)) << "kept until asked";
    button->Refresh();
    EXPECT_EQ(button->Face().pixel(2, 2), qRgb(160, 0, 0));
    EXPECT_EQ(button->Face().pixel(77, 21), qRgb(160, 0, 0));
}

// Scheme 2 with system-colour references: the form's new colours would change the face if the
// control rebuilt its palette on the change; it does so only when asked.
TEST(Properties, SchemeTwoKeepsItsOwnColoursThoughTheyReferToSystemColours)
{
    QWidget form;
    form.resize(300, 100);
    auto* own = new vbButton(&form);
    own->InitProperties();
    own->setGeometry(10, 10, 105, 25);
    own->SetColorScheme(2);
    own->SetShowFocusRect(false);   // focused, it would wear its hover look
    own->SetBackColor(0x8000000Fu); // the button face
    own->SetForeColor(0x80000012u); // the button text
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    const QImage before = own->Face();

    // Changes both colours that the references point to, so a palette rebuilt too early would show
    // in the face and in the caption.
    QPalette colours = form.palette();
    colours.setColor(QPalette::Button, QColor(200, 40, 40));
    colours.setColor(QPalette::ButtonText, QColor(255, 255, 0));
    form.setPalette(colours);
    EXPECT_EQ(own->Face(), before) << "scheme 2 keeps its own colours";

    // Has to build the palette again as well as redraw: drawing with the old palette would give
    // the same picture as before.
    own->Refresh();
    EXPECT_NE(own->Face(), before) << "the references follow the desktop when the palette is built";
}

} // namespace
