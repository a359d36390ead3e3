// "Import Proxies..." in the window: the menus, the preview's counts against the list, Add, Cancel,
// the clipboard, refusals, and the window closing while a scan runs.
#include "../app/MainWindowFixture.h"

#include "app/CommonDialog.h"
#include "app/frmImport.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <cstdlib>

namespace {

class ImportWindow : public MainWindowFixture
{
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        window = openWindow();
    }

    QStringList entries() const
    {
        QStringList texts;
        for (int row = 0; row < list()->count(); ++row)
            texts << list()->proxyText(row);
        return texts;
    }

    QString writeFile(const char* name, const QByteArray& content)
    {
        const QString path = folder.filePath(QString::fromLatin1(name));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
        return path;
    }

    frmImport* openImport(const char* item = "mnuImport")
    {
        action(window, item)->trigger();
        auto* dialog = window->findChild<frmImport*>(QStringLiteral("frmImport"));
        EXPECT_NE(dialog, nullptr);
        if (dialog) {
            EXPECT_TRUE(dialog->isVisible());
            EXPECT_TRUE(dialog->isModal());
        }
        return dialog;
    }

    // Clicks a source button and waits for the scan to end (bounded).
    static void scanWith(frmImport* dialog, const char* button)
    {
        QSignalSpy ended(dialog, &frmImport::scanEnded);
        child<QPushButton>(dialog, button)->click();
        ASSERT_TRUE(ended.count() > 0 || ended.wait(20000));
    }

    static QString text(const frmImport* dialog, const char* label)
    {
        return child<QLabel>(dialog, label)->text();
    }

    static QStringList notTaken(const frmImport* dialog) { return items(dialog, "lstNotTaken"); }

    static QStringList items(const frmImport* dialog, const char* list)
    {
        QStringList lines;
        const auto* box = child<QListWidget>(dialog, list);
        for (int i = 0; i < box->count(); ++i)
            lines << box->item(i)->text();
        return lines;
    }

    frmMain* window = nullptr;
};

const QByteArray Page = "<table>\r\n<tr><td>10.1.2.3</td><td>8080</td></tr>\r\n"
                        "<tr><td>Version 1.2.3.4</td></tr>\r\n"
                        "http://user:pw@10.1.2.4:3128/\r\n10.1.2.4:81\r\n10.1.2.5:80\r\n";

TEST_F(ImportWindow, BothMenusHaveTheItem)
{
    const QList<QAction*> file = window->mnuFile()->actions();
    const qsizetype load = file.indexOf(action(window, "mnuLoadProxy"));
    ASSERT_GE(load, 0);
    EXPECT_EQ(file.value(load + 1), action(window, "mnuImport"));
    EXPECT_EQ(action(window, "mnuImport")->text(), QStringLiteral("Import Proxies\u2026"));
    EXPECT_TRUE(window->mnuListview()->actions().contains(action(window, "mnuListImport")));
}

// Like every dialog of the program, in the middle of the whole screen whatever its owner's place.
TEST_F(ImportWindow, OpensCentredOnTheScreen)
{
    window->move(10, 20);
    frmImport* dialog = openImport();
    ASSERT_NE(dialog, nullptr);
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    const QRect frame = dialog->frameGeometry();
    EXPECT_LE(std::abs((frame.left() - screen.left()) - (screen.right() - frame.right())), 1)
        << frame.x() << "," << frame.y() << " " << frame.width() << "x" << frame.height() << " in "
        << screen.width() << "x" << screen.height();
    EXPECT_LE(std::abs((frame.top() - screen.top()) - (screen.bottom() - frame.bottom())), 1);
}

TEST_F(ImportWindow, PreviewCountsAgainstTheListThenAddAppendsTheNewInOrder)
{
    list()->append(QStringLiteral("10.1.2.5"), QStringLiteral("9999"));
    nextFileName = writeFile("page.html", Page);
    frmImport* dialog = openImport();
    ASSERT_NE(dialog, nullptr);
    EXPECT_FALSE(child<QPushButton>(dialog, "cmdAdd")->isEnabled());
    scanWith(dialog, "cmdFromFile");

    EXPECT_EQ(text(dialog, "lblFound"), QStringLiteral("4"));
    EXPECT_EQ(text(dialog, "lblInList"), QStringLiteral("1"));
    EXPECT_EQ(text(dialog, "lblRepeated"), QStringLiteral("1"));
    EXPECT_EQ(text(dialog, "lblNew"), QStringLiteral("2"));
    EXPECT_TRUE(child<QLabel>(dialog, "lblLogins")->isVisibleTo(dialog));
    EXPECT_EQ(text(dialog, "lblLogins"),
              QStringLiteral("1 came with a login (user name and password); logins are not used."));
    EXPECT_EQ(text(dialog, "lblNotTaken"), QStringLiteral("Lines not taken: 1"));
    EXPECT_EQ(notTaken(dialog),
              QStringList{QStringLiteral("Line 3: no port - <tr><td>Version 1.2.3.4</td></tr>")});
    EXPECT_EQ(text(dialog, "lblAdded"), QStringLiteral("Entries to add: 2"));
    EXPECT_EQ(items(dialog, "lstAdded"),
              (QStringList{QStringLiteral("10.1.2.3:8080"), QStringLiteral("10.1.2.4:3128")}));
    EXPECT_FALSE(child<QLabel>(dialog, "lblSocks")->isVisibleTo(dialog));
    EXPECT_EQ(entries(), QStringList{QStringLiteral("10.1.2.5:9999")}) << "nothing changes before Add";

    QPointer<frmImport> guard(dialog);
    child<QPushButton>(dialog, "cmdAdd")->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(guard.isNull()) << "the dialog closes and is freed";
    EXPECT_EQ(entries(), (QStringList{QStringLiteral("10.1.2.5:9999"), QStringLiteral("10.1.2.3:8080"),
                                      QStringLiteral("10.1.2.4:3128")}));
    EXPECT_TRUE(
        window->log()->lines().contains(QStringLiteral("=> Proxies imported from page.html: 2 added..")));
    EXPECT_EQ(window->statusBar()->panelText(2), QStringLiteral("Proxies: 3"));
    EXPECT_TRUE(action(window, "mnuSetRandom")->isEnabled());
}

TEST_F(ImportWindow, CancelChangesNothing)
{
    nextFileName = writeFile("page.html", Page);
    frmImport* dialog = openImport("mnuListImport");
    ASSERT_NE(dialog, nullptr);
    scanWith(dialog, "cmdFromFile");
    EXPECT_TRUE(child<QPushButton>(dialog, "cmdAdd")->isEnabled());
    const QStringList logBefore = window->log()->lines();
    QPointer<frmImport> guard(dialog);
    child<QPushButton>(dialog, "cmdCancel")->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(guard.isNull());
    EXPECT_TRUE(entries().isEmpty());
    EXPECT_EQ(window->log()->lines(), logBefore);
    EXPECT_EQ(window->statusBar()->panelText(2), QStringLiteral("Proxies: 0"));
}

TEST_F(ImportWindow, FromTheClipboard)
{
    QGuiApplication::clipboard()->setText(QStringLiteral("ip;port\n10.1.2.7;8080\n10.1.2.8;0\n"));
    frmImport* dialog = openImport();
    ASSERT_NE(dialog, nullptr);
    scanWith(dialog, "cmdFromClipboard");
    EXPECT_EQ(text(dialog, "lblFound"), QStringLiteral("1"));
    EXPECT_EQ(text(dialog, "lblNew"), QStringLiteral("1"));
    EXPECT_EQ(notTaken(dialog),
              (QStringList{QStringLiteral("Line 1: column header - ip;port"),
                           QStringLiteral("Line 3: port out of range (1 to 65535) - 10.1.2.8;0")}));
    child<QPushButton>(dialog, "cmdAdd")->click();
    EXPECT_EQ(entries(), QStringList{QStringLiteral("10.1.2.7:8080")});
    EXPECT_TRUE(
        window->log()->lines().contains(QStringLiteral("=> Proxies imported from the clipboard: 1 added..")));
}

TEST_F(ImportWindow, ABinaryFileIsRefusedAndNothingIsFoundAddsNothing)
{
    QByteArray binary("10.1.2.3:80\n");
    binary.append(64, '\0');
    nextFileName = writeFile("image.png", binary);
    frmImport* dialog = openImport();
    ASSERT_NE(dialog, nullptr);
    scanWith(dialog, "cmdFromFile");
    EXPECT_EQ(text(dialog, "lblSource"),
              QStringLiteral("\"image.png\" is not a text file (it holds NUL bytes); UTF-16 text needs its "
                             "byte-order mark."));
    EXPECT_FALSE(child<QPushButton>(dialog, "cmdAdd")->isEnabled());

    nextFileName = writeFile("words.txt", "nothing to see\n12:30\n");
    scanWith(dialog, "cmdFromFile");
    EXPECT_EQ(text(dialog, "lblFound"), QStringLiteral("0"));
    EXPECT_FALSE(child<QPushButton>(dialog, "cmdAdd")->isEnabled());
    dialog->reject();
    EXPECT_TRUE(entries().isEmpty());
}

TEST_F(ImportWindow, OnlyTheFirstLinesNotTakenAreListedWithTheTotal)
{
    QByteArray many;
    for (int i = 0; i < 300; ++i)
        many += "no proxy here\n10.1.2.9 is down\n";
    many += "10.1.2.3:80\n";
    nextFileName = writeFile("many.txt", many);
    frmImport* dialog = openImport();
    ASSERT_NE(dialog, nullptr);
    scanWith(dialog, "cmdFromFile");
    EXPECT_EQ(text(dialog, "lblNotTaken"), QStringLiteral("Lines not taken: 300 (the first 200 are shown)"));
    EXPECT_EQ(notTaken(dialog).size(), frmImport::ShownLines);
    dialog->reject();
}

// The preview lists the first entries it will add with their total, names the SOCKS proxies it
// leaves out, and shows no login or password of the lines not taken.
TEST_F(ImportWindow, PreviewListsWhatItAddsNamesSocksAndMasksLogins)
{
    QByteArray content;
    for (int i = 1; i <= 350; ++i)
        content +=
            "10.3." + QByteArray::number(i / 250 + 1) + "." + QByteArray::number(i % 250 + 1) + ":8080\n";
    for (int i = 1; i <= 8; ++i)
        content += "socks5://10.4.1." + QByteArray::number(i) + ":1080\n";
    content += "{\"ip\": \"10.5.1.1\", \"password\": \"Winter2024!\"}\nhttp://bob:Secr3t@10.5.1.2:0/\n";
    nextFileName = writeFile("mixed.txt", content);
    frmImport* dialog = openImport();
    ASSERT_NE(dialog, nullptr);
    scanWith(dialog, "cmdFromFile");
    EXPECT_EQ(text(dialog, "lblAdded"), QStringLiteral("Entries to add: 350 (the first 300 are listed)"));
    const QStringList added = items(dialog, "lstAdded");
    ASSERT_EQ(added.size(), 300);
    EXPECT_EQ(added.front(), QStringLiteral("10.3.1.2:8080"));
    EXPECT_EQ(added.back(), QStringLiteral("10.3.2.51:8080"));
    EXPECT_TRUE(child<QLabel>(dialog, "lblSocks")->isVisibleTo(dialog));
    EXPECT_EQ(text(dialog, "lblSocks"),
              QStringLiteral("8 SOCKS proxies not taken: Veltrane switches HTTP proxies"));
    const QStringList lines = notTaken(dialog);
    EXPECT_TRUE(
        lines.contains(QStringLiteral("Line 359: no port - \"ip\": \"10.5.1.1\", \"password\": \"***\"}")))
        << lines.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(
        lines.contains(QStringLiteral("Line 360: port out of range (1 to 65535) - http://***@10.5.1.2:0/")))
        << lines.join(QLatin1Char('\n')).toStdString();
    for (const QString& line : lines) {
        EXPECT_FALSE(line.contains(QStringLiteral("Winter2024")) || line.contains(QStringLiteral("Secr3t")) ||
                     line.contains(QStringLiteral("bob")))
            << line.toStdString();
    }
    dialog->reject();
}

// A large input is read off the window's thread: the window keeps handling events while it runs,
// and closing the window (or cancelling) during the scan ends the dialog once, without a crash.
TEST_F(ImportWindow, ClosingDuringALongScan)
{
    QByteArray block;
    for (int i = 0; i < 20000; ++i)
        block += "<tr><td>10.1." + QByteArray::number(1 + i / 250 % 250) + "." +
                 QByteArray::number(1 + i % 250) + ":8080</td></tr>\n";
    QByteArray big;
    while (big.size() < 64 * 1024 * 1024)
        big += block;
    nextFileName = writeFile("big.html", big);

    // Cancel while the scan runs: the dialog ends at once as a refusal.
    QPointer<frmImport> cancelled = openImport();
    ASSERT_FALSE(cancelled.isNull());
    child<QPushButton>(cancelled.data(), "cmdFromFile")->click();
    EXPECT_TRUE(cancelled->isScanning());
    child<QPushButton>(cancelled.data(), "cmdCancel")->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(cancelled.isNull());
    EXPECT_TRUE(entries().isEmpty());

    frmImport* dialog = openImport();
    ASSERT_NE(dialog, nullptr);
    child<QPushButton>(dialog, "cmdFromFile")->click();
    EXPECT_TRUE(dialog->isScanning());
    EXPECT_TRUE(child<QProgressBar>(dialog, "prgScan")->isVisibleTo(dialog));
    // The window's thread is free: a posted event runs while the scan goes on.
    bool ran = false;
    QTimer::singleShot(0, window, [&] { ran = true; });
    QTRY_VERIFY_WITH_TIMEOUT(ran, 20000);

    QPointer<frmImport> guard(dialog);
    window->closeQuietly();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(guard.isNull());
    EXPECT_TRUE(entries().isEmpty());
}

} // namespace
