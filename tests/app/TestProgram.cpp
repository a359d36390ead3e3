// Veltrane as the process tests run it: the program with seams that let a test see and answer its
// message boxes, open a dialog at start and keep the system proxy in memory. It is built for the tests only
// and never installed; the program itself has none of this.
#include "TestStores.h"
#include "app/EntryRoutine.h"
#include "app/frmMain.h"
#include "desktop/MessageBox.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QFile>
#include <QTextStream>
#include <QTimer>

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

} // namespace

int main(int argc, char** argv)
{
    const QString dialogLog = qEnvironmentVariable("VELTRANE_TEST_DIALOG_LOG");
    if (!dialogLog.isEmpty())
        answerBoxesInto(dialogLog);
    const QString shownLog = qEnvironmentVariable("VELTRANE_TEST_SHOWN_LOG");
    // VELTRANE_TEST_OPEN: "add" opens the add dialog, "removeall" the Remove All confirmation, "exit"
    // chooses Exit in the File menu, "random" Set Random Proxy in the tray menu.
    const QString open = qEnvironmentVariable("VELTRANE_TEST_OPEN");
    // VELTRANE_TEST_STORE=memory: the system proxy goes to a store in memory, not to the desktop.
    if (qEnvironmentVariable("VELTRANE_TEST_STORE") == QLatin1String("memory"))
        TestStores::UseMemoryStore();

    return RunVeltrane(argc, argv, [=](frmMain* window) {
        if (!shownLog.isEmpty())
            qApp->installEventFilter(new DialogShowRecorder(shownLog, qApp));
        if (open == QLatin1String("add"))
            QTimer::singleShot(0, window, [window] { window->OpenAddDialog(); });
        else if (open == QLatin1String("removeall"))
            QTimer::singleShot(0, window, [window] { window->RemoveAll(); });
        else if (open == QLatin1String("random"))
            QTimer::singleShot(0, window, [window] {
                window->findChild<QAction*>(QStringLiteral("mnuSetRandom"))->trigger();
            });
        else if (open == QLatin1String("exit"))
            QTimer::singleShot(
                0, window, [window] { window->findChild<QAction*>(QStringLiteral("mnuExit"))->trigger(); });
    });
}
