#pragma once

#include "desktop/BalloonClock.h"
#include "desktop/BalloonTimer.h"
#include "desktop/TrayIconHost.h"

#include <QIcon>
#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>

class QAction;
class QMenu;
class QWidget;

// One main window's icon in the desktop's notification area. Its picture and tooltip show the proxy
// state, balloons tell what a command did and are taken down by the balloon timer, a left click
// brings the window back in the normal state, a right click opens the tray menu, and while the icon
// is there a minimised window is hidden (without it a minimised window stays in the taskbar, the
// only way back). Every main window has its own.
class modSystray final : public QObject
{
    Q_OBJECT

public:
    // Balloon icons.
    static constexpr int NIIF_NONE = 0;
    static constexpr int NIIF_INFO = 1;
    static constexpr int NIIF_WARNING = 2;
    static constexpr int NIIF_ERROR = 3;

    // The icon's notifications: mouse buttons on it and what the tray did with a balloon.
    enum TrayMessage : int {
        WM_LBUTTONDOWN = 0x201,
        WM_RBUTTONUP = 0x205,
        NIN_BALLOONSHOW = 0x402,
        NIN_BALLOONHIDE = 0x403,
        NIN_BALLOONTIMEOUT = 0x404,
        NIN_BALLOONUSERCLICK = 0x405,
    };

    // Fields of the texts, each with room for a terminating NUL: the texts are cut to one less.
    static constexpr int TipField = 128;
    static constexpr int InfoTitleField = 64;
    static constexpr int InfoField = 256;

    struct Balloon
    {
        QString title;
        QString text;
        int iconFlags = NIIF_NONE;
    };

    // The window the icon belongs to, the tray menu and its "Set Proxy" item. Without a host the
    // desktop's notification area is used; without a clock the balloon timer runs on Qt's.
    modSystray(QWidget* window, QMenu* trayMenu, QAction* setProxyItem,
               std::unique_ptr<TrayIconHost> host = nullptr, std::unique_ptr<BalloonClock> clock = nullptr);
    ~modSystray() override;

    // Adds the icon; true when the notification area took it. Only then do its notifications arrive
    // and is a minimised window hidden. A balloon of an earlier icon goes, and its timer stops.
    bool AddTrayIcon(const QIcon& icon, const QString& tip);
    // Replaces picture and tooltip; takes down a balloon that is showing and stops its timer.
    void ModifyTrayIcon(const QIcon& icon, const QString& tip);
    void ShowBalloon(int iconFlags, const QString& title, const QString& text);
    // Takes the balloon down and puts TrayTipText back as the tooltip.
    void HideBalloon();
    // Stops the balloon timer and deletes the icon.
    void RemoveTrayIcon();

    // The tooltip put back when a balloon is taken down.
    const QString& TrayTipText() const { return m_trayTipText; }
    void setTrayTipText(const QString& text) { m_trayTipText = text; }

    // Handles one notification of the icon; ignored while the icon is not added.
    void TrayWindowProc(int message);

    bool isAdded() const { return m_added; }
    // What the icon was last given: picture, tooltip and the balloon showing (empty when none).
    const QIcon& icon() const { return m_icon; }
    const QString& toolTip() const { return m_tip; }
    const Balloon& balloon() const { return m_balloon; }
    bool balloonTimerRunning() const { return m_balloonTimer.running(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void NotifyBalloonTimer(veltrane::BalloonTimer::Event event);
    void WakeAtBalloonExpiry();
    void StopBalloonTimer();
    void BalloonTimerProc();
    void ShowWindowNormal();
    void OpenTrayMenu();
    void HideIfMinimized();
    qint64 now() const { return m_clock->now(); }

    QPointer<QWidget> m_window;
    QPointer<QMenu> m_trayMenu;
    QPointer<QAction> m_setProxyItem;
    std::unique_ptr<TrayIconHost> m_host;

    bool m_added = false;
    QIcon m_icon;
    QString m_tip;
    Balloon m_balloon;
    QString m_trayTipText;

    veltrane::BalloonTimer m_balloonTimer;
    std::unique_ptr<BalloonClock> m_clock;
};
