// The address box's completion: typed addresses, visited pages and the file system.
#include "browser/AddressCompleter.h"
#include "browser/AddressHistory.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>

#include <algorithm>
#include <utility>

#include <gtest/gtest.h>

#include <dirent.h>
#include <dlfcn.h>

namespace {

TEST(AddressCompleter, OffersTypedThenVisitedAddressesThatBeginWithTheText)
{
    AddressHistory history;
    QLineEdit box;
    AddressCompleter completer(&history, &box);
    // Visited first but typed last, so this address leads the offers: typed addresses come newest
    // first, and the visited copy is not repeated.
    history.addVisited(QStringLiteral("http://veltrane.test/visited"));
    history.addTyped(QStringLiteral("http://veltrane.test/older"));
    history.addTyped(QStringLiteral("http://other.test/"));
    history.addTyped(QStringLiteral("http://veltrane.test/newer"));
    history.addTyped(QStringLiteral("http://veltrane.test/visited")); // typed too: offered once

    // The comparison ignores letter case, and other.test is left out because it does not begin
    // with the text.
    EXPECT_EQ(completer.offersFor(QStringLiteral("http://VELTRANE")),
              (QStringList{QStringLiteral("http://veltrane.test/visited"),
                           QStringLiteral("http://veltrane.test/newer"),
                           QStringLiteral("http://veltrane.test/older")}));
    // Every address begins with an empty text, yet nothing is offered for it.
    EXPECT_TRUE(completer.offersFor(QString()).isEmpty());
    EXPECT_TRUE(completer.offersFor(QStringLiteral("http://veltrane.test/newer")).isEmpty())
        << "the text itself is no offer";
}

TEST(AddressCompleter, OffersTheEntriesOfTheFolderATypedPathPointsInto)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    ASSERT_TRUE(QDir(folder.path()).mkdir(QStringLiteral("pages")));
    // The temporary QFile creates an empty file and closes it at the end of the statement; only
    // the name matters here.
    QFile(folder.filePath(QStringLiteral("page.html"))).open(QIODevice::WriteOnly);
    QFile(folder.filePath(QStringLiteral("other.txt"))).open(QIODevice::WriteOnly);

    AddressHistory history;
    QLineEdit box;
    AddressCompleter completer(&history, &box);
    const QString base = folder.path() + QStringLiteral("/");
    // The folder is offered with a trailing slash and ahead of the file, although '.' sorts before
    // 's' in plain character order. other.txt does not match "pa".
    EXPECT_EQ(completer.offersFor(base + QStringLiteral("pa")),
              (QStringList{base + QStringLiteral("pages/"), base + QStringLiteral("page.html")}));
    EXPECT_EQ(completer.offersFor(QStringLiteral("file://") + base + QStringLiteral("o")),
              QStringList{QStringLiteral("file://") + base + QStringLiteral("other.txt")});
    EXPECT_TRUE(completer.offersFor(QStringLiteral("pa")).isEmpty()) << "not a path";
}

// Entries read from any folder listing while counting is on: the program's library reads listings
// through readdir64, which this test program takes over and passes on.
int entriesRead = -1; // not counting

} // namespace

// Stands outside the unnamed namespace and has C linkage, so that its symbol carries the plain
// name by which calls are bound to it instead of the C library's function.
extern "C" dirent64* readdir64(DIR* folder)
{
    // RTLD_NEXT finds the next definition after this one, which keeps the function from calling
    // itself. The static makes the lookup happen once.
    static const auto next = reinterpret_cast<dirent64* (*)(DIR*)>(dlsym(RTLD_NEXT, "readdir64"));
    dirent64* entry = next(folder);
    // The null at the end of a listing is not counted, and nothing is counted while the counter is
    // -1.
    if (entry && entriesRead >= 0)
        ++entriesRead;
    return entry;
}

namespace {

// Counts only the entries read during this one call: the counter starts at 0, and exchange returns
// the total while switching counting off again.
int entriesReadFor(const AddressCompleter& completer, const QString& text, QStringList& offers)
{
    entriesRead = 0;
    offers = completer.offersFor(text);
    return std::exchange(entriesRead, -1);
}

TEST(AddressCompleter, AKeystrokeInALargeFolderReadsOnlyThePartOfItsListingItShows)
{
    constexpr int Entries = 20000;
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    for (int i = 0; i < Entries; ++i) {
        // Pads the number to five digits, so 7 becomes entry-00007 and all names have the same
        // length.
        QFile file(folder.filePath(QStringLiteral("entry-%1").arg(i, 5, 10, QLatin1Char('0'))));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    AddressHistory history;
    QLineEdit box;
    AddressCompleter completer(&history, &box);
    const QString base = folder.path() + QStringLiteral("/");

    // Every entry matches: the reading stops at the entries shown.
    QStringList offers;
    // The margin over the 100 offers leaves room for "." and "..", which a listing also returns,
    // and for a little reading ahead.
    EXPECT_LE(entriesReadFor(completer, base + QStringLiteral("entry-"), offers), 110);
    EXPECT_EQ(offers.size(), 100);
    // A listing comes in no particular order, so the offers have to be sorted after they are read.
    EXPECT_TRUE(std::is_sorted(offers.begin(), offers.end()));
    for (const QString& offer : offers)
        EXPECT_TRUE(QFile::exists(offer)) << offer.toStdString();

    // No entry matches: the reading still stops well before the end of the listing.
    const int readForNone = entriesReadFor(completer, base + QStringLiteral("none"), offers);
    EXPECT_TRUE(offers.isEmpty());
    // The lower bound also shows that the counting works; a count stuck at 0 would meet the upper
    // bound below for nothing.
    EXPECT_GT(readForNone, 100) << "the listing was read";
    EXPECT_LT(readForNone, Entries / 2);
}

} // namespace
