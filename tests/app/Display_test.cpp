// The program on a real X server (Xvfb): the window is on screen, painted, before the list is read,
// and when the display goes away under the running window (Qt's X plugin then ends the process with
// exit()), or the program ends by exit(), std::terminate or a fatal Qt message, the proxy is still
// turned off and the list saved.
#include "ProcessFixture.h"

#include <QImage>
#include <QStandardPaths>

namespace {

using namespace veltrane_test;

// An X server of the test's own, on the display number it picks itself; the root window is black.
class VirtualDisplay
{
public:
    VirtualDisplay()
    {
        // Xvfb prints the display number it took, then a new line.
        m_number =
            startAndReadUntil(m_server, QStringLiteral("Xvfb"),
                              {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                               QStringLiteral("0"), QStringLiteral("1280x1024x24"),
                               QStringLiteral("-nolisten"), QStringLiteral("tcp"), QStringLiteral("-br")},
                              [](const QByteArray& said) { return said.endsWith('\n'); });
    }
    ~VirtualDisplay() { end(); }

    bool ready() const { return m_number.endsWith('\n'); }
    QString name() const { return QLatin1Char(':') + QString::fromLatin1(m_number.trimmed()); }

    // The server dies as a crashed or killed one does: no client is told.
    void end()
    {
        if (m_server.state() == QProcess::NotRunning)
            return;
        m_server.kill();
        m_server.waitForFinished(10000);
    }

private:
    QProcess m_server;
    QByteArray m_number;
};

class OnDisplay : public VeltraneProcess
{
protected:
    void SetUp() override
    {
        VeltraneProcess::SetUp();
        if (QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty())
            GTEST_SKIP() << "Xvfb is not installed";
        ASSERT_TRUE(display.ready()) << "Xvfb did not start";
        scratch = qEnvironmentVariable("VELTRANE_TEST_SCRATCH");
        shown = scratch + QStringLiteral("/shown.log");
        QFile::remove(shown);
    }

    QStringList onDisplay(QStringList extra) const
    {
        extra << QStringLiteral("QT_QPA_PLATFORM=xcb") << QStringLiteral("DISPLAY=") + display.name()
              << QStringLiteral("VELTRANE_TEST_SHOWN_LOG=") + shown;
        return extra;
    }

    VirtualDisplay display;
    QString scratch, shown;
};

TEST_F(OnDisplay, TheDisplayGoingAwayStillTurnsTheProxyOffAndSavesTheList)
{
    write(backup, "10.1.2.3:80\r\n");
    // Qt ends the process with exit(): behind an exit handler that takes its time, too.
    QProcess* veltrane = start(onDisplay({QStringLiteral("VELTRANE_TEST_ADD=10.1.2.5:81"),
                                          QStringLiteral("VELTRANE_TEST_SLOW_EXIT_HANDLER=1")}));
    ASSERT_TRUE(waitFor([&] { return read(shown).contains("loaded|first"); })) << read(shown).data();
    ASSERT_TRUE(waitFor([] { return proxyMode() == QStringLiteral("'none'"); }));
    setProxyOn();

    display.end();
    ASSERT_TRUE(endsWithin(veltrane, 20000));
    EXPECT_EQ(proxyMode(), QStringLiteral("'none'"));
    EXPECT_EQ(read(backup), QByteArray("10.1.2.3:80\r\n10.1.2.5:81\r\n")) << "the run's addition is kept";
    EXPECT_FALSE(lockHeld());
}

// Load step 12 puts the window on screen: a picture of the screen taken as step 13 starts, the
// program waiting for it, shows the painted window, not the empty (black) screen.
TEST_F(OnDisplay, TheWindowIsPaintedOnTheScreenBeforeTheListIsRead)
{
    write(backup, manyEntries(200000));
    const QString picture = scratch + QStringLiteral("/step13.png");
    QProcess* veltrane = start(onDisplay({QStringLiteral("VELTRANE_TEST_AT_STEP13=import -display ") +
                                          display.name() + QStringLiteral(" -window root ") + picture}));
    ASSERT_TRUE(waitFor([&] { return read(shown).contains("loaded|first"); })) << read(shown).data();
    signal(veltrane, SIGTERM);
    ASSERT_TRUE(endsWithin(veltrane, 20000));

    const QImage screen(picture);
    ASSERT_FALSE(screen.isNull()) << "no picture taken at step 13";
    qint64 painted = 0;
    for (int y = 0; y < screen.height(); ++y) {
        for (int x = 0; x < screen.width(); ++x)
            painted += (screen.pixel(x, y) & 0xffffff) != 0;
    }
    EXPECT_GT(painted, qint64(screen.width()) * screen.height() / 4)
        << painted << " of " << screen.width() * screen.height() << " pixels painted";
}

// Ways out that run code but never return to the event loop. exit() runs the exit handlers that
// libraries registered while the window loaded; the engine's threads still run meanwhile, and one of
// them may crash the process once those handlers have torn down what it uses, so the shutdown must
// not wait behind them (a slow handler gives a crash the time to come).
TEST_F(VeltraneProcess, ExitTerminateAndAFatalMessageStillTurnTheProxyOffAndSaveTheList)
{
    const QString go = qEnvironmentVariable("VELTRANE_TEST_SCRATCH") + QStringLiteral("/go");
    const QString shown = qEnvironmentVariable("VELTRANE_TEST_SCRATCH") + QStringLiteral("/shown.log");
    const struct
    {
        const char* end;
        bool slowExitHandler;
    } cases[] = {{"exit", false}, {"exit", true}, {"terminate", false}, {"fatal", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.end) + (c.slowExitHandler ? " behind a slow exit handler" : ""));
        write(backup, "10.1.2.3:80\r\n");
        QFile::remove(go);
        QFile::remove(shown);
        QStringList extra{QStringLiteral("VELTRANE_TEST_END=") + QLatin1String(c.end),
                          QStringLiteral("VELTRANE_TEST_GO=") + go,
                          QStringLiteral("VELTRANE_TEST_ADD=10.1.2.5:81"),
                          QStringLiteral("VELTRANE_TEST_SHOWN_LOG=") + shown};
        if (c.slowExitHandler)
            extra << QStringLiteral("VELTRANE_TEST_SLOW_EXIT_HANDLER=1");
        QProcess* veltrane = start(extra);
        ASSERT_TRUE(waitFor([&] { return read(shown).contains("loaded|first"); }));
        ASSERT_TRUE(waitFor([] { return proxyMode() == QStringLiteral("'none'"); }));
        setProxyOn();
        write(go, "");
        ASSERT_TRUE(endsWithin(veltrane, 20000));
        EXPECT_EQ(proxyMode(), QStringLiteral("'none'"));
        EXPECT_EQ(read(backup), QByteArray("10.1.2.3:80\r\n10.1.2.5:81\r\n"));
    }
}

} // namespace
