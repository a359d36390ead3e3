#include "app/EntryRoutine.h"

#include "app/AppContext.h"
#include "app/ShutdownSignals.h"
#include "app/SingleInstance.h"
#include "app/frmMain.h"
#include "browser/EngineProxyStore.h"
#include "browser/ForwardingProxy.h"
#include "desktop/MessageBox.h"
#include "proxy/system/modProxy.h"

#include <QApplication>
#include <QFileInfo>
#include <QSessionManager>

namespace {

// The application name the settings store and the lock go by: the executable's name.
QString executableName()
{
    return QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
}

// A signal while the refusal is on screen ends the program as the box's OK would.
void refuseSecondInstance(ShutdownSignals& unixSignals)
{
    const auto connection = QObject::connect(&unixSignals, &ShutdownSignals::received, [] {
        if (QWidget* box = QApplication::activeModalWidget())
            box->close();
    });
    MessageBox::Show(nullptr, QStringLiteral("You're already running an instance of this app. "),
                     QStringLiteral("Multiple instances"), MessageBox::Icon::Exclamation);
    QObject::disconnect(connection);
}

} // namespace

int RunVeltrane(int argc, char** argv, const std::function<void(frmMain*)>& afterLoad)
{
    // A signal during the first moments must not end the program before it can shut down properly.
    ShutdownSignals::catchEarly();
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts); // the browser engine needs it
    QApplication app(argc, argv);
    const QString name = executableName();
    QCoreApplication::setApplicationName(name);

    // From here on a signal is a request to shut down, never a sudden death.
    ShutdownSignals unixSignals;

    SingleInstance instance(name);
    if (!instance.tryLock()) {
        refuseSecondInstance(unixSignals);
        return 0;
    }

    // Every switch routes the program's own engine too.
    modProxy::SetEngineStoreMaker([] { return std::make_unique<veltrane::EngineProxyStore>(); });

    // Where the list lives is decided once, for the whole run.
    AppContext context(name, BackupFile::locate(QCoreApplication::applicationDirPath(), name));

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

    auto* window = new frmMain(&context);
    window->Form_Load();
    if (!window->isVisible())
        window->showMaximized();
    if (afterLoad)
        afterLoad(window);
    const int exitCode = app.exec();
    // Its thread ends while the application object, which its sockets need, is still there.
    ForwardingProxy::instance().stop();
    return exitCode;
}
