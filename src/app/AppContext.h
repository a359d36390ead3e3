#pragma once

#include "proxy/BackupFile.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

class AddressHistory;
class ProxyListModel;
class frmMain;

// What every main window of the process shares: the one proxy list, where it is kept between runs,
// and the things that happen once per process however many windows open.
class AppContext final : public QObject
{
    Q_OBJECT

public:
    AppContext(QString applicationName, BackupFile backupFile, QObject* parent = nullptr);

    const QString& applicationName() const { return m_applicationName; }
    const BackupFile& backupFile() const { return m_backupFile; }
    ProxyListModel* proxyList() const { return m_list; }

    // The backup file is read into the shared list by the first window only; later windows show it.
    bool takeBackupRead();
    // The note that no desktop proxy store exists is written once per process.
    bool takeStoreNotice();

    // Addresses typed and pages visited, offered by every window's address box.
    AddressHistory* addressHistory() const { return m_addressHistory; }
    // The system proxy is turned off at the load of the first window only: a window a page opens
    // later must not turn off a proxy the other window shows as in use.
    bool takeFirstProxyReset();
    // True when no window but this one is still open (not yet through its shutdown steps): only the
    // last window's shutdown turns the system proxy off.
    bool isLastOpenWindow(const frmMain* window) const;

    void registerWindow(frmMain* window);
    QList<frmMain*> windows() const;

    // Ends the program through every open window's shutdown steps, asking the user nothing: used on
    // SIGTERM/SIGINT/SIGHUP and when the desktop session ends.
    void shutDownQuietly();

private:
    QString m_applicationName;
    BackupFile m_backupFile;
    ProxyListModel* m_list;
    bool m_backupRead = false;
    bool m_storeNoticeGiven = false;
    AddressHistory* m_addressHistory;
    bool m_firstProxyResetDone = false;
    QList<QPointer<frmMain>> m_windows;
};
