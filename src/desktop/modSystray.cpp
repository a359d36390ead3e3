#include "desktop/modSystray.h"

#include "desktop/QtBalloonClock.h"
#include "desktop/QtTrayIconHost.h"

#include <algorithm>

#include <QAction>
#include <QCoreApplication>
#include <QCursor>
#include <QEvent>
#include <QGuiApplication>
#include <QMenu>
#include <QWidget>
#include <QWindow>

namespace {

// Cut to the field with its terminating NUL, never between the two halves of a character.
QString cutToField(const QString& text, int field)
{
    QString cut = text.left(field - 1);
    if (cut.size() < text.size() && !cut.isEmpty() && cut.back().isHighSurrogate())
        cut.chop(1);
    return cut;
}

// What Qt looks at to end the program when a window closes. Qt does not look when the closing window
// was hidden, as a window minimised into the tray is.
bool anyWindowShown()
{
    const QWindowList windows = QGuiApplication::topLevelWindows();
    return std::any_of(windows.begin(), windows.end(), [](const QWindow* window) {
        return window->isVisible() && !window->transientParent() && window->type() != Qt::ToolTip &&
               window->type() != Qt::Popup;
    });
}

void endIfNoWindowShown()
{
    if (QGuiApplication::quitOnLastWindowClosed() && !anyWindowShown())
        QCoreApplication::quit();
}

} // namespace

modSystray::modSystray(QWidget* window, QMenu* trayMenu, QAction* setProxyItem,
                       std::unique_ptr<TrayIconHost> host, std::unique_ptr<BalloonClock> clock)
    : QObject(window), m_window(window), m_trayMenu(trayMenu), m_setProxyItem(setProxyItem),
      m_host(host ? std::move(host) : std::make_unique<QtTrayIconHost>()),
      m_clock(clock ? std::move(clock) : std::make_unique<QtBalloonClock>())
{
    m_host->setNotify([this](int message) { TrayWindowProc(message); });
    m_clock->setWake([this] { BalloonTimerProc(); });
    if (window)
        window->installEventFilter(this);
}

modSystray::~modSystray()
{
    RemoveTrayIcon();
}

bool modSystray::AddTrayIcon(const QIcon& icon, const QString& tip)
{
    m_icon = icon;
    m_tip = cutToField(tip, TipField);
    m_balloon = {};
    StopBalloonTimer(); // the icon comes without a balloon, as the tray's own hiding would leave it
    m_added = m_host->add(m_icon, m_tip);
    return m_added;
}

void modSystray::ModifyTrayIcon(const QIcon& icon, const QString& tip)
{
    m_icon = icon;
    m_tip = cutToField(tip, TipField);
    m_balloon = {};
    // The balloon goes with the change, and so does its time: otherwise the next balloon would be
    // taken down at this one's deadline.
    StopBalloonTimer();
    m_host->modify(m_icon, m_tip);
}

void modSystray::ShowBalloon(int iconFlags, const QString& title, const QString& text)
{
    m_balloon = {cutToField(title, InfoTitleField), cutToField(text, InfoField), iconFlags};
    m_host->showMessage(m_balloon.title, m_balloon.text, iconFlags,
                        veltrane::BalloonTimer::DisplayMilliseconds);
}

void modSystray::HideBalloon()
{
    m_tip = cutToField(m_trayTipText, TipField);
    m_balloon = {};
    m_host->hideMessage(m_tip);
}

void modSystray::RemoveTrayIcon()
{
    if (balloonTimerRunning())
        StopBalloonTimer();
    if (m_added)
        m_host->remove();
    m_added = false;
}

void modSystray::TrayWindowProc(int message)
{
    if (!m_added)
        return;
    using Event = veltrane::BalloonTimer::Event;
    switch (message) {
    case WM_LBUTTONDOWN:
        ShowWindowNormal();
        break;
    case WM_RBUTTONUP:
        OpenTrayMenu();
        break;
    case NIN_BALLOONSHOW:
        NotifyBalloonTimer(Event::Shown);
        break;
    case NIN_BALLOONHIDE:
        NotifyBalloonTimer(Event::Hidden);
        break;
    case NIN_BALLOONTIMEOUT:
        NotifyBalloonTimer(Event::TimedOut);
        break;
    case NIN_BALLOONUSERCLICK:
        NotifyBalloonTimer(Event::Clicked);
        break;
    default:
        break;
    }
}

void modSystray::NotifyBalloonTimer(veltrane::BalloonTimer::Event event)
{
    m_balloonTimer.Notify(event, now());
    if (m_balloonTimer.running())
        WakeAtBalloonExpiry(); // after a second show, still the first one's time
    else
        m_clock->cancel();
}

void modSystray::WakeAtBalloonExpiry()
{
    m_clock->wakeAfter(static_cast<int>(m_balloonTimer.remaining(now())));
}

void modSystray::StopBalloonTimer()
{
    m_balloonTimer.Stop();
    m_clock->cancel();
}

void modSystray::BalloonTimerProc()
{
    if (m_balloonTimer.Expire(now()))
        HideBalloon();
    else if (m_balloonTimer.running())
        WakeAtBalloonExpiry(); // woken a little early: wait out the rest
}

void modSystray::ShowWindowNormal()
{
    if (!m_window)
        return;
    m_window->setWindowState(m_window->windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized));
    m_window->show();
    m_window->raise();
    m_window->activateWindow();
}

void modSystray::OpenTrayMenu()
{
    if (!m_window)
        return;
    m_window->activateWindow();
    if (m_setProxyItem) {
        const bool normal = !(m_window->windowState() & (Qt::WindowMinimized | Qt::WindowMaximized));
        m_setProxyItem->setChecked(normal);
    }
    if (m_trayMenu)
        m_trayMenu->popup(QCursor::pos());
}

bool modSystray::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_window && event->type() == QEvent::Close && !m_window->isVisible()) {
        // Closed from the tray menu while hidden: the program ends as it would for a shown window.
        QMetaObject::invokeMethod(QCoreApplication::instance(), &endIfNoWindowShown, Qt::QueuedConnection);
    }
    if (watched == m_window && event->type() == QEvent::WindowStateChange && m_added &&
        m_window->isMinimized()) {
        // Hidden once the state change is through; the icon is the way back.
        QMetaObject::invokeMethod(this, &modSystray::HideIfMinimized, Qt::QueuedConnection);
    }
    return QObject::eventFilter(watched, event);
}

void modSystray::HideIfMinimized()
{
    if (m_window && m_added && m_window->isMinimized())
        m_window->hide();
}
