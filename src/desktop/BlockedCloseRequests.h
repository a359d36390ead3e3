#pragma once

#include <QAbstractNativeEventFilter>

#include <cstdint>

// The close box of a main window while one of the program's modal dialogs is open. An X11 window
// manager asks for the close with a WM_DELETE_WINDOW message, and Qt drops that request for a window
// a modal dialog blocks, so the close box would do nothing. While this object lives, such a request
// closes the main window as its Exit item does, once the event being handled is done: the window's
// close ends its dialogs as refused, then the window. Without a modal dialog Qt delivers the request
// itself. Elsewhere than on X11 it does nothing.
class BlockedCloseRequests final : public QAbstractNativeEventFilter
{
public:
    BlockedCloseRequests();
    ~BlockedCloseRequests() override;
    BlockedCloseRequests(const BlockedCloseRequests&) = delete;
    BlockedCloseRequests& operator=(const BlockedCloseRequests&) = delete;

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

private:
    bool m_installed = false;
    std::uint32_t m_protocols = 0;
    std::uint32_t m_deleteWindow = 0;
};
