#pragma once

#include "desktop/TrayIconHost.h"

#include <QObject>
#include <QSystemTrayIcon>

// The notification-area icon of the desktop, through Qt: the XEmbed tray of X11 desktops or the
// StatusNotifierItem of KDE and others. The desktop shows its balloons in its own way and reports no
// moment when one appears; the balloon is counted as shown when it is handed over. The program has one
// balloon on screen at a time: an icon's balloon replaced by another icon's counts as hidden.
class QtTrayIconHost final : public QObject, public TrayIconHost
{
    Q_OBJECT

public:
    explicit QtTrayIconHost(QObject* parent = nullptr);
    ~QtTrayIconHost() override;

    void setNotify(Notify notify) override { m_notify = std::move(notify); }
    bool add(const QIcon& icon, const QString& tip) override;
    void modify(const QIcon& icon, const QString& tip) override;
    void showMessage(const QString& title, const QString& text, int iconFlags, int milliseconds) override;
    void hideMessage(const QString& tip) override;
    void remove() override;

private:
    void activated(QSystemTrayIcon::ActivationReason reason);
    void notify(int message);
    void takeDownOwnBalloon();

    QSystemTrayIcon m_icon;
    Notify m_notify;
};
