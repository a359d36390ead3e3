// Centred dialogs under a real window manager (openbox on a virtual X display): the manager adds its
// frame after the dialog was placed, and the frame as a whole must sit in the middle of the screen.
// Run by centre-system-test.sh.
#include "desktop/CentredPosition.h"
#include "desktop/modCenter.h"

#include <QApplication>
#include <QFileDialog>
#include <QGuiApplication>
#include <QMainWindow>
#include <QMessageBox>
#include <QProcess>
#include <QRegularExpression>
#include <QScreen>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>

namespace {

// Shows a message box and a file dialog with modCenter's hook installed and checks where each
// framed window ends up. The helpers run xprop and xwininfo, pick the numbers out of their text
// and build the frame rectangle, which the test polls against the place worked out with
// CentredOffset. A tool that fails to start raises no error here: its output is empty, and the
// searches in it then find nothing.
QString run(const QString& tool, const QStringList& arguments)
{
    QProcess process;
    process.start(tool, arguments);
    process.waitForFinished(10000);
    return QString::fromLocal8Bit(process.readAllStandardOutput());
}

// Takes the first match, case-sensitively, with the name escaped so that it is matched literally.
// A missing field gives -1, which a window partly off the screen can also have as a real
// coordinate.
int field(const QString& text, const QString& name)
{
    const QRegularExpression pattern(QRegularExpression::escape(name) + QStringLiteral(":\\s*(-?\\d+)"));
    const QRegularExpressionMatch match = pattern.match(text);
    return match.hasMatch() ? match.captured(1).toInt() : -1;
}

// The window with its manager's frame, as the X server and the manager report it (not as Qt
// believes it): the client's place on the screen widened by _NET_FRAME_EXTENTS.
std::optional<QRect> frameOnScreen(WId window)
{
    const QString id = QString::number(window);
    const QString extents =
        run(QStringLiteral("xprop"), {QStringLiteral("-id"), id, QStringLiteral("_NET_FRAME_EXTENTS")});
    // The property lists left, right, top, bottom, which is not the order QRect::adjusted takes
    // them in.
    const QRegularExpressionMatch match =
        QRegularExpression(QStringLiteral("= (\\d+), (\\d+), (\\d+), (\\d+)")).match(extents);
    if (!match.hasMatch())
        return std::nullopt; // not framed yet
    const int left = match.captured(1).toInt();
    const int right = match.captured(2).toInt();
    const int top = match.captured(3).toInt();
    const int bottom = match.captured(4).toInt();
    const QString info = run(QStringLiteral("xwininfo"), {QStringLiteral("-id"), id});
    const QRect client(field(info, QStringLiteral("Absolute upper-left X")),
                       field(info, QStringLiteral("Absolute upper-left Y")),
                       field(info, QStringLiteral("Width")), field(info, QStringLiteral("Height")));
    // A 300x200 client at 100,120 with extents 1, 1, 20, 5 gives a 302x225 frame at 99,100.
    return client.adjusted(-left, -top, right, bottom);
}

// Takes the size of the whole frame, not of the client. The screen's origin is added because a
// primary screen need not start at 0,0; on a 1024 wide screen at 0, a 500 wide frame belongs at x
// 262.
QPoint centredPlace(QSize size)
{
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    return {screen.x() + veltrane::CentredOffset(screen.width(), size.width()),
            screen.y() + veltrane::CentredOffset(screen.height(), size.height())};
}

QString describe(const std::optional<QRect>& frame)
{
    if (!frame)
        return QStringLiteral("no frame");
    return QStringLiteral("frame %1,%2 %3x%4, centred would be %5,%6")
        .arg(frame->x())
        .arg(frame->y())
        .arg(frame->width())
        .arg(frame->height())
        .arg(centredPlace(frame->size()).x())
        .arg(centredPlace(frame->size()).y());
}

TEST(CentreSystem, DialogFramesSitInTheMiddleOfTheScreen)
{
    QMainWindow owner;
    owner.setWindowTitle(QStringLiteral("Veltrane centring test"));
    owner.setGeometry(0, 0, 240, 160); // a dialog placed over its owner would be in the corner
    owner.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&owner, 20000));
    modCenter hook;
    hook.InstallMessageBoxHook();

    const struct
    {
        const char* name;
        std::function<std::unique_ptr<QDialog>()> make;
    } dialogs[] = {
        {"message box",
         [&owner] {
             return std::make_unique<QMessageBox>(
                 QMessageBox::Question, QStringLiteral("Confirmation"),
                 QStringLiteral("All proxies will be removed from the list. \r\n\r\nAre you sure?"),
                 QMessageBox::Yes | QMessageBox::No, &owner);
         }},
        {"file dialog",
         [&owner] {
             auto dialog = std::make_unique<QFileDialog>(&owner, QStringLiteral("Select proxy list"));
             // Qt's own dialog is a real widget window, so winId and frameGeometry describe what
             // is on the screen; a platform dialog would not be reachable through them.
             dialog->setOption(QFileDialog::DontUseNativeDialog);
             return dialog;
         }},
    };
    for (const auto& d : dialogs) {
        SCOPED_TRACE(d.name);
        std::unique_ptr<QDialog> dialog = d.make();
        dialog->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get(), 20000));
        std::optional<QRect> frame;
        // Exposure can come before the manager has framed or moved the window, so the frame is
        // read afresh on each pass. The last reading is kept for the failure message and the
        // checks below.
        const bool centred = QTest::qWaitFor(
            [&] {
                frame = frameOnScreen(dialog->winId());
                return frame && frame->topLeft() == centredPlace(frame->size());
            },
            5000);
        EXPECT_TRUE(centred) << describe(frame).toStdString();
        // Must stop the test here, as the lines below dereference the frame.
        ASSERT_TRUE(frame.has_value());
        EXPECT_GT(frame->height(), dialog->height()) << "the manager framed it";
        // Qt learns of the frame through window system events and may lag behind the tools, hence
        // a second wait, against the last frame read.
        EXPECT_TRUE(QTest::qWaitFor([&] { return dialog->frameGeometry() == *frame; }, 3000))
            << "Qt knows the frame too";
        dialog->hide();
    }
}

} // namespace
