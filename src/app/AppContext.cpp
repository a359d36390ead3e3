#include "app/AppContext.h"

#include "app/frmMain.h"
#include "browser/AddressHistory.h"
#include "proxy/ProxyListModel.h"

#include <QApplication>
#include <QDialog>

#include <utility>

AppContext::AppContext(QString applicationName, BackupFile backupFile, QObject* parent)
    : QObject(parent), m_applicationName(std::move(applicationName)), m_backupFile(std::move(backupFile)),
      m_list(new ProxyListModel(this)), m_addressHistory(new AddressHistory(this))
{}

bool AppContext::takeBackupRead()
{
    return !std::exchange(m_backupRead, true);
}

bool AppContext::takeStoreNotice()
{
    return !std::exchange(m_storeNoticeGiven, true);
}

bool AppContext::takeFirstProxyReset()
{
    return !std::exchange(m_firstProxyResetDone, true);
}

bool AppContext::isLastOpenWindow(const frmMain* window) const
{
    for (const frmMain* other : windows()) {
        if (other != window && !other->isUnloaded())
            return false;
    }
    return true;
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

void AppContext::shutDownQuietly()
{
    // A modal dialog's own event loop would keep the program alive: close those first.
    while (QWidget* modal = QApplication::activeModalWidget()) {
        if (auto* dialog = qobject_cast<QDialog*>(modal))
            dialog->reject();
        else
            modal->close();
        if (QApplication::activeModalWidget() == modal)
            break;
    }
    for (frmMain* window : windows())
        window->closeQuietly();
    QCoreApplication::quit();
}
