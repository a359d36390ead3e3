#include "app/AppContext.h"

#include "app/CheckResults.h"
#include "app/ProxyListModel.h"
#include "app/frmMain.h"
#include "app/modProxy.h"
#include "browser/AddressHistory.h"
#include "proxy/InstanceLock.h"
#include "proxy/ProxyListFile.h"
#include "proxy/SetAsideFile.h"

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QEvent>
#include <QFileInfo>

namespace {

// Whether `owner` is `widget` or one of its parents, across window boundaries (a dialog's parent is
// the window it belongs to).
bool belongsTo(const QWidget* widget, const QWidget* owner)
{
    for (; widget; widget = widget->parentWidget()) {
        if (widget == owner)
            return true;
    }
    return false;
}

} // namespace

AppContext::AppContext(QString applicationName, BackupFile backupFile, QObject* parent)
    : QObject(parent), m_applicationName(std::move(applicationName)), m_list(new ProxyListModel(this)),
      m_addressHistory(new AddressHistory(this)),
      m_checkResults(new CheckResults(veltrane::CheckResultsFile::defaultPath(), this)),
      m_files(backupFile.plan(), m_list->shared()),
      m_session(m_applicationName.toStdString(), m_list->shared(), m_files, m_checkResults->store())
{}

AppContext::~AppContext() = default;

void AppContext::keepLock(std::unique_ptr<veltrane::InstanceLock> lock)
{
    m_files.keepLock(std::move(lock));
}

QString AppContext::saveList()
{
    return QString::fromStdString(m_files.saveListFile());
}

void AppContext::registerWindow(frmMain* window)
{
    m_windows.removeAll(nullptr);
    m_windows.append(window);
}

QList<frmMain*> AppContext::windows() const
{
    QList<frmMain*> open;
    for (const QPointer<frmMain>& window : m_windows) {
        if (window)
            open.append(window);
    }
    return open;
}

void AppContext::windowUnloaded()
{
    if (!m_ownsQuit || m_session.isShuttingDown())
        return;
    for (const frmMain* window : windows()) {
        if (!window->isUnloaded())
            return;
    }
    quitApplication();
}

void AppContext::endWithoutWindows()
{
    bool open = false;
    for (const frmMain* window : windows())
        open = open || !window->isUnloaded();
    if (!open)
        return; // the shutdown steps have run
    // The list first: it needs nothing but the file system.
    const QString problem = saveList();
    if (!problem.isEmpty())
        std::fprintf(stderr, "%s\n", qUtf8Printable(problem));
    if (!modProxy::DisableConnectionProxy(QString()))
        std::fprintf(stderr, "The proxy could not be turned off: %s\n",
                     qUtf8Printable(modProxy::LastStoreError()));
}

void AppContext::shutDownQuietly()
{
    if (m_session.isShuttingDown())
        return;
    m_session.setShuttingDown();
    refuseModalDialogs();
    for (frmMain* window : windows())
        window->closeQuietly();
    quitApplication();
}

void AppContext::quitApplication()
{
    QCoreApplication::quit();
    // Before the application's loop runs (a signal served while the window is being put on screen),
    // quitting does nothing: the loop then ends as soon as it starts.
    QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
}

void AppContext::refuseModalDialogs(const QWidget* owner)
{
    // A modal dialog's own event loop would keep the program alive, and a message box would wait for
    // an answer nobody gives: close those first, the top one first. Their commands see a refusal.
    // Each dialog's loop ends once the code above it on the stack has returned.
    QList<QPointer<QWidget>> modal;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->isVisible() && widget->isModal() && (!owner || belongsTo(widget, owner)))
            modal.append(widget);
    }
    if (QWidget* top = QApplication::activeModalWidget(); top && modal.contains(top)) {
        modal.removeAll(top);
        modal.prepend(top);
    }
    for (const QPointer<QWidget>& widget : modal) {
        if (!widget || !widget->isVisible())
            continue;
        if (auto* dialog = qobject_cast<QDialog*>(widget.data()))
            dialog->reject();
        else
            widget->close();
    }
}

void AppContext::commitSession()
{
    const QString problem = saveList();
    if (!problem.isEmpty())
        qWarning("%s", qUtf8Printable(problem));
}

void AppContext::routeQuitThroughShutdown()
{
    m_ownsQuit = true;
    qApp->installEventFilter(this);
}

bool AppContext::eventFilter(QObject* watched, QEvent* event)
{
    // The quit that shutDownQuietly itself asks for passes on to the application.
    if (watched == qApp && event->type() == QEvent::Quit && !m_session.isShuttingDown()) {
        shutDownQuietly();
        return true;
    }
    return QObject::eventFilter(watched, event);
}
