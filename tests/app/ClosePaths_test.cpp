// Closing a window, as a process: Exit from the tray menu or the File menu while a modal dialog is
// open ends the dialog as refused and the program cleanly (no crash, list saved, proxy off), and
// closing a second window leaves the program running while the first sits hidden in the tray.
#include "ProcessFixture.h"

namespace {

using namespace veltrane_test;

class ClosePaths : public VeltraneProcess
{
protected:
    void SetUp() override
    {
        VeltraneProcess::SetUp();
        const QString scratch = qEnvironmentVariable("VELTRANE_TEST_SCRATCH");
        shown = scratch + QStringLiteral("/shown.log");
        go = scratch + QStringLiteral("/go");
    }

    QString shown, go;
};

// The tray's menu is not held back by a modal dialog on every desktop (a StatusNotifier tray drives
// it over D-Bus), so Exit may come while a dialog's own loop runs, even two dialogs deep.
TEST_F(ClosePaths, ExitWhileAModalDialogIsOpenEndsTheProgramCleanly)
{
    const struct
    {
        const char* open;
        const char* from;
        const char* dialogShown;
    } cases[] = {
        {"add", "tray", "frmAddProxy"},  {"removeall", "tray", "QMessageBox"},
        {"load", "tray", "QFileDialog"}, {"addinvalid", "tray", "QMessageBox"},
        {"add", "file", "frmAddProxy"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.open) + " / " + c.from);
        write(backup, "10.1.2.3:80\r\n10.1.2.4:8080\r\n");
        QFile::remove(shown);
        QFile::remove(go);
        QProcess* veltrane = start({QStringLiteral("VELTRANE_TEST_OPEN=") + QLatin1String(c.open),
                                    QStringLiteral("VELTRANE_TEST_EXIT_FROM=") + QLatin1String(c.from),
                                    QStringLiteral("VELTRANE_TEST_ADD=10.1.2.5:81"),
                                    QStringLiteral("VELTRANE_TEST_SHOWN_LOG=") + shown,
                                    QStringLiteral("VELTRANE_TEST_GO=") + go,
                                    QStringLiteral("VELTRANE_TEST_DIALOG_LOG=")}); // boxes wait
        ASSERT_TRUE(waitFor([&] { return read(shown).contains(c.dialogShown); })) << read(shown).data();
        setProxyOn();
        write(go, "");

        ASSERT_TRUE(endsWithin(veltrane, 20000));
        EXPECT_EQ(veltrane->exitStatus(), QProcess::NormalExit) << "no crash";
        EXPECT_EQ(veltrane->exitCode(), 0);
        EXPECT_EQ(proxyMode(), QStringLiteral("'none'"));
        EXPECT_EQ(read(backup), QByteArray("10.1.2.3:80\r\n10.1.2.4:8080\r\n10.1.2.5:81\r\n"))
            << "saved, and the refused dialog added or removed nothing";
        EXPECT_FALSE(lockHeld());
    }
}

// With another window open the program goes on after Exit, and so does the loop of the closed
// window's dialog until it returns: the window must not be deleted under it.
TEST_F(ClosePaths, ExitWithADialogOpenWhileAnotherWindowStaysOpen)
{
    for (const char* open : {"add", "removeall", "load"}) {
        SCOPED_TRACE(open);
        write(backup, "10.1.2.3:80\r\n");
        QFile::remove(shown);
        QProcess* veltrane = start({QStringLiteral("VELTRANE_TEST_OPEN=") + QLatin1String(open),
                                    QStringLiteral("VELTRANE_TEST_EXIT_FROM=tray"),
                                    QStringLiteral("VELTRANE_TEST_SECOND=open"),
                                    QStringLiteral("VELTRANE_TEST_SHOWN_LOG=") + shown,
                                    QStringLiteral("VELTRANE_TEST_DIALOG_LOG=")});
        ASSERT_TRUE(waitFor([&] { return read(shown).contains("closed|first"); })) << read(shown).data();
        EXPECT_FALSE(endsWithin(veltrane, 1000)) << "the other window is still open";
        signal(veltrane, SIGTERM);
        ASSERT_TRUE(endsWithin(veltrane, 20000));
        EXPECT_EQ(veltrane->exitStatus(), QProcess::NormalExit) << "no crash";
        EXPECT_EQ(veltrane->exitCode(), 0);
        EXPECT_EQ(proxyMode(), QStringLiteral("'none'"));
        EXPECT_EQ(read(backup), QByteArray("10.1.2.3:80\r\n"));
    }
}

TEST_F(ClosePaths, ClosingASecondWindowLeavesTheFirstRunningHiddenInTheTray)
{
    write(backup, "10.1.2.3:80\r\n");
    QProcess* veltrane = start(
        {QStringLiteral("VELTRANE_TEST_SECOND=exit"), QStringLiteral("VELTRANE_TEST_SHOWN_LOG=") + shown});
    ASSERT_TRUE(waitFor([&] { return read(shown).contains("closed|second"); }));
    setProxyOn(); // as the first window may have set it; no window's shutdown may turn it off now
    EXPECT_FALSE(endsWithin(veltrane, 1500)) << "the hidden window is still open";
    EXPECT_EQ(proxyMode(), QStringLiteral("'manual'"));
    EXPECT_TRUE(lockHeld());

    signal(veltrane, SIGTERM);
    ASSERT_TRUE(endsWithin(veltrane, 20000));
    EXPECT_EQ(veltrane->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(veltrane->exitCode(), 0);
    EXPECT_EQ(proxyMode(), QStringLiteral("'none'")) << "off once the last window has closed";
    EXPECT_EQ(read(backup), QByteArray("10.1.2.3:80\r\n"));
}

} // namespace
