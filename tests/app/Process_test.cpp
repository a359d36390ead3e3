// The program as a process: one instance per user, and the system proxy off at start, at exit and
// when the program is ended by a signal. The GNOME store is read back with the gsettings program.
#include <csignal>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QThread>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>

namespace {

using namespace std::chrono_literals;

QString gsettings(const QStringList& arguments)
{
    QProcess process;
    process.start(QStringLiteral("gsettings"), arguments);
    process.waitForFinished(10000);
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

QString proxyMode()
{
    return gsettings(
        {QStringLiteral("get"), QStringLiteral("org.gnome.system.proxy"), QStringLiteral("mode")});
}

bool waitFor(const std::function<bool()>& condition, std::chrono::milliseconds limit = 20s)
{
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
        if (condition())
            return true;
        QThread::msleep(50);
    }
    return condition();
}

// Veltrane copied into a folder of its own, so its backup file lands there and not in the build.
class VeltraneProcess : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const QString scratch = qEnvironmentVariable("VELTRANE_TEST_SCRATCH");
        ASSERT_FALSE(scratch.isEmpty()) << "run through run-isolated.sh";
        programFolder = scratch + QStringLiteral("/program");
        ASSERT_TRUE(QDir().mkpath(programFolder));
        exe = programFolder + QStringLiteral("/Veltrane");
        QFile::remove(exe);
        ASSERT_TRUE(QFile::copy(qEnvironmentVariable("VELTRANE_EXE"), exe));
        backup = programFolder + QStringLiteral("/proxy_backup.txt");
        dialogLog = scratch + QStringLiteral("/dialogs.log");
        QFile::remove(backup);
        QFile::remove(dialogLog);
    }

    void TearDown() override
    {
        for (QProcess* process : processes) {
            if (process->state() != QProcess::NotRunning) {
                process->kill();
                process->waitForFinished(5000);
            }
            delete process;
        }
    }

    QProcess* start()
    {
        auto* process = new QProcess;
        processes.push_back(process);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("VELTRANE_PROXY_STORE"), QStringLiteral("gnome"));
        env.insert(QStringLiteral("VELTRANE_TEST_DIALOG_LOG"), dialogLog);
        process->setProcessEnvironment(env);
        process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process->start(exe, {});
        EXPECT_TRUE(process->waitForStarted(10000));
        return process;
    }

    static bool endsWithin(QProcess* process, int ms) { return process->waitForFinished(ms); }

    QString lockFile() const
    {
        return qEnvironmentVariable("XDG_RUNTIME_DIR") + QStringLiteral("/Veltrane.lock");
    }

    QByteArray read(const QString& path) const
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }

    QString programFolder, exe, backup, dialogLog;
    std::vector<QProcess*> processes;
};

TEST_F(VeltraneProcess, TurnsAProxyOffAtStartAndAgainWhenEndedBySigterm)
{
    const QString http = QStringLiteral("org.gnome.system.proxy.http");
    gsettings({QStringLiteral("set"), http, QStringLiteral("host"), QStringLiteral("10.9.9.9")});
    gsettings({QStringLiteral("set"), QStringLiteral("org.gnome.system.proxy"), QStringLiteral("mode"),
               QStringLiteral("manual")});
    ASSERT_EQ(proxyMode(), QStringLiteral("'manual'"));
    QFile file(backup);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("10.1.2.3:80\r\nnot a proxy\r\n10.1.2.4:8080\r\n");
    file.close();

    QProcess* veltrane = start();
    ASSERT_TRUE(waitFor([] { return proxyMode() == QStringLiteral("'none'"); })) << "turned off at start";
    EXPECT_EQ(gsettings({QStringLiteral("get"), http, QStringLiteral("host")}), QStringLiteral("'10.9.9.9'"))
        << "turning off leaves the stored server";

    // Another program switches the proxy on while Veltrane runs; ending Veltrane switches it off.
    gsettings({QStringLiteral("set"), QStringLiteral("org.gnome.system.proxy"), QStringLiteral("mode"),
               QStringLiteral("manual")});
    ASSERT_EQ(proxyMode(), QStringLiteral("'manual'"));
    ::kill(static_cast<pid_t>(veltrane->processId()), SIGTERM);
    ASSERT_TRUE(endsWithin(veltrane, 20000));
    EXPECT_EQ(veltrane->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(veltrane->exitCode(), 0);

    EXPECT_EQ(proxyMode(), QStringLiteral("'none'"));
    EXPECT_EQ(read(backup), QByteArray("10.1.2.3:80\r\n10.1.2.4:8080\r\n"))
        << "the list was saved on the way out";
    EXPECT_FALSE(QFile::exists(lockFile())) << "the lock goes with the process";
}

TEST_F(VeltraneProcess, SigintAndSighupEndItThroughTheSameShutdown)
{
    for (const int signal : {SIGINT, SIGHUP}) {
        SCOPED_TRACE(signal);
        QFile::remove(backup);
        QProcess* veltrane = start();
        ASSERT_TRUE(waitFor([&] { return QFile::exists(lockFile()); }));
        QThread::msleep(500);
        ::kill(static_cast<pid_t>(veltrane->processId()), signal);
        ASSERT_TRUE(endsWithin(veltrane, 20000));
        EXPECT_EQ(veltrane->exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(read(backup), QByteArray()) << "an empty list is saved as an empty file";
    }
}

TEST_F(VeltraneProcess, ASecondInstanceIsRefusedAndTheFirstGoesOn)
{
    QProcess* first = start();
    ASSERT_TRUE(waitFor([&] { return QFile::exists(lockFile()); }));

    QProcess* second = start();
    ASSERT_TRUE(endsWithin(second, 20000));
    EXPECT_EQ(second->exitCode(), 0);
    EXPECT_EQ(
        read(dialogLog),
        QByteArray("exclamation|Multiple instances|You're already running an instance of this app. \n"));

    EXPECT_EQ(first->state(), QProcess::Running);
    ::kill(static_cast<pid_t>(first->processId()), SIGTERM);
    ASSERT_TRUE(endsWithin(first, 20000));

    // Once the first has ended, a new start is no longer a second instance.
    QFile::remove(dialogLog);
    QProcess* third = start();
    EXPECT_FALSE(endsWithin(third, 1500)) << "it runs";
    ::kill(static_cast<pid_t>(third->processId()), SIGTERM);
    ASSERT_TRUE(endsWithin(third, 20000));
    EXPECT_FALSE(QFile::exists(dialogLog));
}

TEST_F(VeltraneProcess, ALockLeftByAKilledInstanceDoesNotBlockTheNextStart)
{
    QProcess* first = start();
    ASSERT_TRUE(waitFor([&] { return QFile::exists(lockFile()); }));
    first->kill();
    first->waitForFinished(5000);
    ASSERT_TRUE(QFile::exists(lockFile())) << "a killed process leaves its lock behind";

    QProcess* next = start();
    EXPECT_FALSE(endsWithin(next, 1500));
    EXPECT_FALSE(QFile::exists(dialogLog));
    ::kill(static_cast<pid_t>(next->processId()), SIGTERM);
    EXPECT_TRUE(endsWithin(next, 20000));
}

} // namespace
