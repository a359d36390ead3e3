// Veltrane as the process tests run it: the program with seams that let a test see and answer its
// message boxes, open a dialog at start and keep the system proxy in memory. It is built for the tests only
// and never installed; the program itself has none of this.
#include "TestStores.h"
#include "app/AppContext.h"
#include "app/EntryRoutine.h"
#include "app/ProxyListModel.h"
#include "app/frmAddProxy.h"
#include "app/frmMain.h"
#include "desktop/MessageBox.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QFile>
#include <QLineEdit>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QTextStream>
#include <QThread>
#include <QTimer>

#include <cstdlib>
#include <exception>
#include <functional>

namespace {

const char* iconName(MessageBox::Icon icon)
{
    switch (icon) {
    case MessageBox::Icon::Information:
        return "information";
    case MessageBox::Icon::Exclamation:
        return "exclamation";
    case MessageBox::Icon::Question:
        return "question";
    case MessageBox::Icon::Critical:
        return "critical";
    case MessageBox::Icon::None:
        break;
    }
    return "none";
}

void appendLine(const QString& path, const QString& line)
{
    QFile file(path);
    if (file.open(QIODevice::Append | QIODevice::Text))
        QTextStream(&file) << line << '\n';
}

// VELTRANE_TEST_DIALOG_LOG: every message box is written to that file as one line
// "icon|title|text" (CR LF in the text as \r\n) and answered with its first button.
void answerBoxesInto(const QString& path)
{
    MessageBox::setHandler([path](const MessageBox::Call& call) {
        QString text = call.text;
        text.replace(QLatin1String("\r\n"), QLatin1String("\\r\\n"));
        appendLine(path, QString::fromLatin1(iconName(call.icon)) + '|' + call.title + '|' + text);
        return call.buttons == MessageBox::Buttons::YesNo ? MessageBox::Answer::Yes : MessageBox::Answer::Ok;
    });
}

// VELTRANE_TEST_SHOWN_LOG: a line "shown|class|objectName" for every dialog as it opens, so that a
// test knows when one is on screen.
class DialogShowRecorder final : public QObject
{
public:
    DialogShowRecorder(QString path, QObject* parent) : QObject(parent), m_path(std::move(path)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show) {
            if (auto* dialog = qobject_cast<QDialog*>(watched))
                appendLine(m_path, QStringLiteral("shown|") +
                                       QString::fromLatin1(dialog->metaObject()->className()) + '|' +
                                       dialog->objectName());
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QString m_path;
};

// VELTRANE_TEST_GO=path: the actions below wait until that file exists (none given: no wait), so that
// a test can change the system first.
void whenGo(QObject* context, const std::function<void()>& action)
{
    const QString go = qEnvironmentVariable("VELTRANE_TEST_GO");
    auto* poll = new QTimer(context);
    QObject::connect(poll, &QTimer::timeout, context, [=] {
        if (!go.isEmpty() && !QFile::exists(go))
            return;
        poll->stop();
        poll->deleteLater();
        action();
    });
    poll->start(50);
}

void endAbruptly(const QString& how)
{
    if (how == QLatin1String("exit"))
        std::exit(3);
    if (how == QLatin1String("terminate"))
        std::terminate();
    qFatal("ended by the test");
}

// VELTRANE_TEST_EXIT_FROM=tray|file: once a modal dialog (or, with VELTRANE_TEST_OPEN=addinvalid, the
// message box over it) is on screen, Exit is chosen in the tray menu or the File menu, from inside the
// dialog's own loop.
void exitWhileADialogIsOpen(frmMain* window, const QString& from, bool waitForBoxOverDialog)
{
    const QString item =
        from == QLatin1String("tray") ? QStringLiteral("mnuExit1") : QStringLiteral("mnuExit");
    auto* poll = new QTimer(window);
    QObject::connect(poll, &QTimer::timeout, window, [=] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible())
            return;
        if (waitForBoxOverDialog && !qobject_cast<QMessageBox*>(modal))
            return;
        poll->stop();
        whenGo(window, [window, item] { window->findChild<QAction*>(item)->trigger(); });
    });
    poll->start(50);
}

// The Add dialog with an entry it refuses, so that "Invalid Proxy! " opens over it.
void openAddDialogWithAnInvalidEntry(frmMain* window)
{
    QTimer::singleShot(0, window, [window] {
        auto* fill = new QTimer(window);
        QObject::connect(fill, &QTimer::timeout, window, [fill] {
            auto* dialog = qobject_cast<frmAddProxy*>(QApplication::activeModalWidget());
            if (!dialog || !dialog->isVisible())
                return;
            fill->stop();
            dialog->txtIP()->setText(QStringLiteral("10.0.0.1"));
            dialog->txtPort()->setText(QStringLiteral("80"));
            QTimer::singleShot(0, dialog->cmdAddProxy(), &QPushButton::click);
        });
        fill->start(50);
        window->OpenAddDialog();
    });
}

// VELTRANE_TEST_SECOND=exit: a second main window is opened, the first hidden in the tray ("Set
// Proxy" unchecked), and the second closed by File › Exit. "closed|second" goes to the shown log
// once it is gone.
void closeASecondWindow(frmMain* first, const QString& shownLog)
{
    QTimer::singleShot(0, first, [first, shownLog] {
        auto* second = new frmMain(first->context());
        QObject::connect(second, &QObject::destroyed, [shownLog] {
            if (!shownLog.isEmpty())
                appendLine(shownLog, QStringLiteral("closed|second"));
        });
        second->Form_Load();
        if (!second->isVisible())
            second->showMaximized();
        QAction* setProxy = first->findChild<QAction*>(QStringLiteral("mnuSetProxy"));
        setProxy->setChecked(true); // as the tray shows it for a window in the normal state
        setProxy->trigger();
        whenGo(second, [second] { second->findChild<QAction*>(QStringLiteral("mnuExit"))->trigger(); });
    });
}

// VELTRANE_TEST_SECOND=open: a second main window is opened and stays.
void openASecondWindow(frmMain* first)
{
    QTimer::singleShot(0, first, [first] {
        auto* second = new frmMain(first->context());
        second->Form_Load();
        if (!second->isVisible())
            second->showMaximized();
    });
}

} // namespace

int main(int argc, char** argv)
{
    const QString dialogLog = qEnvironmentVariable("VELTRANE_TEST_DIALOG_LOG");
    if (!dialogLog.isEmpty())
        answerBoxesInto(dialogLog);
    const QString shownLog = qEnvironmentVariable("VELTRANE_TEST_SHOWN_LOG");
    // VELTRANE_TEST_OPEN: "add" opens the add dialog, "addinvalid" the add dialog with a refused entry,
    // "removeall" the Remove All confirmation, "load" the open-file dialog, "exit" chooses Exit in the
    // File menu, "random" Set Random Proxy in the tray menu.
    const QString open = qEnvironmentVariable("VELTRANE_TEST_OPEN");
    const QString exitFrom = qEnvironmentVariable("VELTRANE_TEST_EXIT_FROM");
    const QString second = qEnvironmentVariable("VELTRANE_TEST_SECOND");
    // VELTRANE_TEST_ADD=address:port: appended to the list once the window has loaded.
    const QString add = qEnvironmentVariable("VELTRANE_TEST_ADD");
    // VELTRANE_TEST_AT_STEP13: a shell command run as load step 13 starts, the program waiting for it.
    const QString atStep13 = qEnvironmentVariable("VELTRANE_TEST_AT_STEP13");
    // VELTRANE_TEST_END=exit|terminate|fatal: once loaded (and VELTRANE_TEST_GO allows), the program
    // ends that way, never returning to its event loop.
    const QString end = qEnvironmentVariable("VELTRANE_TEST_END");
    // VELTRANE_TEST_STORE=memory: the system proxy goes to a store in memory, not to the desktop.
    if (qEnvironmentVariable("VELTRANE_TEST_STORE") == QLatin1String("memory"))
        TestStores::UseMemoryStore();

    // VELTRANE_TEST_SLOW_EXIT_HANDLER=1: an exit handler registered before the window loads, as a
    // library's would be, that takes a second, while the threads the window started keep running.
    const bool slowExitHandler = !qEnvironmentVariableIsEmpty("VELTRANE_TEST_SLOW_EXIT_HANDLER");

    const auto beforeLoad = [atStep13, slowExitHandler](frmMain* window) {
        if (slowExitHandler)
            std::atexit([] { QThread::sleep(1); });
        if (atStep13.isEmpty())
            return;
        QObject::connect(window, &frmMain::loadStep, [atStep13](int step) {
            if (step == 13)
                QProcess::execute(QStringLiteral("sh"), {QStringLiteral("-c"), atStep13});
        });
    };
    const auto afterLoad = [=](frmMain* window) {
        if (!shownLog.isEmpty())
            qApp->installEventFilter(new DialogShowRecorder(shownLog, qApp));
        if (open == QLatin1String("add"))
            QTimer::singleShot(0, window, [window] { window->OpenAddDialog(); });
        else if (open == QLatin1String("addinvalid"))
            openAddDialogWithAnInvalidEntry(window);
        else if (open == QLatin1String("removeall"))
            QTimer::singleShot(0, window, [window] { window->RemoveAll(); });
        else if (open == QLatin1String("load"))
            QTimer::singleShot(0, window, [window] { window->LoadProxyList(); });
        else if (open == QLatin1String("random"))
            QTimer::singleShot(0, window, [window] {
                window->findChild<QAction*>(QStringLiteral("mnuSetRandom"))->trigger();
            });
        else if (open == QLatin1String("exit"))
            QTimer::singleShot(
                0, window, [window] { window->findChild<QAction*>(QStringLiteral("mnuExit"))->trigger(); });
        if (!exitFrom.isEmpty())
            exitWhileADialogIsOpen(window, exitFrom, open == QLatin1String("addinvalid"));
        if (second == QLatin1String("exit"))
            closeASecondWindow(window, shownLog);
        else if (second == QLatin1String("open"))
            openASecondWindow(window);
        if (!shownLog.isEmpty())
            QObject::connect(window, &QObject::destroyed,
                             [shownLog] { appendLine(shownLog, QStringLiteral("closed|first")); });
        if (!add.isEmpty())
            window->context()->proxyList()->append(add.section(QLatin1Char(':'), 0, 0),
                                                   add.section(QLatin1Char(':'), 1));
        if (!end.isEmpty())
            whenGo(window, [end] { endAbruptly(end); });
        if (!shownLog.isEmpty())
            appendLine(shownLog, QStringLiteral("loaded|first"));
    };
    return RunVeltrane(argc, argv, afterLoad, beforeLoad);
}
