// Standard dialogs are centred on the primary screen as they are shown; other windows are not moved.
#include "desktop/modCenter.h"

#include "desktop/CentredPosition.h"

#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QGuiApplication>
#include <QMainWindow>
#include <QMessageBox>
#include <QScreen>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

QPoint centredPlace(const QWidget* window)
{
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    const QSize size = window->frameGeometry().size();
    return {screen.x() + veltrane::CentredOffset(screen.width(), size.width()),
            screen.y() + veltrane::CentredOffset(screen.height(), size.height())};
}

class CentredDialogs : public ::testing::Test
{
protected:
    void SetUp() override
    {
        owner = std::make_unique<QMainWindow>();
        // A small owner in a corner: a dialog placed over its owner would not be in the middle.
        owner->setGeometry(0, 0, 240, 160);
        hook = std::make_unique<modCenter>();
        hook->InstallMessageBoxHook();
    }

    // A message box with enough text that it settles its own size as it is shown.
    static std::unique_ptr<QMessageBox> messageBox(QWidget* parent)
    {
        auto box = std::make_unique<QMessageBox>(QMessageBox::Question, QStringLiteral("Confirmation"),
                                                 QStringLiteral("All proxies will be removed from the list. "
                                                                "\r\n\r\nAre you sure?"),
                                                 QMessageBox::Yes | QMessageBox::No, parent);
        return box;
    }

    std::unique_ptr<QMainWindow> owner;
    std::unique_ptr<modCenter> hook;
};

TEST_F(CentredDialogs, MessageBoxIsCentredWhateverTheOwnersState)
{
    const struct
    {
        const char* name;
        void (*apply)(QMainWindow*);
    } states[] = {
        {"normal, in a corner",
         [](QMainWindow* w) {
             w->showNormal();
         }},
        {"maximised",
         [](QMainWindow* w) {
             w->showMaximized();
         }},
        {"minimised",
         [](QMainWindow* w) {
             w->showMinimized();
         }},
        {"hidden",
         [](QMainWindow* w) {
             w->hide();
         }},
    };
    for (const auto& state : states) {
        SCOPED_TRACE(state.name);
        state.apply(owner.get());
        QApplication::processEvents();
        auto box = messageBox(owner.get());
        box->show();
        QApplication::processEvents();
        EXPECT_EQ(box->frameGeometry().topLeft(), centredPlace(box.get()))
            << "size " << box->width() << "x" << box->height();
        box->hide();
    }
}

TEST_F(CentredDialogs, FileDialogIsCentredToo)
{
    QFileDialog dialog(owner.get(), QStringLiteral("Select proxy list"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    owner->showNormal();
    dialog.show();
    QApplication::processEvents();
    EXPECT_EQ(dialog.frameGeometry().topLeft(), centredPlace(&dialog));
    dialog.hide();
}

TEST_F(CentredDialogs, OtherWindowsAreLeftWhereTheyAre)
{
    QWidget plain;
    plain.setGeometry(13, 17, 200, 100);
    plain.show();
    QDialog form(owner.get()); // a form of the program, as the add dialog is
    form.setGeometry(21, 23, 200, 100);
    form.show();
    QApplication::processEvents();
    EXPECT_EQ(plain.geometry().topLeft(), QPoint(13, 17));
    EXPECT_EQ(form.geometry().topLeft(), QPoint(21, 23));
}

TEST_F(CentredDialogs, RemovedHookLeavesDialogsAloneAndTwoHooksAgree)
{
    owner->showNormal();
    QApplication::processEvents();

    // A second window's hook: each dialog still ends in the one centred place.
    modCenter second;
    second.InstallMessageBoxHook();
    auto box = messageBox(owner.get());
    box->show();
    QApplication::processEvents();
    EXPECT_EQ(box->frameGeometry().topLeft(), centredPlace(box.get()));
    box->hide();

    // One window closed: the other's hook still centres.
    hook->RemoveMessageBoxHook();
    box = messageBox(owner.get());
    box->show();
    QApplication::processEvents();
    EXPECT_EQ(box->frameGeometry().topLeft(), centredPlace(box.get()));
    box->hide();

    // Both closed: the dialog goes where Qt puts it, over its owner in the corner.
    second.RemoveMessageBoxHook();
    box = messageBox(owner.get());
    box->show();
    QApplication::processEvents();
    EXPECT_NE(box->frameGeometry().topLeft(), centredPlace(box.get()));
    box->hide();
}

} // namespace
