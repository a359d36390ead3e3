// How smooth Veltrane's Windows window stays while it checks a huge list: the real main window
// (frmMain over the window logic, its virtual list view and status bar) with a list of ENTRIES
// proxies on 127.61.y.z:8080, checked with "Check All Proxies", then sorted by Speed as a header click
// does (127.62.*, ... once the 65,025 addresses of 127.61.* are used). A 10 ms timer on the window's thread
// measures its message loop: the largest gap between two ticks is the longest the window stood still.
//
//   check-stall [ENTRIES]     (default 100000)
//
// Whatever listens on those addresses answers (bench/win32/check-stall.sh serves the first ones with
// check-fleet.exe, mixed as the fleet mixes them); the rest refuse. The system proxy is a stand-in
// that changes nothing; the list, the settings and the results go to a folder of their own.
#include "check/CheckResultsFile.h"
#include "win32/ControlIds.h"
#include "win32/Win32WindowLoop.h"
#include "win32/frmMain.h"
#include "window/CheckResultsStore.h"
#include "window/ListFilePlan.h"
#include "window/ListFileStore.h"
#include "window/LoginItems.h"
#include "window/SettingsFile.h"
#include "window/SharedProxyList.h"
#include "window/SystemProxySwitch.h"
#include "window/WindowSession.h"

#include <windows.h>

#include <commctrl.h>
#include <ole2.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

const std::string App = "VeltraneCheckStall";

struct NoProxy final : veltrane::window::SystemProxySwitch
{
    bool SetConnectionOptions(const std::string&) override { return true; }
    bool DisableConnectionProxy() override { return true; }
    bool HasDesktopStore() const override { return false; }
};

struct NoLogin final : veltrane::window::LoginItems
{
    bool startAtLogin() const override { return false; }
    std::string setStartAtLogin(bool) override { return {}; }
    std::string setRepairAtLogin(bool) override { return {}; }
};

using Clock = std::chrono::steady_clock;

// The gaps between the ticks of a 10 ms timer of this thread.
struct StallMeter
{
    Clock::time_point start = Clock::now();
    Clock::time_point last = start;
    double longestMs = 0;
    double longestAt = 0;      // seconds from the reset to the end of the longest gap
    double longestAfterMs = 0; // the longest gap that began a second or more after the reset
    void tick()
    {
        const Clock::time_point now = Clock::now();
        const double gap = std::chrono::duration<double, std::milli>(now - last).count();
        if (std::chrono::duration<double>(last - start).count() >= 1.0)
            longestAfterMs = std::max(longestAfterMs, gap);
        if (gap > longestMs) {
            longestMs = gap;
            longestAt = std::chrono::duration<double>(now - start).count();
        }
        last = now;
    }
    void reset()
    {
        start = last = Clock::now();
        longestMs = 0;
        longestAt = 0;
        longestAfterMs = 0;
    }
};
StallMeter meter;

void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD)
{
    meter.tick();
}

std::string PanelText(HWND bar, int panel)
{
    wchar_t text[512] = {};
    if ((SendMessageW(bar, SB_GETTEXTLENGTHW, static_cast<WPARAM>(panel - 1), 0) & 0xFFFF) < 500)
        SendMessageW(bar, SB_GETTEXTW, static_cast<WPARAM>(panel - 1), reinterpret_cast<LPARAM>(text));
    std::string out;
    for (const wchar_t* c = text; *c != 0; ++c)
        out.push_back(static_cast<char>(*c));
    return out;
}

// Turns the message loop until `done` holds or `seconds` have passed; false then.
template <typename Done> bool TurnUntil(const Done& done, int seconds)
{
    const Clock::time_point end = Clock::now() + std::chrono::seconds(seconds);
    MSG message;
    while (!done()) {
        if (Clock::now() > end)
            return false;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
    }
    return true;
}

} // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int)
{
    int entries = 100000;
    if (__argc > 1)
        entries = std::max(1, _wtoi(__wargv[1]));
    OleInitialize(nullptr);
    INITCOMMONCONTROLSEX controls{sizeof(controls),
                                  ICC_LISTVIEW_CLASSES | ICC_BAR_CLASSES | ICC_PROGRESS_CLASS};
    InitCommonControlsEx(&controls);

    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "veltrane-check-stall";
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    {
        std::ofstream list(folder / "proxy_backup.txt", std::ios::binary);
        for (int i = 0; i < entries; ++i)
            list << "127." << (61 + i / 65025) << '.' << (i / 255 % 255 + 1) << '.' << (i % 255 + 1)
                 << ":8080\r\n";
    }
    const veltrane::window::SettingsFile settings = veltrane::window::SettingsFile::For(App);
    std::filesystem::remove(settings.path());
    settings.write("Check", "TimeoutSeconds", "2");

    int status = 1;
    {
        veltrane::window::SharedProxyList list;
        veltrane::window::ListFileStore keeper(veltrane::window::ListFilePlan::locate(folder, folder, true),
                                               list);
        win32::Win32WindowLoop loop;
        veltrane::window::CheckResultsStore results(folder / "check-results.tsv", loop);
        veltrane::window::WindowSession session(App, list, keeper, results);
        NoProxy proxy;
        NoLogin login;
        {
            win32::frmMain window(win32::frmMain::Shared{session, proxy, loop, login});
            window.Load();
            HWND main = window.hwnd();
            HWND bar = GetDlgItem(main, IDC_StatusBar);
            HWND view = GetDlgItem(main, IDC_lstView);
            TurnUntil([&] { return false; }, 1); // the window settles
            SetTimer(nullptr, 0, 10, &Tick);

            const std::string done =
                "Checked " + std::to_string(entries) + " / " + std::to_string(entries) + ",";
            meter.reset();
            const Clock::time_point start = Clock::now();
            PostMessageW(main, WM_COMMAND, MAKEWPARAM(IDM_mnuCheckAll, 0), 0);
            const bool finished = TurnUntil([&] { return PanelText(bar, 5).rfind(done, 0) == 0; }, 1800);
            const double checkSeconds = std::chrono::duration<double>(Clock::now() - start).count();
            const double checkStall = meter.longestMs;
            const double checkStallAt = meter.longestAt;
            const double laterStall = meter.longestAfterMs;

            // A click on the Speed header, as the header control reports it.
            meter.reset();
            NMLISTVIEW click{};
            click.hdr.hwndFrom = view;
            click.hdr.idFrom = IDC_lstView;
            click.hdr.code = LVN_COLUMNCLICK;
            click.iItem = -1;
            click.iSubItem = 3;
            const Clock::time_point sortStart = Clock::now();
            SendMessageW(main, WM_NOTIFY, IDC_lstView, reinterpret_cast<LPARAM>(&click));
            const double sortMs = std::chrono::duration<double, std::milli>(Clock::now() - sortStart).count();
            TurnUntil([&] { return false; }, 1);

            std::printf(
                "entries %d\ncheck %s in %.1f s: %s\nlongest stall during the check: %.1f ms (ending "
                "%.1f s after Check All)\nlongest stall from the first second of the check on: %.1f ms\n"
                "sort by Speed: %.1f ms (the longest stall after it: %.1f ms)\n",
                entries, finished ? "done" : "NOT done", checkSeconds, PanelText(bar, 5).c_str(), checkStall,
                checkStallAt, laterStall, sortMs, meter.longestMs);
            status = finished ? 0 : 1;
            window.CloseQuietly();
        }
    }
    std::filesystem::remove(settings.path());
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    OleUninitialize();
    return status;
}
