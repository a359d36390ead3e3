// The repair of a proxy that Veltrane left on: the program (its test build, on the GSettings keyfile
// store) sets a proxy, then dies or ends; `veltrane-proxy off --if-left-on` runs as at the next login.
#include "ProcessFixture.h"

#include <csignal>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QThread>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <vector>

namespace {

using namespace std::chrono_literals;
using veltrane_test::gsettings;
using veltrane_test::proxyMode;
using veltrane_test::setProxyOn;
using veltrane_test::waitFor;

QString httpHost()
{
    return gsettings(
        {QStringLiteral("get"), QStringLiteral("org.gnome.system.proxy.http"), QStringLiteral("host")});
}

// Replaces only the host here and then switches the proxy on, so the store reads 'manual' with an
// address that Veltrane did not record.
void setByHand(const QString& host)
{
    gsettings(
        {QStringLiteral("set"), QStringLiteral("org.gnome.system.proxy.http"), QStringLiteral("host"), host});
    setProxyOn();
}

// The status stays -1 unless the tool ended by itself, so a crash can't pass for exit code 0.
struct ToolRun
{
    int status = -1;
    QString out;
};

// Each test runs the real program and the real repair tool as separate processes. They meet only
// in the GNOME proxy settings and the record file, so the tests check those two after each step:
// startWithProxySet(), then mostly end() with a signal, then repair().
class LeftOnRepair : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Without this check an empty variable would make the folder "/program", at the root of
        // the file system.
        const QString scratch = qEnvironmentVariable("VELTRANE_TEST_SCRATCH");
        ASSERT_FALSE(scratch.isEmpty()) << "run through run-isolated.sh";
        const QString folder = scratch + QStringLiteral("/program");
        ASSERT_TRUE(QDir().mkpath(folder));
        exe = folder + QStringLiteral("/Veltrane");
        // QFile::copy does not overwrite, so the copy made for an earlier test has to go first.
        QFile::remove(exe);
        ASSERT_TRUE(QFile::copy(qEnvironmentVariable("VELTRANE_TEST_EXE"), exe));
        QFile list(folder + QStringLiteral("/proxy_backup.txt"));
        ASSERT_TRUE(list.open(QIODevice::WriteOnly | QIODevice::Truncate));
        list.write("127.1.1.1:8080\r\n"); // one entry: the random pick is this one
        list.close();
        // The record must be absent at the start, or the wait in startWithProxySet() would be met
        // by an old one.
        record = qEnvironmentVariable("XDG_STATE_HOME") + QStringLiteral("/Veltrane/proxy-left-on");
        ASSERT_FALSE(QFile::exists(record));
        // Starting from 'none' means that a later 'manual' can only come from the program the test
        // starts.
        gsettings({QStringLiteral("reset-recursively"), QStringLiteral("org.gnome.system.proxy")});
        ASSERT_EQ(proxyMode(), QStringLiteral("'none'"));
        // Pages that load: a page that fails would turn the proxy off at a moment the test does not know.
        ASSERT_TRUE(pages.ready()) << "no page server";
        pages.serve(QStringLiteral("Veltrane"));
    }

    // Built with the fixture, so before SetUp() checks the variable, and destroyed after
    // TearDown(), so the pages are still served while the program is being ended.
    veltrane_test::PageServer pages{qEnvironmentVariable("VELTRANE_TEST_SCRATCH")};

    void TearDown() override
    {
        // The pointer is null when SetUp() failed before a start. A process still running here
        // belongs to a test that stopped early, and it would go on changing the shared proxy
        // settings.
        if (veltrane && veltrane->state() != QProcess::NotRunning) {
            veltrane->kill();
            veltrane->waitForFinished(10000);
        }
    }

    // Veltrane started, its random pick (the one entry) set on the GNOME store.
    void startWithProxySet()
    {
        // Starts from the test's own environment so that the isolated folders reach the program
        // too. The additions apply to this process only, not to the repair tool.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("VELTRANE_PROXY_STORE"), QStringLiteral("gnome"));
        env.insert(QStringLiteral("VELTRANE_TEST_OPEN"), QStringLiteral("random"));
        env.insert(QStringLiteral("VELTRANE_TEST_DIALOG_LOG"),
                   qEnvironmentVariable("VELTRANE_TEST_SCRATCH") + QStringLiteral("/dialogs.log"));
        veltrane = std::make_unique<QProcess>();
        veltrane->setProcessEnvironment(env);
        veltrane->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        veltrane->start(exe, {});
        ASSERT_TRUE(veltrane->waitForStarted(10000));
        // Mode and host are separate settings that can be seen half written, so both must hold in
        // the same poll.
        ASSERT_TRUE(waitFor([] {
            return proxyMode() == QStringLiteral("'manual'") && httpHost() == QStringLiteral("'127.1.1.1'");
        })) << "the proxy was set";
        // A kill sent before the record exists would leave the repair nothing to go by, so the
        // start counts as done only here.
        ASSERT_TRUE(waitFor([&] { return QFile::exists(record); })) << "what it set is recorded";
    }

    // SIGKILL can't be handled and gives the program no chance to clean up, while SIGTERM can be.
    // Waiting for the end matters because the repair treats a running Veltrane differently.
    void end(int signal)
    {
        ::kill(static_cast<pid_t>(veltrane->processId()), signal);
        ASSERT_TRUE(veltrane->waitForFinished(30000));
    }

    // The login repair, as the autostart entry runs it (the store chosen as for this desktop).
    static ToolRun repair()
    {
        QProcess tool;
        tool.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        tool.start(qEnvironmentVariable("VELTRANE_PROXY_TOOL"),
                   {QStringLiteral("off"), QStringLiteral("--if-left-on")});
        EXPECT_TRUE(tool.waitForFinished(30000));
        // An exit code means something only after a normal exit. Trimming drops the line end, so
        // tests can compare whole sentences.
        return {tool.exitStatus() == QProcess::NormalExit ? tool.exitCode() : -1,
                QString::fromUtf8(tool.readAllStandardOutput()).trimmed()};
    }

    QString exe, record;
    std::unique_ptr<QProcess> veltrane;
};

TEST_F(LeftOnRepair, AProxyLeftByAKilledVeltraneIsTurnedOffAndTheRecordRemoved)
{
    startWithProxySet();
    // Read before the kill, since QProcess gives 0 as the id once the process has finished.
    const qint64 pid = veltrane->processId();
    end(SIGKILL);
    ASSERT_EQ(proxyMode(), QStringLiteral("'manual'")) << "the kill left the proxy on";
    ASSERT_TRUE(QFile::exists(record));

    const ToolRun run = repair();
    EXPECT_EQ(run.status, 0);
    // The comma after the number makes the id match whole: 123 would not pass for 1234.
    EXPECT_TRUE(
        run.out.startsWith(QStringLiteral("Proxy 127.1.1.1:8080 left on by Veltrane (process %1, ").arg(pid)))
        << run.out.toStdString();
    EXPECT_EQ(proxyMode(), QStringLiteral("'none'"));
    EXPECT_FALSE(QFile::exists(record));

    // The next login finds nothing to do.
    setByHand(QStringLiteral("10.9.9.9"));
    // A proxy is on again, so a tool that turned things off without a record would show up as
    // 'none'.
    const ToolRun again = repair();
    EXPECT_EQ(again.status, 0);
    EXPECT_EQ(again.out, QStringLiteral("No proxy left on by Veltrane: nothing to do."));
    EXPECT_EQ(proxyMode(), QStringLiteral("'manual'"));
}

TEST_F(LeftOnRepair, ACleanExitLeavesNoRecordAndTheRepairDoesNothing)
{
    startWithProxySet();
    end(SIGTERM);
    // QProcess reports a process ended by the signal itself as CrashExit, so NormalExit shows that
    // the program handled SIGTERM and left on its own.
    EXPECT_EQ(veltrane->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(proxyMode(), QStringLiteral("'none'"));
    EXPECT_FALSE(QFile::exists(record)) << "a clean exit removes the record";

    setByHand(QStringLiteral("127.1.1.1")); // even the same proxy, set by hand, is not Veltrane's
    const ToolRun run = repair();
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, QStringLiteral("No proxy left on by Veltrane: nothing to do."));
    EXPECT_EQ(proxyMode(), QStringLiteral("'manual'"));
}

TEST_F(LeftOnRepair, AProxySetByHandAfterTheKillIsLeftAlone)
{
    startWithProxySet();
    end(SIGKILL);
    // The mode was already 'manual', so the different host is what tells this setting from the
    // recorded one.
    setByHand(QStringLiteral("10.9.9.9"));

    const ToolRun run = repair();
    EXPECT_EQ(run.status, 0);
    EXPECT_TRUE(
        run.out.startsWith(QStringLiteral("The proxy setting was changed since Veltrane set 127.1.1.1:8080")))
        << run.out.toStdString();
    EXPECT_EQ(proxyMode(), QStringLiteral("'manual'"));
    EXPECT_EQ(httpHost(), QStringLiteral("'10.9.9.9'"));
    EXPECT_FALSE(QFile::exists(record)) << "the record is done with";
}

TEST_F(LeftOnRepair, ARunningVeltraneKeepsItsProxyAndItsRecord)
{
    startWithProxySet();
    // Runs while the process is alive: the same record and proxy as after a kill, but now nothing
    // may be touched.
    const ToolRun run = repair();
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out,
              QStringLiteral("Veltrane is running (process %1): the proxy 127.1.1.1:8080 is left to it.")
                  .arg(veltrane->processId()));
    EXPECT_EQ(proxyMode(), QStringLiteral("'manual'"));
    EXPECT_TRUE(QFile::exists(record));

    // Turned off by the program, the record goes with it.
    end(SIGTERM);
    EXPECT_FALSE(QFile::exists(record));
}

} // namespace
