// The program as a process, for the tests that start it: a copy of the test build in a folder of its
// own (so its list file lands there), helpers to start, signal and wait for it, and a run as a user for
// whom file modes count.
#pragma once

#include <csignal>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include "proxy/InstanceLock.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QThread>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <vector>

namespace veltrane_test {

using namespace std::chrono_literals;

inline QString gsettings(const QStringList& arguments)
{
    QProcess process;
    process.start(QStringLiteral("gsettings"), arguments);
    process.waitForFinished(10000);
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

inline QString proxyMode()
{
    return gsettings(
        {QStringLiteral("get"), QStringLiteral("org.gnome.system.proxy"), QStringLiteral("mode")});
}

// The GNOME proxy switched on as another program would, behind Veltrane's back.
inline void setProxyOn()
{
    gsettings({QStringLiteral("set"), QStringLiteral("org.gnome.system.proxy"), QStringLiteral("mode"),
               QStringLiteral("manual")});
    ASSERT_EQ(proxyMode(), QStringLiteral("'manual'"));
}

// A list file's content of `count` distinct entries, 10.1.1.1:1 onwards, in CR LF lines.
inline QByteArray manyEntries(int count)
{
    QByteArray content;
    for (int i = 0; i < count; ++i)
        content += QStringLiteral("10.%1.%2.%3:%4\r\n")
                       .arg(i / 62500 + 1)
                       .arg(i / 250 % 250 + 1)
                       .arg(i % 250 + 1)
                       .arg(i % 65535 + 1)
                       .toLatin1();
    return content;
}

// What a refused second start shows, as the test build records its message boxes.
inline const QByteArray MultipleInstancesShown(
    "exclamation|Multiple instances|You're already running an instance of this app. \n");

inline bool waitFor(const std::function<bool()>& condition, std::chrono::milliseconds limit = 20s)
{
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
        if (condition())
            return true;
        QThread::msleep(50);
    }
    return condition();
}

// Starts a helper server and returns what it printed once `told` says it has said enough (its
// address, its port); less when it does not start or stays silent.
inline QByteArray startAndReadUntil(QProcess& server, const QString& program, const QStringList& arguments,
                                    const std::function<bool(const QByteArray&)>& told)
{
    QByteArray output;
    server.start(program, arguments);
    if (!server.waitForStarted(10000))
        return output;
    waitFor([&] {
        server.waitForReadyRead(100);
        output += server.readAllStandardOutput();
        return told(output);
    });
    return output;
}

// A web server on loopback that answers every page, and the program's settings pointing its pages at
// it: a page that loads changes nothing, where a page that fails turns the proxy off (at a moment the
// test does not know).
class PageServer
{
public:
    explicit PageServer(const QString& folder)
    {
        m_server.setWorkingDirectory(folder);
        // "Serving HTTP on 127.0.0.1 port N (http://127.0.0.1:N/) ..."
        const QByteArray output =
            startAndReadUntil(m_server, QStringLiteral("python3"),
                              {QStringLiteral("-u"), QStringLiteral("-m"), QStringLiteral("http.server"),
                               QStringLiteral("--bind"), QStringLiteral("127.0.0.1"), QStringLiteral("0")},
                              [](const QByteArray& said) { return said.contains(") ..."); });
        const int at = output.indexOf(" port ");
        if (at >= 0)
            m_port = output.mid(at + 6).split(' ').value(0).toInt();
    }
    ~PageServer()
    {
        m_server.kill();
        m_server.waitForFinished(5000);
    }

    bool ready() const { return m_port > 0; }
    // Points the pages of the program named `name` at this server.
    void serve(const QString& name) const
    {
        const QString folder = qEnvironmentVariable("XDG_CONFIG_HOME") + QLatin1Char('/') + name;
        QDir().mkpath(folder);
        QFile settings(folder + QLatin1Char('/') + name + QStringLiteral(".ini"));
        if (settings.open(QIODevice::WriteOnly | QIODevice::Truncate))
            settings.write(
                QStringLiteral("[WebAddresses]\nCounterPageHost=127.0.0.1:%1\nProductPageHost=127.0.0.1:%1\n")
                    .arg(m_port)
                    .toLatin1());
    }

private:
    QProcess m_server;
    int m_port = 0;
};

// Veltrane copied into a folder of its own, so its backup file lands there and not in the build, its
// pages served on loopback.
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
        ASSERT_TRUE(QFile::copy(qEnvironmentVariable("VELTRANE_TEST_EXE"), exe));
        backup = programFolder + QStringLiteral("/proxy_backup.txt");
        dialogLog = scratch + QStringLiteral("/dialogs.log");
        QFile::remove(backup);
        QFile::remove(dialogLog);
        // Pages that load: a page that fails would turn the proxy off at a moment the test does not know.
        ASSERT_TRUE(pages.ready()) << "no page server";
        pages.serve(QStringLiteral("Veltrane"));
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

    QProcess* start(const QStringList& extra = {})
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("VELTRANE_PROXY_STORE"), QStringLiteral("gnome"));
        env.insert(QStringLiteral("VELTRANE_TEST_DIALOG_LOG"), dialogLog);
        for (const QString& pair : extra)
            env.insert(pair.section('=', 0, 0), pair.section('=', 1));
        return launch(exe, {}, env);
    }

    QProcess* launch(const QString& program, const QStringList& arguments, const QProcessEnvironment& env)
    {
        auto* process = new QProcess;
        processes.push_back(process);
        process->setProcessEnvironment(env);
        process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process->start(program, arguments);
        EXPECT_TRUE(process->waitForStarted(10000));
        return process;
    }

    static void signal(QProcess* process, int number)
    {
        ::kill(static_cast<pid_t>(process->processId()), number);
    }

    static void write(const QString& path, const QByteArray& content)
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
        file.write(content);
    }

    static bool endsWithin(QProcess* process, int ms) { return process->waitForFinished(ms); }

    // The lock of the list file beside the program, where the test's runs keep their list.
    QString lockFile() const { return programFolder + QStringLiteral("/.proxy_backup.txt.lock"); }
    // Whether a running Veltrane holds the lock of that list file (the file stays when it ends).
    static bool lockHeldFor(const QString& listFile)
    {
        return veltrane::InstanceLock::HeldByAnother(veltrane::InstanceLock::For(listFile.toStdU16String()));
    }
    bool lockHeld() const { return lockHeldFor(backup); }

    QByteArray read(const QString& path) const
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }

    QString programFolder, exe, backup, dialogLog;
    std::vector<QProcess*> processes;
    PageServer pages{qEnvironmentVariable("VELTRANE_TEST_SCRATCH")};
};

// Runs the program as a user for whom file modes count: "nobody" when the test runs as root (as CI
// does), the test's own user otherwise. Its folders live outside the test's scratch folder, which
// only the test's user may enter.
class UnprivilegedRun
{
public:
    UnprivilegedRun()
    {
        if (::geteuid() == 0) {
            const passwd* nobody = ::getpwnam("nobody");
            m_setpriv = QStandardPaths::findExecutable(QStringLiteral("setpriv"));
            if (!nobody || m_setpriv.isEmpty()) {
                m_skipReason = "running as root, and there is no user nobody or no setpriv to drop to";
                return;
            }
            m_uid = nobody->pw_uid;
            m_gid = nobody->pw_gid;
        } else {
            m_uid = ::getuid();
            m_gid = ::getgid();
        }
        QByteArray pattern("/tmp/veltrane-unprivileged.XXXXXX");
        if (!::mkdtemp(pattern.data())) {
            m_skipReason = "no temporary folder";
            return;
        }
        base = QString::fromLocal8Bit(pattern);
        ::chmod(pattern.constData(), 0755);
        home = base + QStringLiteral("/home");
        runtime = base + QStringLiteral("/runtime");
        for (const QString& folder : {home, runtime}) {
            QDir().mkpath(folder);
            own(folder);
            ::chmod(QFile::encodeName(folder).constData(), 0700);
        }
        dialogLog = home + QStringLiteral("/dialogs.log");
        shownLog = home + QStringLiteral("/shown.log");
        userFile = home + QStringLiteral("/.local/share/Veltrane/proxy_backup.txt");
        keepPagesOnLoopback();
    }

    ~UnprivilegedRun()
    {
        if (!base.isEmpty())
            QDir(base).removeRecursively();
    }

    // The pages of this user's program point at a closed loopback port, as in every test.
    void keepPagesOnLoopback() const
    {
        const QString folder = home + QStringLiteral("/.config/Veltrane");
        QDir().mkpath(folder);
        QFile settings(folder + QStringLiteral("/Veltrane.ini"));
        ASSERT_TRUE(settings.open(QIODevice::WriteOnly));
        settings.write("[WebAddresses]\nCounterPageHost=127.0.0.1:9\nProductPageHost=127.0.0.1:9\n");
        settings.close();
        for (const QString& path : {home + QStringLiteral("/.config"), folder, settings.fileName()})
            own(path);
    }

    bool ready() const { return m_skipReason == nullptr; }
    const char* skipReason() const { return m_skipReason; }

    void own(const QString& path) const
    {
        if (::geteuid() == 0) {
            EXPECT_EQ(::chown(QFile::encodeName(path).constData(), m_uid, m_gid), 0) << path.toStdString();
        }
    }

    QProcessEnvironment environment() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), home);
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config"));
        env.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/.local/share"));
        env.insert(QStringLiteral("XDG_CACHE_HOME"), home + QStringLiteral("/.cache"));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
        env.insert(QStringLiteral("VELTRANE_TEST_STORE"), QStringLiteral("memory"));
        env.insert(QStringLiteral("VELTRANE_TEST_DIALOG_LOG"), dialogLog);
        env.insert(QStringLiteral("VELTRANE_TEST_SHOWN_LOG"), shownLog);
        env.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS")); // the test's bus is not that user's
        return env;
    }

    QString program(const QString& exe) const { return m_setpriv.isEmpty() ? exe : m_setpriv; }
    QStringList arguments(const QString& exe) const
    {
        if (m_setpriv.isEmpty())
            return {};
        return {QStringLiteral("--reuid=%1").arg(m_uid), QStringLiteral("--regid=%1").arg(m_gid),
                QStringLiteral("--clear-groups"), QStringLiteral("--"), exe};
    }

    QString base, home, runtime, dialogLog, shownLog, userFile;

private:
    const char* m_skipReason = nullptr;
    QString m_setpriv;
    uid_t m_uid = 0;
    gid_t m_gid = 0;
};

class UnprivilegedProcess : public VeltraneProcess
{
protected:
    void SetUp() override
    {
        VeltraneProcess::SetUp();
        if (!user.ready())
            GTEST_SKIP() << user.skipReason();
        installed = user.base + QStringLiteral("/program");
        ASSERT_TRUE(QDir().mkpath(installed));
        ASSERT_TRUE(QFile::copy(exe, installed + QStringLiteral("/Veltrane")));
        beside = installed + QStringLiteral("/proxy_backup.txt");
    }

    // One run: started, loaded, ended by SIGTERM, which must end it normally.
    void runOnce(const std::function<bool()>& readyToEnd)
    {
        QFile::remove(user.shownLog);
        const QString program = installed + QStringLiteral("/Veltrane");
        QProcess* veltrane = launch(user.program(program), user.arguments(program), user.environment());
        ASSERT_TRUE(waitFor([&] { return read(user.shownLog).contains("loaded|first") && readyToEnd(); }));
        signal(veltrane, SIGTERM);
        ASSERT_TRUE(endsWithin(veltrane, 20000));
        EXPECT_EQ(veltrane->exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(veltrane->exitCode(), 0);
    }

    static mode_t modeOf(const QString& path)
    {
        struct stat info = {};
        ::stat(QFile::encodeName(path).constData(), &info);
        return info.st_mode & 07777;
    }

    UnprivilegedRun user;
    QString installed, beside;
};

// An installed program: its folder belongs to someone else. The list goes to the user's data
// folder, created with its parents, and the next start reads it from there.

} // namespace veltrane_test
