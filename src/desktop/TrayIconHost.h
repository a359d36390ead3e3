#pragma once

#include <QIcon>
#include <QString>

#include <functional>

// What holds the program's icon in the desktop's notification area. The program's own is
// QtTrayIconHost; the host reports the icon's mouse buttons and what became of a balloon as the
// notification numbers of modSystray::TrayMessage.
class TrayIconHost
{
public:
    using Notify = std::function<void(int message)>;

    virtual ~TrayIconHost() = default;

    virtual void setNotify(Notify notify) = 0;
    // Puts the icon into the notification area; false when there is none to take it.
    virtual bool add(const QIcon& icon, const QString& tip) = 0;
    virtual void modify(const QIcon& icon, const QString& tip) = 0;
    // Shows a balloon; `milliseconds` is how long it may stay at most.
    virtual void showMessage(const QString& title, const QString& text, int iconFlags, int milliseconds) = 0;
    // Takes a shown balloon down and sets the tooltip.
    virtual void hideMessage(const QString& tip) = 0;
    virtual void remove() = 0;
};
