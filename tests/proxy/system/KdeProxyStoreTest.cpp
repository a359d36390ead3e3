/*
 * Runs KdeProxyStore on real files in a temporary folder: a test prepares a kioslaverc or leaves
 * it out, calls apply with options for a proxy or for a direct connection, and then looks at what
 * is on disk. Writing and announcing are separate steps, apply first and settingsChanged after it.
 * Only the last test uses the session bus, where a second connection listens for the signal; its
 * listener is a QObject declared in this source file, so the moc output is included at the end.
 */
#include "proxy/system/KdeProxyStore.h"

#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QObject>
#include <QSignalSpy>
#include <QTemporaryDir>

#include "proxy/system/ProxyOptionList.h"

using veltrane::KdeProxyStore;
using veltrane::ProxyOptionList;

namespace {

// The edited group stands between others and holds a comment and keys that apply does not set, so
// anything lost or moved in the rewrite shows up.
const QByteArray Existing = "[$Version]\nupdate_info=kio.upd:x\n\n"
                            "[Cache]\nUseCache=false\n\n"
                            "[Proxy Settings]\n"
                            "# set by the admin\n"
                            "ProxyType=2\n"
                            "Proxy Config Script=http://wpad/wpad.dat\n"
                            "socksProxy=socks://9.9.9.9 1080\n"
                            "\n"
                            "[UserAgent]\nSendUserAgent=true\n";

QByteArray readFile(const QString& path)
{
    QFile f(path);
    // EXPECT and not ASSERT, because ASSERT returns without a value and so compiles only in void
    // functions.
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
    return f.readAll();
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    // The file is closed, and with that flushed, when f goes out of scope, so the store finds the
    // full content once this returns.
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

// A session bus connection that none of the stores share.
QDBusConnection observerBus()
{
    // The name identifies the connection: the signal test closes it by passing the same string to
    // disconnectFromBus.
    return QDBusConnection::connectToBus(QDBusConnection::SessionBus,
                                         QStringLiteral("veltrane-kio-observer"));
}

// GoogleTest builds a new fixture for each test, so every test starts with an empty folder of its
// own, which QTemporaryDir removes afterwards.
class KdeProxyStoreTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }

    // The stores are given the folder, not this path; they add the file name themselves.
    QString path() const { return dir.filePath(QStringLiteral("kioslaverc")); }

    QTemporaryDir dir;
    static constexpr KdeProxyStore::SignalBus noBus = KdeProxyStore::SignalBus::None;
};

TEST_F(KdeProxyStoreTest, SetWritesTheProxyGroupAndKeepsTheRest)
{
    writeFile(path(), Existing);
    KdeProxyStore store(dir.path().toStdString(), noBus);

    ASSERT_TRUE(store.apply(ProxyOptionList::forProxy("", "10.1.2.3:80"))) << store.lastError();

    // ProxyType changes from 2 to 1 on its own line. The five keys the group lacked follow its
    // last entry, before the blank line, and the script and SOCKS entries stay as they were.
    EXPECT_EQ(readFile(path()), QByteArray("[$Version]\nupdate_info=kio.upd:x\n\n"
                                           "[Cache]\nUseCache=false\n\n"
                                           "[Proxy Settings]\n"
                                           "# set by the admin\n"
                                           "ProxyType=1\n"
                                           "Proxy Config Script=http://wpad/wpad.dat\n"
                                           "socksProxy=socks://9.9.9.9 1080\n"
                                           "httpProxy=http://10.1.2.3 80\n"
                                           "httpsProxy=http://10.1.2.3 80\n"
                                           "ftpProxy=http://10.1.2.3 80\n"
                                           "ReversedException=false\n"
                                           "NoProxyFor=local\n"
                                           "\n"
                                           "[UserAgent]\nSendUserAgent=true\n"));
}

TEST_F(KdeProxyStoreTest, OffSetsOnlyTheProxyTypeToNone)
{
    writeFile(path(), Existing);
    KdeProxyStore store(dir.path().toStdString(), noBus);
    // Starts from a proxy that is on, so that there are server entries which switching off could
    // wrongly remove.
    ASSERT_TRUE(store.apply(ProxyOptionList::forProxy("", "10.1.2.3:80")));
    // The expected text is taken from the file just written, so only the one digit of ProxyType
    // may differ.
    QByteArray expected = readFile(path());
    expected.replace("ProxyType=1", "ProxyType=0");

    EXPECT_TRUE(store.apply(ProxyOptionList::forDirect("")));
    EXPECT_EQ(readFile(path()), expected);
    // Switching off twice must succeed as well and leave the same bytes.
    EXPECT_TRUE(store.apply(ProxyOptionList::forDirect("")));
    EXPECT_EQ(readFile(path()), expected);
}

TEST_F(KdeProxyStoreTest, CreatesTheFileAndItsFolderInXdgConfigHome)
{
    const QString config = dir.filePath(QStringLiteral("config"));
    const QByteArray saved = qgetenv("XDG_CONFIG_HOME");
    // Must be set before the store is built, because a store without a folder argument takes its
    // place from this variable. The "config" folder does not exist yet, so apply has to create it.
    qputenv("XDG_CONFIG_HOME", config.toUtf8());
    KdeProxyStore store({}, noBus);
    EXPECT_EQ(store.filePath(), (config + QStringLiteral("/kioslaverc")).toStdString());

    EXPECT_TRUE(store.apply(ProxyOptionList::forProxy("", "10.1.2.3:80")));
    qputenv("XDG_CONFIG_HOME", saved);

    EXPECT_EQ(readFile(config + QStringLiteral("/kioslaverc")),
              QByteArray("[Proxy Settings]\nProxyType=1\nhttpProxy=http://10.1.2.3 80\n"
                         "httpsProxy=http://10.1.2.3 80\nftpProxy=http://10.1.2.3 80\n"
                         "ReversedException=false\nNoProxyFor=local\n"));
}

TEST_F(KdeProxyStoreTest, AFileThatCannotBeReadIsLeftAloneAndRefused)
{
    // A folder where the file should be: it cannot be read, so it must not be replaced.
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("kioslaverc")));
    KdeProxyStore store(dir.path().toStdString(), noBus);

    EXPECT_FALSE(store.apply(ProxyOptionList::forDirect("")));
    // The caller learns the reason only through lastError, so a refusal must leave a text there.
    EXPECT_FALSE(store.lastError().empty());
    EXPECT_TRUE(QFileInfo(path()).isDir());
}

TEST_F(KdeProxyStoreTest, AnUnusablePortIsRefusedAndTheFileKept)
{
    writeFile(path(), Existing);
    KdeProxyStore store(dir.path().toStdString(), noBus);

    // The address has no port. The refusal must come before anything is written, which the
    // comparison with the old bytes checks.
    EXPECT_FALSE(store.apply(ProxyOptionList::forProxy("", "10.1.2.3")));
    EXPECT_EQ(readFile(path()), Existing);
}

TEST_F(KdeProxyStoreTest, WithoutASessionBusTheFileDecides)
{
    KdeProxyStore store(dir.path().toStdString(), noBus);
    EXPECT_TRUE(store.apply(ProxyOptionList::forProxy("", "10.1.2.3:80")));
    store.settingsChanged(); // skipped quietly
    store.refresh();
    EXPECT_TRUE(QFile::exists(path()));
}

TEST_F(KdeProxyStoreTest, ALinkStaysALinkAndTheFileKeepsItsMode)
{
    const QString real = dir.filePath(QStringLiteral("real-kioslaverc"));
    writeFile(real, Existing);
    ASSERT_TRUE(QFile::setPermissions(real, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                QFileDevice::ReadGroup));
    // path() is now a link to the real file, and the store is only told about the folder that
    // holds the link.
    ASSERT_TRUE(QFile::link(real, path()));
    KdeProxyStore store(dir.path().toStdString(), noBus);

    ASSERT_TRUE(store.apply(ProxyOptionList::forProxy("", "10.1.2.3:80"))) << store.lastError();

    // Renaming a new file over path() would have put a plain file in place of the link and left
    // the real one with its old content.
    EXPECT_TRUE(QFileInfo(path()).isSymLink());
    EXPECT_TRUE(readFile(real).contains("\nhttpProxy=http://10.1.2.3 80\n"));
    // Qt reports the rights of the owner and of the current user separately. The test runs as the
    // owner, so the three flags set above read back as five.
    EXPECT_EQ(QFile::permissions(real) & 0x7777, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                     QFileDevice::ReadUser | QFileDevice::WriteUser |
                                                     QFileDevice::ReadGroup);
    // The two entries are the link and its target. Hidden files are listed too, so a leftover
    // whose name starts with a dot would be counted.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System).size(), 2)
        << "no temporary file is left";
}

TEST_F(KdeProxyStoreTest, ARollbackRemovesAFileThatWasNotThereAndRestoresOneThatWas)
{
    KdeProxyStore store(dir.path().toStdString(), noBus);
    // Has to be taken before apply, since it captures the state to return to. Here that state is
    // "no file", so running it removes what apply created.
    const veltrane::SystemProxyStore::Rollback none = store.saveForRollback();
    ASSERT_TRUE(store.apply(ProxyOptionList::forProxy("", "10.1.2.3:80")));
    ASSERT_TRUE(none());
    EXPECT_FALSE(QFileInfo::exists(path()));

    writeFile(path(), Existing);
    // Taken anew, because the first rollback stands for a folder without the file.
    const veltrane::SystemProxyStore::Rollback existing = store.saveForRollback();
    ASSERT_TRUE(store.apply(ProxyOptionList::forProxy("", "10.1.2.3:80")));
    ASSERT_TRUE(existing());
    EXPECT_EQ(readFile(path()), Existing);
}

// Receives KIO's reparse signal the way KIO's scheduler does: any sender, by path, interface, member.
class ReparseListener : public QObject
{
    Q_OBJECT
public:
    // Collects the argument of every signal, so that extra ones are noticed as well.
    QStringList received;
public Q_SLOTS:
    // The connection below finds this slot by its text signature through moc. If name or parameter
    // type change here alone, the code still compiles and connect returns false at run time.
    void reparse(const QString& protocol)
    {
        received << protocol;
        Q_EMIT got();
    }
Q_SIGNALS:
    // Gives QSignalSpy something to wait for, since the D-Bus signal itself is no member of a
    // QObject here.
    void got();
};

TEST_F(KdeProxyStoreTest, SettingsChangedSendsKiosReparseSignal)
{
    // The listener must be connected before the store sends: D-Bus does not keep signals for those
    // who come later.
    QDBusConnection observer = observerBus();
    if (!observer.isConnected()) {
        GTEST_SKIP() << "no session bus (scripts/test.sh runs the tests inside dbus-run-session)";
    }
    ReparseListener listener;
    ASSERT_TRUE(
        observer.connect(QString(), QStringLiteral("/KIO/Scheduler"), QStringLiteral("org.kde.KIO.Scheduler"),
                         QStringLiteral("reparseSlaveConfiguration"), &listener, SLOT(reparse(QString))));
    QSignalSpy got(&listener, &ReparseListener::got);

    KdeProxyStore store(dir.path().toStdString(), KdeProxyStore::SignalBus::Session);
    ASSERT_TRUE(store.apply(ProxyOptionList::forProxy("", "10.1.2.3:80")));
    store.settingsChanged();

    // The count is checked first because wait only notices signals that arrive after it starts.
    // Had the signal already come, wait alone would run the full 10 seconds and fail.
    EXPECT_TRUE(got.count() > 0 || got.wait(10000));
    // Comparing the whole list also checks the number: a second signal received by now would make
    // it longer.
    EXPECT_EQ(listener.received, QStringList{QString()});
    QDBusConnection::disconnectFromBus(QStringLiteral("veltrane-kio-observer"));
}

} // namespace

#include "KdeProxyStoreTest.moc"
