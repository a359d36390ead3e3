#pragma once

#include "desktop/BalloonTimer.h"

#include <functional>
#include <string>

#include <windows.h>

#include <shellapi.h>

namespace win32 {

// The window's icon in the notification area, its tooltip and balloons. The window hands every
// message of the icon (TRAY_CALLBACK_MESSAGE) and the balloon timer's WM_TIMER here. A balloon stays
// 3000 ms after the shell reports it shown; when that time takes it down, the tooltip becomes
// TrayTipText.
class modSystray final
{
public:
    static constexpr UINT TRAY_CALLBACK_MESSAGE = 0x8015;
    static constexpr UINT TRAY_ICON_ID = 999;
    static constexpr UINT_PTR BALLOON_TIMER_ID = 998;

    explicit modSystray(HWND window) : m_window(window) {}
    modSystray(const modSystray&) = delete;
    modSystray& operator=(const modSystray&) = delete;
    ~modSystray() { RemoveTrayIcon(); }

    // False when the notification area did not take it.
    bool AddTrayIcon(HICON icon, const std::string& tip);
    void ModifyTrayIcon(HICON icon, const std::string& tip);
    // iconFlags: NIIF_INFO, NIIF_ERROR, ...
    void ShowBalloon(DWORD iconFlags, const std::string& title, const std::string& text);
    void HideBalloon();
    void RemoveTrayIcon();
    bool added() const { return m_added; }
    void SetTrayTipText(std::string text) { m_trayTipText = std::move(text); }

    // What the icon's buttons do: a left press, a right release (the window pops the menu up).
    std::function<void()> onLeftButtonDown;
    std::function<void()> onRightButtonUp;

    // The icon's notification; returns what the window procedure returns.
    LRESULT OnTrayMessage(LPARAM notification);
    // True when the timer was the balloon timer.
    bool OnTimer(UINT_PTR id);

private:
    NOTIFYICONDATAW Record(UINT flags) const;
    void StopBalloonTimer();
    void BalloonEvent(veltrane::BalloonTimer::Event event);
    // The system timer follows the balloon timer's due time.
    void WakeAtDue();

    HWND m_window;
    bool m_added = false;
    std::string m_trayTipText;
    veltrane::BalloonTimer m_balloonTimer;
};

} // namespace win32
