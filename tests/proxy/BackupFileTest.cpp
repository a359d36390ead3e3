// Where the list is read from and saved to, decided at start from what is on the disk.
#include "app/BackupFile.h"

#include <chrono>
#include <filesystem>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class BackupFilePlaces : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(root.isValid());
        program = root.filePath(QStringLiteral("program"));
        user = root.filePath(QStringLiteral("data/deeper/Veltrane"));
        ASSERT_TRUE(QDir().mkpath(program));
        beside = program + QStringLiteral("/proxy_backup.txt");
        inUser = user + QStringLiteral("/proxy_backup.txt");
        spare = user + QStringLiteral("/proxy_backup-2.txt");
    }

    // A file at the path, modified `age` seconds ago.
    void file(const QString& path, int age) const
    {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("10.1.2.3:80\r\n");
        f.close();
        setAge(path, age);
    }

    // Something that cannot be read as a file; root reads any file, but not a folder.
    void unreadable(const QString& path, int age) const
    {
        ASSERT_TRUE(QDir().mkpath(path));
        setAge(path, age);
    }

    static void setAge(const QString& path, int seconds)
    {
        std::filesystem::last_write_time(path.toStdString(), std::filesystem::file_time_type::clock::now() -
                                                                 std::chrono::seconds(seconds));
    }

    QString setAsideBeside() const { return program + QStringLiteral("/proxy_backup_set_aside.txt"); }
    QString setAsideInUser() const { return user + QStringLiteral("/proxy_backup_set_aside.txt"); }

    QTemporaryDir root;
    QString program, user, beside, inUser, spare;
};

struct Expected
{
    QString read, write, fallback, setAside;
};

void expectPlaces(const BackupFile& file, const Expected& expected)
{
    EXPECT_EQ(file.readPath.toStdString(), expected.read.toStdString());
    EXPECT_EQ(file.writePath.toStdString(), expected.write.toStdString());
    EXPECT_EQ(file.fallbackPath.toStdString(), expected.fallback.toStdString());
    EXPECT_EQ(file.setAsidePath.toStdString(), expected.setAside.toStdString());
}

TEST_F(BackupFilePlaces, AFirstRunSavesBesideAWritableProgramOrElseInTheUsersFolder)
{
    expectPlaces(BackupFile::locate(program, user, true), {QString(), beside, inUser, QString()});
    EXPECT_FALSE(QFileInfo::exists(user)) << "nothing is made that is not needed";

    expectPlaces(BackupFile::locate(program, user, false), {QString(), inUser, spare, QString()});
    EXPECT_TRUE(QFileInfo(user).isDir()) << "the user's folder is made with its parents";
}

TEST_F(BackupFilePlaces, TheFileSavedLastIsRead)
{
    file(beside, 100);
    expectPlaces(BackupFile::locate(program, user, true), {beside, beside, inUser, setAsideBeside()});
    // A program folder the user cannot write: the shipped list is read, and saved to the user's folder,
    // so the file read is never replaced and keeps all its lines.
    expectPlaces(BackupFile::locate(program, user, false), {beside, inUser, spare, QString()});

    // The list goes back to the file it was read from, even where the program's folder could take
    // it: the older list there was not read and must not be replaced by this one.
    file(inUser, 10);
    expectPlaces(BackupFile::locate(program, user, false), {inUser, inUser, spare, setAsideInUser()});
    expectPlaces(BackupFile::locate(program, user, true), {inUser, inUser, beside, setAsideInUser()});

    file(beside, 1);
    expectPlaces(BackupFile::locate(program, user, true), {beside, beside, inUser, setAsideBeside()});

    file(spare, 0);
    expectPlaces(BackupFile::locate(program, user, false), {spare, spare, inUser, setAsideInUser()});
    expectPlaces(BackupFile::locate(program, user, true), {spare, spare, beside, setAsideInUser()});
}

TEST_F(BackupFilePlaces, AFileThatCannotBeReadIsNeverAPlaceToSave)
{
    unreadable(beside, 10);
    expectPlaces(BackupFile::locate(program, user, true), {beside, inUser, spare, QString()});

    unreadable(inUser, 5);
    expectPlaces(BackupFile::locate(program, user, false), {inUser, spare, QString(), QString()});

    unreadable(spare, 1);
    expectPlaces(BackupFile::locate(program, user, false), {spare, QString(), QString(), QString()});
}

TEST_F(BackupFilePlaces, AFileFoundUnreadableWhileReadingIsLeftAlone)
{
    file(beside, 10);
    BackupFile besideProgram = BackupFile::locate(program, user, true);
    besideProgram.leaveAlone(beside);
    expectPlaces(besideProgram, {beside, inUser, spare, QString()});

    file(inUser, 1);
    BackupFile inUsersFolder = BackupFile::locate(program, user, false);
    inUsersFolder.leaveAlone(inUser);
    expectPlaces(inUsersFolder, {inUser, spare, QString(), QString()});
}

} // namespace
