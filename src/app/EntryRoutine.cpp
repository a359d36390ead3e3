#include "app/EntryRoutine.h"

#include "app/AppContext.h"
#include "app/LastResort.h"
#include "app/ShutdownSignals.h"
#include "app/frmMain.h"
#include "app/modProxy.h"
#include "browser/EngineProxyStore.h"
#include "browser/ForwardingProxy.h"
#include "desktop/BlockedCloseRequests.h"
#include "desktop/MessageBox.h"
#include "proxy/InstanceLock.h"
#include "window/SingleInstance.h"

#include <QApplication>
#include <QFileInfo>
#include <QSessionManager>

#include <memory>

namespace {

// The application name the settings store and the lock go by: the executable's name.
QString executableName()
{
    return QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
}

// A box that ends the start. A signal while it is on screen ends the program as the box's OK would.
void refuseToStart(ShutdownSignals& unixSignals, const QString& text, const QString& title)
{
    const auto connection = QObject::connect(&unixSignals, &ShutdownSignals::received, [] {
        if (QWidget* box = QApplication::activeModalWidget())
            box->close();
    });
    MessageBox::Show(nullptr, text, title, MessageBox::Icon::Exclamation);
    QObject::disconnect(connection);
}

} // namespace

int RunVeltrane(int argc, char** argv, const std::function<void(frmMain*)>& afterLoad,
                const std::function<void(frmMain*)>& beforeLoad)
{
    // A signal during the first moments must not end the program before it can shut down properly.
    ShutdownSignals::catchEarly();
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts); // the browser engine needs it
    QApplication app(argc, argv);
    // A window hidden in the notification area is still open: the program ends when the last
    // window closes, which AppContext decides, not when the last visible one does.
    QApplication::setQuitOnLastWindowClosed(false);
    const QString name = executableName();
    QCoreApplication::setApplicationName(name);
    // A Wayland session matches the window to its menu entry (and icon) by this name.
    QGuiApplication::setDesktopFileName(QStringLiteral("veltrane"));
    // The close box works while a dialog is open, as Exit does.
    const BlockedCloseRequests closeRequests;

    // From here on a signal is a request to shut down, never a sudden death.
    ShutdownSignals unixSignals;

    // Where the list lives is decided once, for the whole run; one Veltrane at a time uses it.
    const BackupFile backup = BackupFile::locate(QCoreApplication::applicationDirPath(), name);
    auto lock = std::make_unique<veltrane::InstanceLock>(
        veltrane::InstanceLock::For(backup.plan().guardedFile()));
    if (const auto refusal = veltrane::window::SingleInstanceRule(lock->tryLock(), *lock)) {
        const QString text = QString::fromStdString(refusal->text);
        if (refusal->alsoOnStandardError)
            qWarning("%s", qUtf8Printable(text));
        refuseToStart(unixSignals, text, QString::fromStdString(refusal->title));
        return refusal->exitCode;
    }

    // Every switch routes the program's own engine too.
    modProxy::SetEngineStoreMaker([] { return std::make_unique<veltrane::EngineProxyStore>(); });

    // A proxy this run leaves on when it dies is turned off at the next login (veltrane-proxy),
    // unless the lock this run holds says it still runs.
    modProxy::KeepLeftOnRecord(lock->path());

    AppContext context(name, backup);
    context.keepLock(std::move(lock));

    // However the program is ended, the proxy goes off and the list is saved.
    QObject::connect(&unixSignals, &ShutdownSignals::received, &context, &AppContext::shutDownQuietly);
    context.routeQuitThroughShutdown();
    // A session that is only saved goes on; when it ends, the session manager asks the program to quit.
    QObject::connect(&app, &QGuiApplication::commitDataRequest, &context,
                     [&context](QSessionManager&) { context.commitSession(); });
    QObject::connect(&app, &QCoreApplication::aboutToQuit, &context, [&context] {
        for (frmMain* window : context.windows())
            window->Form_Unload(false);
    });
    // Ways out that skip the event loop (the display gone, exit(), a fatal error) still leave the
    // proxy off and the list saved.
    LastResort lastResort(&context);

    auto* window = new frmMain(&context);
    if (beforeLoad)
        beforeLoad(window);
    window->Form_Load();
    if (!window->isVisible() && !window->isUnloaded())
        window->showMaximized();
    lastResort.comeFirstAtExit();
    if (afterLoad)
        afterLoad(window);
    const int exitCode = app.exec();
    // Every window has run its shutdown steps by now; their dialogs have returned.
    qDeleteAll(context.windows());
    lastResort.disarm();
    // Its thread ends while the application object, which its sockets need, is still there.
    ForwardingProxy::instance().stop();
    return exitCode;
}
