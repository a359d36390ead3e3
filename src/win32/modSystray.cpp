/*
 * Keeps one icon in the notification area and times its balloons. Shell calls start from Record,
 * which identifies the icon. Notifications enter through OnTrayMessage: clicks go to the window's
 * callbacks, while balloon events feed m_balloonTimer, whose remaining time WakeAtDue turns into a
 * Windows timer. OnTimer takes the balloon down when that time is over. AddTrayIcon must succeed
 * first, because the other calls change an existing icon.
 */
#include "win32/modSystray.h"

#include "win32/WinText.h"

#include <algorithm>
#include <iterator>

namespace win32 {

namespace {

// Cut to the field with room for its NUL.
template <std::size_t N> void CopyField(wchar_t (&field)[N], const std::string& utf8)
{
    // The length is counted after conversion to UTF-16. A text of 130 units for a field of 128
    // keeps its first 127, and the NUL takes the last place.
    const std::wstring text = Wide(utf8);
    const std::size_t length = std::min(text.size(), N - 1);
    std::copy_n(text.begin(), length, std::begin(field));
    field[length] = L'\0';
}

// Milliseconds since the system started, so changes to the clock do not shift a balloon's due
// time.
std::int64_t Now()
{
    return static_cast<std::int64_t>(GetTickCount64());
}

} // namespace

// The shell knows the icon by window and id together, so each call must carry the same pair. The
// flags tell it which other fields to read.
NOTIFYICONDATAW modSystray::Record(UINT flags) const
{
    NOTIFYICONDATAW record{};
    record.cbSize = sizeof(record);
    record.hWnd = m_window;
    record.uID = TRAY_ICON_ID;
    record.uFlags = flags;
    return record;
}

bool modSystray::AddTrayIcon(HICON icon, const std::string& tip)
{
    NOTIFYICONDATAW record = Record(NIF_MESSAGE | NIF_ICON | NIF_TIP | NIF_INFO);
    record.uCallbackMessage = TRAY_CALLBACK_MESSAGE;
    record.hIcon = icon;
    CopyField(record.szTip, tip);
    record.uVersion = NOTIFYICON_VERSION;
    m_added = Shell_NotifyIconW(NIM_ADD, &record) != FALSE;
    // The version belongs to an icon that exists, so it is set only after the add succeeded.
    if (m_added)
        Shell_NotifyIconW(NIM_SETVERSION, &record);
    return m_added;
}

void modSystray::ModifyTrayIcon(HICON icon, const std::string& tip)
{
    NOTIFYICONDATAW record = Record(NIF_MESSAGE | NIF_ICON | NIF_TIP | NIF_INFO);
    record.uCallbackMessage = TRAY_CALLBACK_MESSAGE;
    record.hIcon = icon;
    CopyField(record.szTip, tip);
    Shell_NotifyIconW(NIM_MODIFY, &record);
}

void modSystray::ShowBalloon(DWORD iconFlags, const std::string& title, const std::string& text)
{
    NOTIFYICONDATAW record = Record(NIF_INFO);
    CopyField(record.szInfoTitle, title);
    CopyField(record.szInfo, text);
    record.dwInfoFlags = iconFlags;
    Shell_NotifyIconW(NIM_MODIFY, &record);
}

void modSystray::HideBalloon()
{
    // NIF_INFO with the zeroed, empty szInfo is how the shell is told to remove a balloon.
    NOTIFYICONDATAW record = Record(NIF_TIP | NIF_INFO);
    CopyField(record.szTip, m_trayTipText);
    Shell_NotifyIconW(NIM_MODIFY, &record);
}

void modSystray::RemoveTrayIcon()
{
    // Makes a second call harmless, such as the destructor's after an explicit removal.
    if (!m_added)
        return;
    StopBalloonTimer();
    NOTIFYICONDATAW record = Record(0);
    Shell_NotifyIconW(NIM_DELETE, &record);
    m_added = false;
}

void modSystray::StopBalloonTimer()
{
    m_balloonTimer.Stop();
    KillTimer(m_window, BALLOON_TIMER_ID);
}

void modSystray::BalloonEvent(veltrane::BalloonTimer::Event event)
{
    m_balloonTimer.Notify(event, Now());
    WakeAtDue();
}

void modSystray::WakeAtDue()
{
    // A negative value means nothing is due, so the timer stops. Otherwise it is set to the rest,
    // 1200 ms for 1200 left, and 0 is raised to 1.
    const std::int64_t remaining = m_balloonTimer.remaining(Now());
    if (remaining < 0)
        KillTimer(m_window, BALLOON_TIMER_ID);
    else // the same id: a later request replaces the earlier one
        SetTimer(m_window, BALLOON_TIMER_ID, static_cast<UINT>(std::max<std::int64_t>(remaining, 1)),
                 nullptr);
}

LRESULT modSystray::OnTrayMessage(LPARAM notification)
{
    switch (LOWORD(notification)) {
    case WM_LBUTTONDOWN:
        if (onLeftButtonDown)
            onLeftButtonDown();
        break;
    case WM_RBUTTONUP:
        if (onRightButtonUp)
            onRightButtonUp();
        break;
    case NIN_BALLOONSHOW:
        BalloonEvent(veltrane::BalloonTimer::Event::Shown);
        break;
    case NIN_BALLOONHIDE:
        BalloonEvent(veltrane::BalloonTimer::Event::Hidden);
        break;
    case NIN_BALLOONTIMEOUT:
        BalloonEvent(veltrane::BalloonTimer::Event::TimedOut);
        break;
    case NIN_BALLOONUSERCLICK:
        BalloonEvent(veltrane::BalloonTimer::Event::Clicked);
        break;
    default:
        break;
    }
    return 0;
}

bool modSystray::OnTimer(UINT_PTR id)
{
    if (id != BALLOON_TIMER_ID)
        return false;
    if (m_balloonTimer.Expire(Now())) {
        // A Windows timer repeats until it is killed, so it would keep firing after the balloon is
        // gone.
        KillTimer(m_window, BALLOON_TIMER_ID);
        HideBalloon();
    } else {
        WakeAtDue(); // the system's timer may come a little early
    }
    return true;
}

} // namespace win32
