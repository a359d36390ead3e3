// Where the instance lock lives decides who can hold or fake it.
#include "app/SingleInstance.h"

#include <sys/stat.h>

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Both hooks exist because XDG_RUNTIME_DIR belongs to the whole process: a value set by one test
// would otherwise reach the tests that run after it.
class RuntimeFolder : public ::testing::Test
{
protected:
    void SetUp() override { saved = qgetenv("XDG_RUNTIME_DIR"); }
    void TearDown() override { qputenv("XDG_RUNTIME_DIR", saved); }
    QByteArray saved;
};

TEST_F(RuntimeFolder, TheLockIsKeptOnlyInAFolderNoOtherUserCanWrite)
{
    QTemporaryDir runtime;
    ASSERT_TRUE(runtime.isValid());
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);

    // Even 0755, which lets others read and enter but not write, is expected to fall back to the
    // cache folder; of these modes just 0700 keeps the runtime folder.
    const struct
    {
        mode_t mode;
        bool usesRuntimeFolder;
    } cases[] = {{0700, true}, {0755, false}, {0777, false}, {01777, false}};
    for (const auto& c : cases) {
        // The trace prints the mode in decimal, so 0700 shows as 448 and 01777 as 1023.
        SCOPED_TRACE(c.mode);
        ASSERT_EQ(::chmod(QFile::encodeName(runtime.path()).constData(), c.mode), 0);
        // A fresh object for each mode, asked for its path without taking the lock.
        const QString folder =
            QFileInfo(SingleInstance(QStringLiteral("Veltrane")).lockPath()).absolutePath();
        EXPECT_EQ(folder,
                  c.usesRuntimeFolder ? QDir(runtime.path()).absolutePath() : QDir(cache).absolutePath());
    }

    qputenv("XDG_RUNTIME_DIR", "/tmp");
    EXPECT_EQ(QFileInfo(SingleInstance(QStringLiteral("Veltrane")).lockPath()).absolutePath(),
              QDir(cache).absolutePath())
        << "a shared folder such as /tmp is never used";
}

TEST(SingleInstance, OnlyOneHolderAtATimeAndTheLockIsFreeAgainAfterIt)
{
    // Held by pointer so that the lock can be released in mid-test, while `second` lives on and
    // tries again.
    auto first = std::make_unique<SingleInstance>(QStringLiteral("VeltraneLockTest"));
    ASSERT_TRUE(first->tryLock());
    SingleInstance second(QStringLiteral("VeltraneLockTest"));
    EXPECT_FALSE(second.tryLock());
    SingleInstance otherProgram(QStringLiteral("OtherProgram"));
    EXPECT_TRUE(otherProgram.tryLock()) << "the lock is per program";
    first.reset();
    EXPECT_TRUE(second.tryLock());
}

} // namespace
