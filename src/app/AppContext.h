#pragma once

#include "app/BackupFile.h"
#include "proxy/ProxyListFile.h"
#include "window/ListFileStore.h"
#include "window/WindowSession.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

namespace veltrane {
class InstanceLock;
}

class AddressHistory;
class CheckResults;
class ProxyListModel;
class frmMain;

// What every main window of the process shares: the one proxy list, where it is kept between runs,
// and the things that happen once per process however many windows open.
class AppContext final : public QObject
{
    Q_OBJECT

public:
    AppContext(QString applicationName, BackupFile backupFile, QObject* parent = nullptr);
    ~AppContext() override;

    // The lock that makes this process the one Veltrane using the list file it guards. Saving to
    // any other list file takes that file's lock first (see saveList).
    void keepLock(std::unique_ptr<veltrane::InstanceLock> lock);

    const QString& applicationName() const { return m_applicationName; }
    BackupFile backupFile() const { return BackupFile::From(m_files.plan()); }
    ProxyListModel* proxyList() const { return m_list; }
    // What the windows' logic shares: the list, the system proxy as the program last set it (which
    // every window shows), the options.
    veltrane::window::WindowSession& session() { return m_session; }
    const veltrane::window::ProxyStatus& proxyStatus() const { return m_session.proxyStatus(); }
    // The last check of every entry, kept in the user's state folder between runs.
    CheckResults* checkResults() const { return m_checkResults; }

    // Addresses typed and pages visited, offered by every window's address box.
    AddressHistory* addressHistory() const { return m_addressHistory; }
    // Saves the list where it belongs, or else to the fallback place. A list file at either that this
    // run did not read has its lines set aside beside it first, and is not replaced when that fails. Returns
    // an empty text when it was saved where it belongs, otherwise what happened, in words for the user.
    QString saveList();

    void registerWindow(frmMain* window);
    // A window has run its shutdown steps. When no window is left open, hidden ones included, the
    // program ends (once routeQuitThroughShutdown has made the program's quitting this object's).
    void windowUnloaded();
    QList<frmMain*> windows() const;

    // Ends the program through every open window's shutdown steps, asking the user nothing: used on
    // SIGTERM/SIGINT/SIGHUP and when the desktop session ends. Only the first call does anything, so
    // a second signal during the shutdown cannot cut it short.
    void shutDownQuietly();
    bool isShuttingDown() const { return m_session.isShuttingDown(); }

    // The session manager saves the session: the list is saved, the program goes on.
    void commitSession();

    // Routes every request to quit the application (the end of the desktop session among them)
    // through shutDownQuietly, so that no window's shutdown waits for an answer then.
    void routeQuitThroughShutdown();

    // Ends the open modal dialogs as refusals, the top one first: those of `owner` (its own and its
    // children's), or every one when no owner is given.
    static void refuseModalDialogs(const QWidget* owner = nullptr);

    // For ways out that skip the event loop (the display gone, exit(), a fatal error): while a window
    // is still open, the system proxy goes off and the list is saved. Touches no window.
    void endWithoutWindows();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    static void quitApplication();

    QString m_applicationName;
    ProxyListModel* m_list;
    AddressHistory* m_addressHistory;
    bool m_ownsQuit = false;
    QList<QPointer<frmMain>> m_windows;
    CheckResults* m_checkResults;
    veltrane::window::ListFileStore m_files;
    veltrane::window::WindowSession m_session;
};
