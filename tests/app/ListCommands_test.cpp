// The commands that change the proxy list: add dialog, load, remove, remove all, and the list menu.
#include "MainWindowFixture.h"

#include "app/CommonDialog.h"
#include "app/ProxyListView.h"
#include "app/frmAddProxy.h"

#include <QApplication>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <functional>

namespace {

// The tests work the main window through its buttons and menu items, then compare the list, the
// status bar, the log and the menu state. Answers to dialogs are set in nextFileName or nextAnswer
// before the command; what was shown is read from boxes and shownDialogs after it.
class ListCommands : public MainWindowFixture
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
            texts << list()->address(row) + QLatin1Char('|') + list()->port(row);
        return texts;
    }

    // Each text needs a bar, as both fields are read without a check. The entries go straight to
    // the list, past the dialog's validation and the load's removal of duplicates, so a test can
    // set up entries those would refuse or drop.
    void fill(const QStringList& texts)
    {
        for (const QString& text : texts) {
            const auto fields = text.split(QLatin1Char('|'));
            list()->append(fields[0], fields[1]);
        }
    }

    // Opened without text mode, so the bytes reach the disk as given, line ends included. The file
    // is closed on return, which makes the content complete before a command reads it.
    QString writeListFile(const char* name, const QByteArray& content)
    {
        const QString path = folder.filePath(QString::fromLatin1(name));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
        return path;
    }

    // The old selection is cleared first, so the rows given are the whole selection and an empty
    // list selects nothing.
    void select(const std::vector<int>& rows)
    {
        QItemSelectionModel* selection = window->lstView()->selectionModel();
        selection->clearSelection();
        for (int row : rows)
            selection->select(window->lstView()->model()->index(row, 0),
                              QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }

    // Runs the add dialog: `act` is called with the open dialog, inside its modal loop.
    void withAddDialog(const std::function<void(frmAddProxy*)>& act, const char* opener = "vbButton1")
    {
        bool seen = false;
        // Queued before the click, because the click does not return until the dialog closes. The
        // timer fires inside the dialog's own event loop, where the dialog is the active modal
        // widget.
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<frmAddProxy*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            seen = true;
            act(dialog);
            // A refused proxy or an act that never confirms leaves the dialog open; without this
            // the modal loop would not end and the test would hang.
            if (dialog->isVisible())
                dialog->reject(); // the close box
        });
        // Compared as QByteArray to compare the text and not the pointers. Any opener other than
        // the button is taken as the name of a menu action.
        if (QByteArray(opener) == "vbButton1")
            QTest::mouseClick(child<vbButton>(window, "vbButton1"), Qt::LeftButton);
        else
            action(window, opener)->trigger();
        // The checks in act count only if act ran, so a command that opens no dialog must fail
        // here.
        EXPECT_TRUE(seen);
    }

    frmMain* window = nullptr;
};

TEST_F(ListCommands, AddDialogAddsAValidProxyExactlyAsTyped)
{
    const struct
    {
        const char* ip;
        const char* port;
        const char* entry; // nullptr: refused
    } cases[] = {
        {"10.1.2.3", "80", "10.1.2.3|80"},   {" 10.1.2.3", "080", " 10.1.2.3|080"},
        {"10.1.2.3:80", "", "10.1.2.3:80|"}, // the joined text is what is checked
        {"10.0.0.1", "80", nullptr},         {"10.1.2.3", "0", nullptr},
        {"example.com", "80", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.ip) + " / " + c.port);
        // All cases share one window, so the list and the boxes are emptied to let each case
        // expect exactly one entry or one message.
        list()->removeAll();
        boxes.clear();
        bool stayedOpen = false;
        withAddDialog([&](frmAddProxy* dialog) {
            // Each opening must start blank, with nothing left from the case before.
            EXPECT_TRUE(dialog->txtIP()->text().isEmpty());
            EXPECT_TRUE(dialog->txtPort()->text().isEmpty());
            // Typed key by key, so the input passes through the box's own limits as a user's
            // would. The longest address here has 11 characters, below the limit of 15.
            QTest::keyClicks(dialog->txtIP(), QString::fromLatin1(c.ip));
            QTest::keyClicks(dialog->txtPort(), QString::fromLatin1(c.port));
            dialog->cmdAddProxy()->click();
            // Has to be read inside act, since withAddDialog() closes a dialog that is still open
            // as soon as act returns.
            stayedOpen = dialog->isVisible();
            if (stayedOpen) {
                EXPECT_EQ(dialog->txtIP()->text(), QString::fromLatin1(c.ip)) << "boxes keep what was typed";
                EXPECT_EQ(dialog->txtPort()->text(), QString::fromLatin1(c.port));
            }
        });
        if (c.entry) {
            EXPECT_FALSE(stayedOpen);
            EXPECT_EQ(entries(), QStringList{QString::fromLatin1(c.entry)});
            EXPECT_TRUE(boxes.empty());
            EXPECT_EQ(window->statusBar()->panelText(2), QStringLiteral("Proxies: 1"));
            EXPECT_TRUE(action(window, "mnuSetRandom")->isEnabled());
        } else {
            EXPECT_TRUE(stayedOpen);
            EXPECT_TRUE(entries().isEmpty());
            // Fatal, because the lines below index the first box.
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_EQ(boxes[0].text, QStringLiteral("Invalid Proxy! "));
            EXPECT_EQ(boxes[0].title, QStringLiteral("Invalid"));
            EXPECT_EQ(boxes[0].icon, MessageBox::Icon::Exclamation);
        }
    }
}

TEST_F(ListCommands, AddDialogShapeLimitsAndCloseBox)
{
    withAddDialog(
        [&](frmAddProxy* dialog) {
            EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Veltrane - Add Proxy"));
            EXPECT_TRUE(dialog->isModal());
            EXPECT_EQ(dialog->txtIP()->maxLength(), 15);
            EXPECT_EQ(dialog->txtPort()->maxLength(), 5);
            EXPECT_EQ(dialog->cmdAddProxy()->text(), QStringLiteral("Ok"));
            EXPECT_EQ(child<QLabel>(dialog, "Label1")->text(), QStringLiteral("IP Address:"));
            EXPECT_EQ(child<QLabel>(dialog, "Label2")->text(), QStringLiteral("Port:"));
            QTest::keyClicks(dialog->txtIP(), QStringLiteral("10.1.2.3"));
            QTest::keyClicks(dialog->txtPort(), QStringLiteral("80"));
            // Leaving by the close box adds nothing.
        },
        "mnuAddProxy");
    EXPECT_TRUE(entries().isEmpty());
    EXPECT_FALSE(action(window, "mnuSetRandom")->isEnabled());
}

TEST_F(ListCommands, AddingAnExistingProxyAddsASecondEntry)
{
    fill({"10.1.2.3|80"});
    // The dialog adds a repeated proxy without complaint; duplicates are dropped by the load
    // command instead.
    withAddDialog([&](frmAddProxy* dialog) {
        dialog->txtIP()->setText(QStringLiteral("10.1.2.3"));
        dialog->txtPort()->setText(QStringLiteral("80"));
        dialog->cmdAddProxy()->click();
    });
    // The extra parentheses keep the commas inside the braces from splitting the macro's
    // arguments.
    EXPECT_EQ(entries(), (QStringList{"10.1.2.3|80", "10.1.2.3|80"}));
}

TEST_F(ListCommands, LoadKeepsTheFirstEntryOfEachAddress)
{
    nextFileName = writeListFile("list.txt", "10.1.2.3:80\r\n10.1.2.3:8080\r\n10.1.2.4:80\r\nbad line\r\n");
    action(window, "mnuLoadProxy")->trigger();

    EXPECT_EQ(entries(), (QStringList{"10.1.2.3|80", "10.1.2.4|80"}));
    EXPECT_EQ(window->statusBar()->panelText(2), QStringLiteral("Proxies: 2"));
    EXPECT_TRUE(action(window, "mnuSetRandom")->isEnabled());
    EXPECT_TRUE(boxes.empty());

    ASSERT_EQ(shownDialogs.size(), 1u);
    EXPECT_EQ(shownDialogs[0].Flags, 0x81004);
    EXPECT_EQ(shownDialogs[0].Filter, QStringLiteral("Veltrane - Proxy List (*.txt)|*.txt"));
    EXPECT_EQ(shownDialogs[0].DialogTitle, QStringLiteral("Select proxy list"));
    EXPECT_EQ(shownDialogs[0].InitDir, QCoreApplication::applicationDirPath());

    action(window, "mnuLoadProxy")->trigger();
    EXPECT_EQ(entries(), (QStringList{"10.1.2.3|80", "10.1.2.4|80"})) << "a second load changes nothing";
}

TEST_F(ListCommands, LoadedEntriesOfAnAddressAlreadyListedGo)
{
    fill({"10.1.2.3|81"});
    nextFileName = writeListFile("list.txt", "10.1.2.3:80\r\n10.1.2.5:80\r\n10.1.2.3:82\r\n");
    action(window, "mnuLoadProxy")->trigger();
    EXPECT_EQ(entries(), (QStringList{"10.1.2.3|81", "10.1.2.5|80"}));
}

TEST_F(ListCommands, CancellingTheLoadStillRemovesDuplicates)
{
    // The third entry repeats the first and goes. The fourth has a blank after the address, which
    // makes it a different one, so three remain.
    fill({"10.1.2.3|80", "10.1.2.4|80", "10.1.2.3|80", "10.1.2.3 |80"});
    // An empty file name stands for a cancelled file dialog.
    nextFileName.clear();
    action(window, "mnuLoadProxy")->trigger();
    EXPECT_EQ(entries(), (QStringList{"10.1.2.3|80", "10.1.2.4|80", "10.1.2.3 |80"})) << "blanks count";
    EXPECT_EQ(window->statusBar()->panelText(2), QStringLiteral("Proxies: 3"));
    EXPECT_TRUE(boxes.empty());
}

TEST_F(ListCommands, AFileThatCannotBeReadIsNamedInAMessageAndAddsNothing)
{
    fill({"10.1.2.3|80"});
    const QString unreadable = folder.filePath(QStringLiteral("a folder.txt"));
    // A folder with a list file's name exists but can't be read as a file, whatever the user's
    // rights. The second name covers a file that does not exist.
    ASSERT_TRUE(QDir().mkpath(unreadable));
    for (const QString& name : {unreadable, folder.filePath(QStringLiteral("gone.txt"))}) {
        boxes.clear();
        nextFileName = name;
        action(window, "mnuLoadProxy")->trigger();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_TRUE(boxes[0].text.contains(name)) << boxes[0].text.toStdString();
        EXPECT_EQ(boxes[0].icon, MessageBox::Icon::Exclamation);
        EXPECT_EQ(entries(), QStringList{"10.1.2.3|80"});
    }
}

TEST_F(ListCommands, RemoveSelectedRemovesEverySelectedEntryAndLogs)
{
    fill({"10.1.2.1|80", "10.1.2.2|80", "10.1.2.3|80", "10.1.2.4|80"});
    select({0, 2});
    QTest::mouseClick(child<vbButton>(window, "Command2"), Qt::LeftButton);
    EXPECT_EQ(entries(), (QStringList{"10.1.2.2|80", "10.1.2.4|80"}));
    EXPECT_EQ(window->statusBar()->panelText(2), QStringLiteral("Proxies: 2"));
    EXPECT_TRUE(window->log()->lines().contains(QStringLiteral("=> Removing current proxy..")));
    EXPECT_TRUE(window->log()->lines().contains(QStringLiteral("=> Proxy removed.. ")));

    // With nothing selected the list stays, and the line is written all the same.
    select({});
    // The log is counted because both texts are already in it from the first removal, so looking
    // for them would prove nothing.
    const int linesBefore = window->log()->count();
    action(window, "mnuRemoveProxy")->trigger();
    EXPECT_EQ(entries().size(), 2);
    EXPECT_EQ(window->log()->count(), linesBefore + 1);

    select({0, 1});
    action(window, "mnuRemoveProxy")->trigger();
    EXPECT_TRUE(entries().isEmpty());
    EXPECT_FALSE(action(window, "mnuSetRandom")->isEnabled()) << "the last entry removed";
}

TEST_F(ListCommands, RemoveAllAsksFirst)
{
    fill({"10.1.2.1|80", "10.1.2.2|80"});
    // Set before the click, as the question is asked and answered while the click is being
    // handled.
    nextAnswer = MessageBox::Answer::No;
    QTest::mouseClick(child<vbButton>(window, "Command3"), Qt::LeftButton);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text,
              QStringLiteral("All proxies will be removed from the list. \r\n\r\nAre you sure?"));
    EXPECT_EQ(boxes[0].title, QStringLiteral("Confirmation"));
    EXPECT_EQ(boxes[0].icon, MessageBox::Icon::Question);
    EXPECT_EQ(boxes[0].buttons, MessageBox::Buttons::YesNo);
    EXPECT_EQ(entries().size(), 2);
    // The request is logged even when the answer is No; the line saying that the list was removed
    // comes only after Yes.
    EXPECT_TRUE(window->log()->lines().contains(QStringLiteral("=> Remove all proxy..")));
    EXPECT_FALSE(window->log()->lines().contains(QStringLiteral("=> Proxy list removed ")));

    nextAnswer = MessageBox::Answer::Yes;
    action(window, "mnuRemoveAll")->trigger();
    EXPECT_TRUE(entries().isEmpty());
    EXPECT_EQ(window->statusBar()->panelText(2), QStringLiteral("Proxies: 0"));
    EXPECT_TRUE(window->log()->lines().contains(QStringLiteral("=> Proxy list removed ")));
    EXPECT_FALSE(action(window, "mnuSetRandom")->isEnabled());
}

TEST_F(ListCommands, TheListMenuOpensOnlyOnARightButtonReleaseOverAnEntry)
{
    fill({"10.1.2.1|80", "10.1.2.2|80"});
    window->show();
    ProxyListView* view = window->lstView();
    // Row positions and clicks need a window that is laid out and on screen.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    QMenu* menu = window->mnuListview();
    // visualRect() gives viewport coordinates, which is why the clicks below go to the viewport
    // and not to the view.
    const QPoint onSecond = view->visualRect(view->model()->index(1, 0)).center();
    // Three pixels above the bottom edge, which two entries do not reach.
    const QPoint belowAll(5, view->viewport()->height() - 3);

    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, onSecond);
    EXPECT_FALSE(menu->isVisible()) << "the left button opens no menu";

    // The left click was on the second entry, so the selection is moved to the first. Finding row
    // 1 selected later then proves that the right click itself selected it.
    select({0});
    QTest::mouseClick(view->viewport(), Qt::RightButton, {}, belowAll);
    EXPECT_FALSE(menu->isVisible()) << "empty space opens no menu";

    QTest::mouseClick(view->viewport(), Qt::RightButton, {}, onSecond);
    // The click has returned with the menu still open, so the menu is not run in a loop of its own
    // that would block the caller.
    EXPECT_TRUE(menu->isVisible());
    EXPECT_EQ(view->selectedItem(), 1) << "the entry under the pointer is selected";
    menu->hide();
}

TEST_F(ListCommands, AMillionEntriesAreRemovedAndSavedWhole)
{
    QByteArray content;
    content.reserve(20 * 1000000);
    qsizetype secondHalf = 0;
    for (int i = 0; i < 1000000; ++i) {
        if (i == 500000)
            secondHalf = content.size();
        content += "10." + QByteArray::number(1 + i / 62500) + '.' + QByteArray::number(1 + (i / 250) % 250) +
                   '.' + QByteArray::number(1 + i % 250) + ":8080\r\n";
    }
    nextFileName = writeListFile("big.txt", content);
    action(window, "mnuLoadProxy")->trigger();
    ASSERT_EQ(list()->count(), 1000000) << "no limit of 32767 entries";
    EXPECT_EQ(window->statusBar()->panelText(2), QStringLiteral("Proxies: 1000000"));

    // One range over both columns in place of select(), which would make a separate selection call
    // for each of the 500000 rows.
    window->lstView()->selectionModel()->select(
        QItemSelection(window->lstView()->model()->index(0, 0), window->lstView()->model()->index(499999, 1)),
        QItemSelectionModel::Select);
    action(window, "mnuRemoveProxy")->trigger();
    ASSERT_EQ(list()->count(), 500000);
    // Old row 500000 is now first: 1 + 500000 / 62500 = 9, and 2000 % 250 and 500000 % 250 are
    // both 0, which gives 10.9.1.1.
    EXPECT_EQ(list()->address(0), QStringLiteral("10.9.1.1"));
    // Closing the window saves the list, so the backup can be read only after this.
    window->close();
    // A plain comparison, since EXPECT_EQ would print both texts, of nearly 10 MB each, on a
    // mismatch.
    EXPECT_TRUE(readBackup() == content.mid(secondHalf)) << "the second half, in order";
}

} // namespace
