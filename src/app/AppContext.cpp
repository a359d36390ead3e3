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

QString whereItGoes(const QString& writePath)
{
    return writePath.isEmpty() ? QStringLiteral("nowhere: every place for it is taken by a file that cannot "
                                                "be read")
                               : writePath;
}

} // namespace

AppContext::AppContext(QString applicationName, BackupFile backupFile, QObject* parent)
    : QObject(parent), m_applicationName(std::move(applicationName)), m_backupFile(std::move(backupFile)),
      m_list(new ProxyListModel(this)), m_addressHistory(new AddressHistory(this)),
      m_checkResults(new CheckResults(veltrane::CheckResultsFile::defaultPath(), this)),
      m_session(m_applicationName.toStdString(), m_list->shared(), *this, m_checkResults->store())
{}

AppContext::~AppContext() = default;

void AppContext::keepLock(std::unique_ptr<veltrane::InstanceLock> lock)
{
    m_locks.push_back(std::move(lock));
}

std::string AppContext::lockFor(const QString& listFile)
{
    const std::filesystem::path lockFile = veltrane::InstanceLock::For(listFile.toStdU16String());
    for (const auto& lock : m_locks) {
        if (lock->path() == lockFile && lock->held())
            return {};
    }
    auto lock = std::make_unique<veltrane::InstanceLock>(lockFile);
    switch (lock->tryLock()) {
    case veltrane::InstanceLock::Result::Taken:
        // Kept to the end of the run: the list there is this run's from now on.
        m_locks.push_back(std::move(lock));
        return {};
    case veltrane::InstanceLock::Result::HeldByAnother:
        return "another Veltrane running keeps its proxy list there";
    case veltrane::InstanceLock::Result::Unusable:
        break;
    }
    return "its lock file " + veltrane::native::Display(lockFile) + " could not be used (" + lock->reason() +
           ")";
}

AppContext::ReadReport AppContext::readListFile()
{
    ReadReport report;
    const QString path = m_backupFile.readPath;
    if (path.isEmpty())
        return report;

    std::vector<std::string> dropped;
    const auto read = m_list->appendFile(path, modFunctions::CollectSetAsideLines(dropped, m_list->list()));
    if (read.status == modFunctions::ReadStatus::Unreadable) {
        // Whatever the file holds is still the user's: it is never overwritten.
        m_backupFile.leaveAlone(path);
        const QString reason = QString::fromStdString(read.error);
        const QString target = whereItGoes(m_backupFile.writePath);
        report.logLines.push_back(
            QStringLiteral("=> The proxy list file %1 could not be read (%2); it is left as "
                           "it is, and this run's list will be saved to %3..")
                .arg(path, reason, target)
                .toStdString());
        report.notice =
            QStringLiteral("The proxy list file %1 could not be read: %2.\r\n\r\nIt is left as it "
                           "is. The proxy list of this run will be saved to %3.")
                .arg(path, reason, target)
                .toStdString();
        return report;
    }
    if (read.status == modFunctions::ReadStatus::Read) {
        const QString problem = dropped.empty() ? QString() : setAside(dropped, report.logLines);
        if (problem.isEmpty()) {
            m_filesOfThisList.append(path);
        } else {
            m_backupFile.leaveAlone(path);
            report.logLines.push_back(
                QStringLiteral("=> %1 lines of %2 could not be set aside (%3); the file is "
                               "left as it is, and this run's list will be saved to %4..")
                    .arg(QString::number(dropped.size()), path, problem, whereItGoes(m_backupFile.writePath))
                    .toStdString());
        }
    }
    return report;
}

QString AppContext::setAside(const std::vector<std::string>& lines, std::vector<std::string>& log)
{
    const QString file = m_backupFile.setAsidePath;
    if (file.isEmpty())
        return {}; // the file read is not the one saved: it keeps every line itself
    const auto kept = modFunctions::AppendSetAsideLines(file.toStdU16String(), lines);
    if (!kept.ok)
        return QString::fromStdString(kept.error);
    log.push_back(
        QStringLiteral("=> %1 lines of the proxy list are not kept in the list; they are set aside in "
                       "%2 (%3 of them new there)..")
            .arg(QString::number(lines.size()), file, QString::number(kept.added))
            .toStdString());
    return {};
}

std::string AppContext::saveListFile()
{
    return saveList().toStdString();
}

QString AppContext::saveList()
{
    // Ended before the list file was read (a signal while the window was being put on screen): the
    // file still holds the whole list, and an empty list must not replace it.
    if (!m_session.backupRead() && m_list->count() == 0)
        return {};
    const BackupFile& backup = m_backupFile;
    modFunctions::WriteResult saved;
    if (backup.writePath.isEmpty())
        saved.error = "every place for it is taken by a file that cannot be read";
    else
        saved = saveTo(backup.writePath);
    if (saved.ok)
        return {};

    // Nothing may be lost: keep the list in the user's own folder and say where it went.
    QString message = QStringLiteral("The proxy list could not be saved to %1: %2.")
                          .arg(whereItGoes(backup.writePath), QString::fromStdString(saved.error));
    if (!backup.fallbackPath.isEmpty() && backup.fallbackPath != backup.writePath) {
        const auto rescued = saveTo(backup.fallbackPath);
        message += rescued.ok ? QStringLiteral("\r\n\r\nIt was saved to %1 instead.").arg(backup.fallbackPath)
                              : QStringLiteral("\r\n\r\nSaving it to %1 failed too: %2.")
                                    .arg(backup.fallbackPath, QString::fromStdString(rescued.error));
    }
    return message;
}

modFunctions::WriteResult AppContext::saveTo(const QString& path)
{
    // The folder may have gone while the program ran (or be the user's, never made yet).
    QDir().mkpath(QFileInfo(path).absolutePath());
    // Another Veltrane's list is never overwritten by this one's.
    if (const std::string locked = lockFor(path); !locked.empty())
        return {false, locked};
    // A list file there that this run did not read (an older one) would be lost with its lines.
    if (!m_filesOfThisList.contains(path) && !m_filesSetAside.contains(path)) {
        const QString setAsideFile = QFileInfo(path).dir().filePath(BackupFile::setAsideName());
        const auto kept =
            modFunctions::SetAsideAllLines(path.toStdU16String(), setAsideFile.toStdU16String());
        if (!kept.ok)
            return {false,
                    "the lines of the list file there could not be set aside first (" + kept.error + ")"};
        m_filesSetAside.append(path);
    }
    const auto saved = modFunctions::WriteProxyFileAtomically(path.toStdU16String(), m_list->list());
    if (saved.ok)
        m_filesOfThisList.append(path);
    return saved;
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
