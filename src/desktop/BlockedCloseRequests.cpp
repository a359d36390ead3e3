/*
 * Filters the application's native X11 events and turns a window manager's close request into a
 * queued close of the main window it names, while a modal dialog is open. The constructor looks up
 * the two atoms that identify such a request and installs the filter only when both are known.
 * Events that fail a check return false and go on to Qt as usual.
 */
#include "desktop/BlockedCloseRequests.h"

#include <QApplication>
#include <QGuiApplication>
#include <QMainWindow>
#include <QTimer>
#include <QWidget>

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>

namespace {

xcb_atom_t atomNamed(xcb_connection_t* connection, const char* name, std::uint16_t length)
{
    std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, length, name), nullptr), &std::free);
    // A failed request gives a null reply; the resulting XCB_ATOM_NONE keeps the constructor from
    // installing the filter.
    return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
}

QMainWindow* mainWindowWithId(xcb_window_t id)
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        // internalWinId is 0 for a widget without a native window, where winId would create one.
        if (widget->internalWinId() == id)
            return qobject_cast<QMainWindow*>(widget);
    }
    return nullptr;
}

} // namespace

BlockedCloseRequests::BlockedCloseRequests()
{
    const auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
    if (!connection)
        return;
    static const char protocols[] = "WM_PROTOCOLS";
    static const char deleteWindow[] = "WM_DELETE_WINDOW";
    // The length leaves out the terminating zero: 13 - 1 = 12 for WM_PROTOCOLS.
    m_protocols = atomNamed(connection, protocols, sizeof protocols - 1);
    m_deleteWindow = atomNamed(connection, deleteWindow, sizeof deleteWindow - 1);
    if (m_protocols == XCB_ATOM_NONE || m_deleteWindow == XCB_ATOM_NONE)
        return;
    qApp->installNativeEventFilter(this);
    m_installed = true;
}

BlockedCloseRequests::~BlockedCloseRequests()
{
    if (m_installed && qApp)
        qApp->removeNativeEventFilter(this);
}

bool BlockedCloseRequests::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*)
{
    if (eventType != "xcb_generic_event_t" || !QGuiApplication::modalWindow())
        return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    // The top bit marks an event sent by another client, so it is masked off: 0xa1 becomes 0x21,
    // XCB_CLIENT_MESSAGE.
    if ((event->response_type & 0x7f) != XCB_CLIENT_MESSAGE)
        return false;
    const auto* request = static_cast<const xcb_client_message_event_t*>(message);
    if (request->format != 32 || request->type != m_protocols || request->data.data32[0] != m_deleteWindow)
        return false;
    QMainWindow* window = mainWindowWithId(request->window);
    if (!window)
        return false;
    // Not from inside the platform's event handling: the close runs dialogs' ends and the shutdown.
    QTimer::singleShot(0, window, &QWidget::close);
    return true;
}
