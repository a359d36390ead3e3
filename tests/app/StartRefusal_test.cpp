// Whether a start may run: one Veltrane per list file, whatever the environment of each start, and
// a lock that cannot be taken told apart from another instance (named, with a failing exit status).
#include "ProcessFixture.h"

namespace {

using namespace veltrane_test;

// The lock guards the list file, not a folder of the environment: a start with another runtime
// folder, or none, is still a second instance.
TEST_F(VeltraneProcess, AStartWithAnotherRuntimeFolderIsStillASecondInstance)
{
    QProcess* first = start();
    ASSERT_TRUE(waitFor([&] { return lockHeld(); }));

    const QString otherRuntime = qEnvironmentVariable("VELTRANE_TEST_SCRATCH") + QStringLiteral("/runtime2");
    ASSERT_TRUE(QDir().mkpath(otherRuntime));
    for (const QString& runtime : {otherRuntime, QString()}) {
        SCOPED_TRACE(runtime.toStdString());
        QFile::remove(dialogLog);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("VELTRANE_PROXY_STORE"), QStringLiteral("gnome"));
        env.insert(QStringLiteral("VELTRANE_TEST_DIALOG_LOG"), dialogLog);
        if (runtime.isEmpty())
            env.remove(QStringLiteral("XDG_RUNTIME_DIR"));
        else
            env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
        QProcess* second = launch(exe, {}, env);
        ASSERT_TRUE(endsWithin(second, 20000));
        EXPECT_EQ(second->exitCode(), 0);
        EXPECT_EQ(read(dialogLog), MultipleInstancesShown);
    }
    EXPECT_EQ(first->state(), QProcess::Running);
    signal(first, SIGTERM);
    EXPECT_TRUE(endsWithin(first, 20000));
}

// Places where the lock cannot be made or opened, for a user file modes apply to. Each is named in
// the message with the system's reason, and the start fails; none is taken for another instance.
TEST_F(UnprivilegedProcess, ALockThatCannotBeTakenIsNamedAndTheStartFails)
{
    const QString userFolder = user.home + QStringLiteral("/.local/share/Veltrane");
    const QString lockBeside = installed + QStringLiteral("/.proxy_backup.txt.lock");
    const QString lockInUserFolder = userFolder + QStringLiteral("/.proxy_backup.txt.lock");
    const auto programFolderWritable = [&](bool writable) {
        if (::geteuid() == 0) {
            if (writable)
                user.own(installed);
            else
                ASSERT_EQ(::chown(QFile::encodeName(installed).constData(), 0, 0), 0);
        } else {
            ::chmod(QFile::encodeName(installed).constData(), writable ? 0755 : 0555);
        }
    };
    ASSERT_TRUE(QDir().mkpath(user.home + QStringLiteral("/.local/share")));
    user.own(user.home + QStringLiteral("/.local"));
    user.own(user.home + QStringLiteral("/.local/share"));

    const struct
    {
        const char* place;
        bool programFolderWritable;
        std::function<void()> make;
        QString lock;
        const char* reason;
    } cases[] = {
        {"the user's folder is a plain file", false, [&] { write(userFolder, "not a folder"); },
         lockInUserFolder, nullptr},
        {"the user's folder may not be written", false,
         [&] {
             QDir().mkpath(userFolder);
             user.own(userFolder);
             ::chmod(QFile::encodeName(userFolder).constData(), 0555);
         },
         lockInUserFolder, "Permission denied"},
        {"a folder at the lock's place", true, [&] { QDir().mkpath(lockBeside); }, lockBeside,
         "Is a directory"},
        {"a link at the lock's place", true,
         [&] { QFile::link(user.base + QStringLiteral("/elsewhere"), lockBeside); }, lockBeside,
         "Too many levels of symbolic links"},
        {"a lock file the user may not write", true,
         [&] {
             write(lockBeside, "");
             ::chmod(QFile::encodeName(lockBeside).constData(), 0444); // root's file, or the user's read-only
         },
         lockBeside, "Permission denied"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.place);
        programFolderWritable(c.programFolderWritable);
        c.make();
        QFile::remove(user.dialogLog);

        const QString program = installed + QStringLiteral("/Veltrane");
        QProcess* veltrane = launch(user.program(program), user.arguments(program), user.environment());
        ASSERT_TRUE(endsWithin(veltrane, 20000));
        EXPECT_EQ(veltrane->exitStatus(), QProcess::NormalExit);
        EXPECT_NE(veltrane->exitCode(), 0);
        const QByteArray told = read(user.dialogLog);
        EXPECT_TRUE(told.startsWith("exclamation|Veltrane|The lock file " + c.lock.toUtf8() + ", "))
            << told.data();
        if (c.reason)
            EXPECT_TRUE(told.contains(QByteArray("could not be used: ") + c.reason + ".\n")) << told.data();
        EXPECT_FALSE(told.contains("already running")) << told.data();

        // Put back for the next case.
        ::chmod(QFile::encodeName(userFolder).constData(), 0755);
        QFile::remove(lockBeside);
        QDir(lockBeside).removeRecursively();
        QFile::remove(userFolder);
        QDir(userFolder).removeRecursively();
    }
}

} // namespace
