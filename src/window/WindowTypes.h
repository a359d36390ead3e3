#pragma once

namespace veltrane::window {

// The controls whose state the window logic decides, named as the window names them (Qt objectName,
// Win32 IDC_/IDM_ id).
enum class Control {
    Command1,         // Start
    Command4,         // Stop
    Command5,         // [Random Proxy]
    mnuSetRandom,     // tray menu: Set Random Proxy
    mnuDisableProxy1, // File menu: Turn Proxy Off
    mnuDisableProxy2, // tray menu: Turn Proxy Off
    mnuMinimized,     // Options: Start Veltrane Minimized (checked state)
    mnuStartAtLogin,  // Options: Start Veltrane at Login (checked state)
    mnuRepairAtLogin, // Options: Repair Proxy at Login (checked state)
    mnuWorkingOnly,   // Options: Random Picks Working Proxies Only (checked state)
    mnuFailover,      // Options: On a Proxy Error, Switch to Another Working Proxy (checked state)
    mnuCheckAll,
    mnuCheckSelected,
    mnuCheckFailed,
    mnuStopCheck,
};

// The menus the toolbar's first two buttons open.
enum class ToolbarMenu { File, Options };

// The status bar's panels: 1 the proxy in use, 2 the list's size, and the check's progress (hidden
// until the first check).
enum class Panel { Proxy = 1, Count = 2, Check = 3 };

enum class TrayPicture { Disabled, Enabled };

// Balloon icons, with the notification area's own values.
enum class BalloonIcon { None = 0, Info = 1, Warning = 2, Error = 3 };

enum class MessageIcon { None, Information, Exclamation, Question, Critical };

} // namespace veltrane::window
