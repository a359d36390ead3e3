#include "app/EntryRoutine.h"

#include "app/AppContext.h"
#include "app/ShutdownSignals.h"
#include "app/SingleInstance.h"
#include "app/frmMain.h"
#include "desktop/MessageBox.h"

#include <QApplication>
#include <QFileInfo>
#include <QSessionManager>

namespace {

// The application name the settings store and the lock go by: the executable's name.
QString executableName()
{
    return QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
}

} // namespace

int RunVeltrane(int argc, char** argv)
{
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts); // the browser engine needs it
    QApplication app(argc, argv);
    const QString name = executableName();
    QCoreApplication::setApplicationName(name);

    SingleInstance instance(name);
    if (!instance.tryLock()) {
        MessageBox::Show(nullptr, QStringLiteral("You're already running an instance of this app. "),
                         QStringLiteral("Multiple instances"), MessageBox::Icon::Exclamation);
        return 0;
    }

    AppContext context(name, BackupFile::locate(QCoreApplication::applicationDirPath(), name));

    // However the program is ended, the proxy goes off and the list is saved.
    ShutdownSignals unixSignals;
    QObject::connect(&unixSignals, &ShutdownSignals::received, &context, &AppContext::shutDownQuietly);
    QObject::connect(&app, &QGuiApplication::commitDataRequest, &context,
                     [&context](QSessionManager&) { context.shutDownQuietly(); });
    QObject::connect(&app, &QCoreApplication::aboutToQuit, &context, [&context] {
        for (frmMain* window : context.windows())
            window->Form_Unload(false);
    });

    auto* window = new frmMain(&context);
    window->Form_Load();
    if (!window->isVisible())
        window->showMaximized();
    return app.exec();
}
