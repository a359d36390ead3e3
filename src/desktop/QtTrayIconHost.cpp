#include "desktop/QtTrayIconHost.h"

#include "desktop/modSystray.h"

#include <algorithm>

#include <QApplication>
#include <QWidget>

namespace {

QSystemTrayIcon::MessageIcon messageIcon(int iconFlags)
{
    switch (iconFlags) {
    case modSystray::NIIF_INFO:
        return QSystemTrayIcon::Information;
    case modSystray::NIIF_WARNING:
        return QSystemTrayIcon::Warning;
    case modSystray::NIIF_ERROR:
        return QSystemTrayIcon::Critical;
    default:
        return QSystemTrayIcon::NoIcon;
    }
}

// Qt shows one balloon per program, so with two main windows the balloon on screen may be the other
// window's: the icon that showed it last is its owner, and only the owner takes it down.
QtTrayIconHost* balloonOwner = nullptr;

// Qt's own balloon, used where the tray is an XEmbed one; a desktop notification server shows the
// others and takes them down by itself.
bool qtBalloonShown()
{
    const QWidgetList windows = QApplication::topLevelWidgets();
    return std::any_of(windows.begin(), windows.end(), [](const QWidget* window) {
        return window->inherits("QBalloonTip") && window->isVisible();
    });
}

} // namespace

QtTrayIconHost::QtTrayIconHost(QObject* parent) : QObject(parent)
{
    connect(&m_icon, &QSystemTrayIcon::activated, this, &QtTrayIconHost::activated);
    connect(&m_icon, &QSystemTrayIcon::messageClicked, this, [this] {
        if (balloonOwner == this)
            notify(modSystray::NIN_BALLOONUSERCLICK);
    });
}

QtTrayIconHost::~QtTrayIconHost()
{
    if (balloonOwner == this)
        balloonOwner = nullptr;
}

bool QtTrayIconHost::add(const QIcon& icon, const QString& tip)
{
    m_icon.setIcon(icon);
    m_icon.setToolTip(tip);
    // Without a notification area the icon is not added, and not added later either.
    if (!QSystemTrayIcon::isSystemTrayAvailable())
        return false;
    m_icon.show();
    return m_icon.isVisible();
}

void QtTrayIconHost::modify(const QIcon& icon, const QString& tip)
{
    m_icon.setIcon(icon);
    m_icon.setToolTip(tip);
    takeDownOwnBalloon();
}

void QtTrayIconHost::showMessage(const QString& title, const QString& text, int iconFlags, int milliseconds)
{
    if (!m_icon.isVisible())
        return;
    QtTrayIconHost* const previous = balloonOwner;
    balloonOwner = this;
    // Qt's one balloon shows this one instead (a notification server would show both).
    if (previous && previous != this && qtBalloonShown())
        previous->notify(modSystray::NIN_BALLOONHIDE);
    m_icon.showMessage(title, text, messageIcon(iconFlags), milliseconds);
    notify(modSystray::NIN_BALLOONSHOW);
}

void QtTrayIconHost::hideMessage(const QString& tip)
{
    m_icon.setToolTip(tip);
    takeDownOwnBalloon();
}

void QtTrayIconHost::remove()
{
    takeDownOwnBalloon();
    m_icon.hide();
}

void QtTrayIconHost::takeDownOwnBalloon()
{
    if (balloonOwner != this)
        return; // none shown, or the one shown is another window's
    balloonOwner = nullptr;
    if (qtBalloonShown())
        m_icon.showMessage(QString(), QString(), QSystemTrayIcon::NoIcon); // empty: takes it down
}

void QtTrayIconHost::activated(QSystemTrayIcon::ActivationReason reason)
{
    if (reason == QSystemTrayIcon::Trigger)
        notify(modSystray::WM_LBUTTONDOWN);
    else if (reason == QSystemTrayIcon::Context)
        notify(modSystray::WM_RBUTTONUP);
}

void QtTrayIconHost::notify(int message)
{
    if (m_notify)
        m_notify(message);
}
