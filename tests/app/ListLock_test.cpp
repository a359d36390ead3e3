// The list's save respects the lock of every list file: a file whose lock another Veltrane holds is
// never written, the list goes to the fallback place (whose lock the save then keeps), and the user
// is told which.
#include "app/AppContext.h"
#include "app/ProxyListModel.h"
#include "proxy/InstanceLock.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using veltrane::InstanceLock;

QByteArray contentOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

TEST(ListLock, AListFileAnotherVeltraneHoldsIsNeverWritten)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    BackupFile places;
    places.writePath = folder.filePath(QStringLiteral("program/proxy_backup.txt"));
    places.fallbackPath = folder.filePath(QStringLiteral("user/proxy_backup.txt"));
    ASSERT_TRUE(QDir().mkpath(folder.filePath(QStringLiteral("program"))));
    {
        QFile other(places.writePath);
        ASSERT_TRUE(other.open(QIODevice::WriteOnly));
        other.write("10.9.9.9:99\r\n");
    }
    // Another Veltrane's lock: a second open file, which flock keeps apart even inside one process.
    InstanceLock otherVeltrane(InstanceLock::For(places.writePath.toStdU16String()));
    ASSERT_EQ(otherVeltrane.tryLock(), InstanceLock::Result::Taken);

    AppContext context(QStringLiteral("VeltraneTest"), places);
    context.proxyList()->append(QStringLiteral("10.1.2.3"), QStringLiteral("80"));
    const QString told = context.saveList();
    EXPECT_TRUE(told.contains(QStringLiteral("another Veltrane running keeps its proxy list there")))
        << told.toStdString();
    EXPECT_TRUE(told.contains(QStringLiteral("It was saved to ") + places.fallbackPath))
        << told.toStdString();
    EXPECT_EQ(contentOf(places.writePath), QByteArray("10.9.9.9:99\r\n")) << "the other's list is whole";
    EXPECT_EQ(contentOf(places.fallbackPath), QByteArray("10.1.2.3:80\r\n"));
    EXPECT_TRUE(InstanceLock::HeldByAnother(InstanceLock::For(places.fallbackPath.toStdU16String())))
        << "the save keeps the lock of the file it wrote";

    // Once the other has ended, the list goes where it belongs.
    otherVeltrane.unlock();
    EXPECT_EQ(context.saveList(), QString());
    EXPECT_EQ(contentOf(places.writePath), QByteArray("10.1.2.3:80\r\n"));
}

} // namespace
