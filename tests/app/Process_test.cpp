// The program as a process: one instance per list file, and the system proxy off at start, at exit and
// when the program is ended by a signal, the list kept whatever the signals and the file modes, and
// the installed program free of test seams. The GNOME store is read back with the gsettings program.
// The tests run the test build of the program (VELTRANE_TEST_EXE), which records its message boxes,
// except where the installed program itself is the subject.
#include "ProcessFixture.h"

namespace {

using namespace veltrane_test;
using namespace std::chrono_literals;

TEST_F(VeltraneProcess, TurnsAProxyOffAtStartAndAgainWhenEndedBySigterm)
{
    const QString http = QStringLiteral("org.gnome.system.proxy.http");
    gsettings({QStringLiteral("set"), http, QStringLiteral("host"), QStringLiteral("10.9.9.9")});
    setProxyOn();
    QFile file(backup);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("10.1.2.3:80\r\nnot a proxy\r\n10.1.2.4:8080\r\n");
    file.close();

    QProcess* veltrane = start();
    ASSERT_TRUE(waitFor([] { return proxyMode() == QStringLiteral("'none'"); })) << "turned off at start";
    EXPECT_EQ(gsettings({QStringLiteral("get"), http, QStringLiteral("host")}), QStringLiteral("'10.9.9.9'"))
        << "turning off leaves the stored server";

    // Another program switches the proxy on while Veltrane runs; ending Veltrane switches it off.
    setProxyOn();
    ::kill(static_cast<pid_t>(veltrane->processId()), SIGTERM);
    ASSERT_TRUE(endsWithin(veltrane, 20000));
    EXPECT_EQ(veltrane->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(veltrane->exitCode(), 0);

    EXPECT_EQ(proxyMode(), QStringLiteral("'none'"));
    EXPECT_EQ(read(backup), QByteArray("10.1.2.3:80\r\n10.1.2.4:8080\r\n"))
        << "the list was saved on the way out";
    EXPECT_FALSE(lockHeld()) << "the lock goes with the process";
}

TEST_F(VeltraneProcess, SigintAndSighupEndItThroughTheSameShutdown)
{
    for (const int signal : {SIGINT, SIGHUP}) {
        SCOPED_TRACE(signal);
        QFile::remove(backup);
        const QString shown = qEnvironmentVariable("VELTRANE_TEST_SCRATCH") + QStringLiteral("/shown.log");
        QFile::remove(shown);
        QProcess* veltrane = start({QStringLiteral("VELTRANE_TEST_SHOWN_LOG=") + shown});
        ASSERT_TRUE(waitFor([&] { return read(shown).contains("loaded|first"); }));
        ::kill(static_cast<pid_t>(veltrane->processId()), signal);
        ASSERT_TRUE(endsWithin(veltrane, 20000));
        EXPECT_EQ(veltrane->exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(read(backup), QByteArray()) << "an empty list is saved as an empty file";
    }
}

// A signal as early as the lock is taken, before the list file has been read, ends the program
// normally and leaves the list file as it was: an empty list never replaces an unread one.
TEST_F(VeltraneProcess, ASignalBeforeTheListIsReadLeavesTheListFileWhole)
{
    const QByteArray content = manyEntries(50000);
    write(backup, content);
    QProcess* veltrane = start();
    ASSERT_TRUE(waitFor([&] { return lockHeld(); }, 20s));
    signal(veltrane, SIGTERM);
    ASSERT_TRUE(endsWithin(veltrane, 20000));
    EXPECT_EQ(veltrane->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(veltrane->exitCode(), 0);
    EXPECT_TRUE(read(backup) == content) << "the list file keeps every line";
}

TEST_F(VeltraneProcess, ASecondInstanceIsRefusedAndTheFirstGoesOn)
{
    QProcess* first = start();
    ASSERT_TRUE(waitFor([&] { return lockHeld(); }));

    QProcess* second = start();
    ASSERT_TRUE(endsWithin(second, 20000));
    EXPECT_EQ(second->exitCode(), 0);
    EXPECT_EQ(read(dialogLog), MultipleInstancesShown);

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
    ASSERT_TRUE(waitFor([&] { return lockHeld(); }));
    first->kill();
    first->waitForFinished(5000);
    ASSERT_TRUE(QFile::exists(lockFile())) << "a killed process leaves its lock file behind";
    EXPECT_FALSE(lockHeld()) << "but not the lock";

    QProcess* next = start();
    EXPECT_FALSE(endsWithin(next, 1500));
    EXPECT_FALSE(QFile::exists(dialogLog));
    ::kill(static_cast<pid_t>(next->processId()), SIGTERM);
    EXPECT_TRUE(endsWithin(next, 20000));
}

// Ends the program with a burst of signals: the first starts the shutdown, the rest arrive while it
// runs (a big list takes a moment to save) and must neither cut it short nor change its exit status.
TEST_F(VeltraneProcess, ASecondSignalDuringTheShutdownDoesNotCutItShort)
{
    const QByteArray content = manyEntries(300000);
    write(backup, content);
    setProxyOn();

    QProcess* veltrane = start();
    ASSERT_TRUE(waitFor([] { return proxyMode() == QStringLiteral("'none'"); })) << "turned off at start";
    setProxyOn();
    signal(veltrane, SIGTERM);
    for (const int number : {SIGTERM, SIGTERM, SIGINT, SIGHUP, SIGTERM, SIGTERM}) {
        QThread::msleep(5);
        signal(veltrane, number);
    }
    ASSERT_TRUE(endsWithin(veltrane, 30000));
    EXPECT_EQ(veltrane->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(veltrane->exitCode(), 0);
    EXPECT_EQ(proxyMode(), QStringLiteral("'none'"));
    EXPECT_TRUE(read(backup) == content) << "the whole list was saved";
}

// Exit in the File menu closes the last window; the request to quit that follows must end the
// program normally, the list saved and the proxy off.
TEST_F(VeltraneProcess, ExitFromTheMenuEndsTheProgramWithTheListSaved)
{
    write(backup, "10.1.2.3:80\r\nnot a proxy\r\n");
    setProxyOn();
    QProcess* veltrane = start({QStringLiteral("VELTRANE_TEST_OPEN=exit")});
    ASSERT_TRUE(endsWithin(veltrane, 20000));
    EXPECT_EQ(veltrane->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(veltrane->exitCode(), 0);
    EXPECT_EQ(proxyMode(), QStringLiteral("'none'"));
    EXPECT_EQ(read(backup), QByteArray("10.1.2.3:80\r\n"));
    EXPECT_EQ(read(programFolder + QStringLiteral("/proxy_backup_set_aside.txt")),
              QByteArray("not a proxy\r\n"));
    EXPECT_FALSE(QFile::exists(dialogLog)) << "nothing to ask or tell";
}

// A signal while a modal dialog waits for the user: the dialog is refused (Remove All removes
// nothing), the proxy goes off, the list is saved and the program ends normally.
TEST_F(VeltraneProcess, ASignalWhileADialogIsOpenStillShutsDown)
{
    const QString shown = qEnvironmentVariable("VELTRANE_TEST_SCRATCH") + QStringLiteral("/shown.log");
    const struct
    {
        const char* open;
        const char* dialogClass;
    } dialogs[] = {{"add", "frmAddProxy"}, {"removeall", "QMessageBox"}};
    for (const auto& dialog : dialogs) {
        SCOPED_TRACE(dialog.open);
        const QByteArray list("10.1.2.3:80\r\n10.1.2.4:8080\r\n");
        write(backup, list);
        QFile::remove(shown);
        QProcess* veltrane = start({QStringLiteral("VELTRANE_TEST_OPEN=") + QLatin1String(dialog.open),
                                    QStringLiteral("VELTRANE_TEST_SHOWN_LOG=") + shown,
                                    QStringLiteral("VELTRANE_TEST_DIALOG_LOG=")});
        ASSERT_TRUE(waitFor([&] { return read(shown).contains(dialog.dialogClass); })) << read(shown).data();
        setProxyOn();

        signal(veltrane, SIGTERM);
        ASSERT_TRUE(endsWithin(veltrane, 20000));
        EXPECT_EQ(veltrane->exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(veltrane->exitCode(), 0);
        EXPECT_EQ(proxyMode(), QStringLiteral("'none'"));
        EXPECT_EQ(read(backup), list);
    }
}

// --help and --version answer in the terminal and end: no window, so the proxy another program set
// stays on and no list is read or locked.
TEST_F(VeltraneProcess, HelpAndVersionAnswerWithoutOpeningTheWindow)
{
    const QString program = programFolder + QStringLiteral("/installed/Veltrane");
    ASSERT_TRUE(QDir().mkpath(QFileInfo(program).path()));
    QFile::remove(program);
    ASSERT_TRUE(QFile::copy(qEnvironmentVariable("VELTRANE_EXE"), program));
    const struct
    {
        QStringList arguments;
        const char* start;
        const char* contains;
    } cases[] = {
        {{QStringLiteral("--help")}, "Usage: Veltrane", "--version"},
        {{QStringLiteral("-h")}, "Usage: Veltrane", "GNU General Public License"},
        {{QStringLiteral("--version")}, "Veltrane 1.", "GPLv3+: GNU GPL version 3 or later"},
        {{QStringLiteral("-platform"), QStringLiteral("offscreen"), QStringLiteral("--version")},
         "Veltrane 1.",
         "NO WARRANTY"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        setProxyOn();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("VELTRANE_PROXY_STORE"), QStringLiteral("gnome"));
        QProcess* veltrane = launch(program, c.arguments, env);
        ASSERT_TRUE(endsWithin(veltrane, 10000)) << "it opened the window";
        EXPECT_EQ(veltrane->exitCode(), 0);
        const QByteArray out = veltrane->readAllStandardOutput();
        EXPECT_TRUE(out.startsWith(c.start)) << out.data();
        EXPECT_TRUE(out.contains(c.contains)) << out.data();
        EXPECT_EQ(proxyMode(), QStringLiteral("'manual'")) << "the window's start would turn it off";
        EXPECT_FALSE(QFile::exists(QFileInfo(program).path() + QStringLiteral("/.proxy_backup.txt.lock")));
    }
}

TEST_F(VeltraneProcess, TheInstalledProgramIgnoresTheTestVariables)
{
    const QString prefix = qEnvironmentVariable("VELTRANE_TEST_SCRATCH") + QStringLiteral("/prefix");
    QProcess install;
    install.setProcessChannelMode(QProcess::ForwardedChannels);
    install.start(qEnvironmentVariable("CMAKE_COMMAND"),
                  {QStringLiteral("--install"), qEnvironmentVariable("VELTRANE_BUILD_DIR"),
                   QStringLiteral("--component"), QStringLiteral("program"), QStringLiteral("--prefix"),
                   prefix});
    ASSERT_TRUE(install.waitForFinished(60000));
    ASSERT_EQ(install.exitCode(), 0);
    const QString installed = prefix + QStringLiteral("/bin/Veltrane");
    ASSERT_TRUE(QFile::exists(installed));
    // Neither the installed program nor the one scripts/run.sh starts carries a trace of the seams.
    for (const char* seam : {"VELTRANE_TEST_DIALOG_LOG", "VELTRANE_TEST_STORE"}) {
        for (const QString& program : {installed, qEnvironmentVariable("VELTRANE_EXE")})
            EXPECT_FALSE(read(program).contains(seam)) << seam << " in " << program.toStdString();
        EXPECT_TRUE(read(exe).contains(seam)) << "the search would find " << seam;
    }

    // Its store variable names real stores only: with the name of a test store it still turns the
    // GNOME settings off at start (a memory store would leave them on, a refusing one keep them on).
    for (const QString& seam : {QStringLiteral("memory"), QStringLiteral("refuse")}) {
        SCOPED_TRACE(seam.toStdString());
        setProxyOn();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("VELTRANE_PROXY_STORE"), seam);
        QProcess* program = launch(installed, {}, env);
        EXPECT_TRUE(waitFor([] { return proxyMode() == QStringLiteral("'none'"); }))
            << "mode " << proxyMode().toStdString();
        signal(program, SIGTERM);
        ASSERT_TRUE(endsWithin(program, 20000));
    }

    // As a second instance it must show its refusal in a box that waits for the user, not answer it.
    QProcess* first = start();
    ASSERT_TRUE(waitFor([&] { return lockHeld(); }));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("VELTRANE_PROXY_STORE"), QStringLiteral("gnome"));
    env.insert(QStringLiteral("VELTRANE_TEST_DIALOG_LOG"), dialogLog);
    QProcess* second = launch(installed, {}, env);
    EXPECT_FALSE(endsWithin(second, 2000)) << "the refusal waits on screen";
    EXPECT_FALSE(QFile::exists(dialogLog));

    signal(second, SIGTERM); // closes the box as its OK would
    ASSERT_TRUE(endsWithin(second, 20000));
    EXPECT_EQ(second->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second->exitCode(), 0);
    EXPECT_FALSE(QFile::exists(dialogLog));
    EXPECT_EQ(first->state(), QProcess::Running);
    signal(first, SIGTERM);
    EXPECT_TRUE(endsWithin(first, 20000));
}

TEST_F(UnprivilegedProcess, AProgramFolderTheUserCannotWriteKeepsTheListInTheUsersFolder)
{
    const QByteArray shipped("10.1.2.3:80\r\nnot a proxy\r\n10.1.2.4:8080\r\n");
    write(beside, shipped);
    if (::geteuid() != 0)
        ::chmod(QFile::encodeName(installed).constData(), 0555);
    ASSERT_FALSE(QFileInfo::exists(user.home + QStringLiteral("/.local")));

    runOnce([] { return true; });
    EXPECT_EQ(read(user.userFile), QByteArray("10.1.2.3:80\r\n10.1.2.4:8080\r\n"));
    EXPECT_EQ(read(beside), shipped) << "the file beside the program keeps every line";

    // The user's copy changes (as it would by the list commands); the next start must read that copy.
    QThread::msleep(20);
    {
        QFile file(user.userFile);
        ASSERT_TRUE(file.open(QIODevice::Append));
        file.write("10.1.2.5:81\r\n");
    }
    runOnce([] { return true; });
    EXPECT_EQ(read(user.userFile), QByteArray("10.1.2.3:80\r\n10.1.2.4:8080\r\n10.1.2.5:81\r\n"));
    EXPECT_EQ(read(beside), shipped);
    EXPECT_FALSE(QFile::exists(user.dialogLog)) << "nothing went wrong, nothing to tell";
}

// A backup file the user cannot read is left exactly as it is; the user is told once where the
// list of this run went, and the next start reads that list.
TEST_F(UnprivilegedProcess, AnUnreadableBackupFileIsLeftUntouchedAndTheUserIsTold)
{
    user.own(installed);
    const QByteArray original("10.1.2.3:80\r\n10.1.2.4:8080\r\n");
    write(beside, original);
    user.own(beside);
    ASSERT_EQ(::chmod(QFile::encodeName(beside).constData(), 0), 0);
    const auto lastChange = QFileInfo(beside).lastModified();

    runOnce([&] { return QFile::exists(user.dialogLog); });
    const QList<QByteArray> told = read(user.dialogLog).split('\n');
    ASSERT_EQ(told.size(), 2) << read(user.dialogLog).data(); // one line and its end
    EXPECT_TRUE(told[0].startsWith("exclamation|Veltrane|The proxy list file " + beside.toUtf8() +
                                   " could not be read: Permission denied."))
        << told[0].data();
    EXPECT_TRUE(told[0].contains(user.userFile.toUtf8())) << told[0].data();
    EXPECT_TRUE(QFile::exists(user.userFile));
    EXPECT_EQ(read(user.userFile), QByteArray()) << "this run's list, empty";

    QThread::msleep(20);
    write(user.userFile, "10.1.2.9:99\r\n"); // as if the list had been edited during the run
    runOnce([] {
        QThread::msleep(1500); // time for a message to come, if one were due
        return true;
    });
    EXPECT_EQ(read(user.dialogLog).count('\n'), 1) << "told once, not at every start";
    EXPECT_EQ(read(user.userFile), QByteArray("10.1.2.9:99\r\n"))
        << "the next start read the list saved last";

    EXPECT_EQ(modeOf(beside), 0u);
    EXPECT_EQ(QFileInfo(beside).lastModified(), lastChange);
    if (::geteuid() != 0)
        ::chmod(QFile::encodeName(beside).constData(), 0400);
    EXPECT_EQ(read(beside), original) << "byte for byte";
}

// The list that went elsewhere while the backup file could not be read goes on being saved there once
// the user has mended the file's permissions (which leaves its time as it was): the mended file was
// not read, and replacing it would destroy the list it holds.
TEST_F(UnprivilegedProcess, AMendedBackupFileIsNotOverwrittenByTheListSavedElsewhere)
{
    user.own(installed);
    const QByteArray original("10.1.2.3:80\r\n10.1.2.4:8080\r\n");
    write(beside, original);
    user.own(beside);
    ASSERT_EQ(::chmod(QFile::encodeName(beside).constData(), 0), 0);

    runOnce([&] { return QFile::exists(user.dialogLog); });
    ASSERT_TRUE(QFile::exists(user.userFile));
    QThread::msleep(20);
    write(user.userFile, "10.1.2.9:99\r\n"); // as if the list had been edited during the run
    ASSERT_EQ(::chmod(QFile::encodeName(beside).constData(), 0644), 0);

    runOnce([] { return true; });
    EXPECT_EQ(read(beside), original) << "byte for byte";
    EXPECT_EQ(read(user.userFile), QByteArray("10.1.2.9:99\r\n"))
        << "the list read is saved where it was read";
    EXPECT_EQ(read(user.dialogLog).count('\n'), 1) << "nothing more to tell";
}

} // namespace
