#pragma once

#include "app/ProxyState.h"
#include "proxy/BackupFile.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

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
    // The system proxy as the program last set it, which every window shows.
    ProxyState* proxyState() const { return m_proxyState; }

    // The backup file is read into the shared list by the first window only; later windows show it.
    bool takeBackupRead();
    // The note that no desktop proxy store exists is written once per process.
    bool takeStoreNotice();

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
    QList<QPointer<frmMain>> m_windows;
    ProxyState* m_proxyState = new ProxyState(this);
};
