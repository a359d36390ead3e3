// The address box's completion: typed addresses, visited pages and the file system.
#include "browser/AddressCompleter.h"
#include "browser/AddressHistory.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

TEST(AddressCompleter, OffersTypedThenVisitedAddressesThatBeginWithTheText)
{
    AddressHistory history;
    QLineEdit box;
    AddressCompleter completer(&history, &box);
    history.addVisited(QStringLiteral("http://veltrane.test/visited"));
    history.addTyped(QStringLiteral("http://veltrane.test/older"));
    history.addTyped(QStringLiteral("http://other.test/"));
    history.addTyped(QStringLiteral("http://veltrane.test/newer"));
    history.addTyped(QStringLiteral("http://veltrane.test/visited")); // typed too: offered once

    EXPECT_EQ(completer.offersFor(QStringLiteral("http://VELTRANE")),
              (QStringList{QStringLiteral("http://veltrane.test/visited"),
                           QStringLiteral("http://veltrane.test/newer"),
                           QStringLiteral("http://veltrane.test/older")}));
    EXPECT_TRUE(completer.offersFor(QString()).isEmpty());
    EXPECT_TRUE(completer.offersFor(QStringLiteral("http://veltrane.test/newer")).isEmpty())
        << "the text itself is no offer";
}

TEST(AddressCompleter, OffersTheEntriesOfTheFolderATypedPathPointsInto)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    ASSERT_TRUE(QDir(folder.path()).mkdir(QStringLiteral("pages")));
    QFile(folder.filePath(QStringLiteral("page.html"))).open(QIODevice::WriteOnly);
    QFile(folder.filePath(QStringLiteral("other.txt"))).open(QIODevice::WriteOnly);

    AddressHistory history;
    QLineEdit box;
    AddressCompleter completer(&history, &box);
    const QString base = folder.path() + QStringLiteral("/");
    EXPECT_EQ(completer.offersFor(base + QStringLiteral("pa")),
              (QStringList{base + QStringLiteral("pages/"), base + QStringLiteral("page.html")}));
    EXPECT_EQ(completer.offersFor(QStringLiteral("file://") + base + QStringLiteral("o")),
              QStringList{QStringLiteral("file://") + base + QStringLiteral("other.txt")});
    EXPECT_TRUE(completer.offersFor(QStringLiteral("pa")).isEmpty()) << "not a path";
}

} // namespace
