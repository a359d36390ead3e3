// Veltrane's window on Windows.
#include "check/CheckResultsFile.h"
#include "proxy/system/LeftOnRecord.h"
#include "win32/BrowserEmulation.h"
#include "win32/LeftOnRecordSwitch.h"
#include "win32/Program.h"
#include "win32/RunKeyLoginItems.h"
#include "win32/Win32WindowLoop.h"
#include "win32/WinInetSwitch.h"
#include "win32/WinText.h"
#include "win32/frmMain.h"
#include "window/CheckResultsStore.h"
#include "window/ListFilePlan.h"
#include "window/ListFileStore.h"
#include "window/SharedProxyList.h"
#include "window/SingleInstance.h"
#include "window/WindowSession.h"

#include <filesystem>

#include <commctrl.h>
#include <ole2.h>
#include <windows.h>

namespace {

// The path is trimmed to the length the system reports. If the call fails that length is 0, and
// the path is empty.
std::filesystem::path ProgramFile()
{
    std::wstring path(32768, L'\0');
    path.resize(GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size())));
    return path;
}

// Registers the common control classes, which must happen before a window creates controls of
// those classes.
void StartControls()
{
    INITCOMMONCONTROLSEX controls{};
    controls.dwSize = sizeof(controls);
    controls.dwICC = ICC_LISTVIEW_CLASSES | ICC_BAR_CLASSES | ICC_PROGRESS_CLASS | ICC_STANDARD_CLASSES;
    InitCommonControlsEx(&controls);
}

} // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int)
{
    // The browser control and the shell's completion are COM objects of this thread.
    OleInitialize(nullptr);
    StartControls();

    const std::filesystem::path program = ProgramFile();
    // The name is the file name without its extension, so Sample.exe gives Sample. It goes into
    // the list's plan and the session.
    const std::string name = win32::Utf8(program.stem().wstring());
    // Where the list lives is decided once, for the whole run; one Veltrane at a time uses it.
    veltrane::window::ListFilePlan plan = veltrane::window::ListFilePlan::locate(program.parent_path(), name);
    // The lock is derived from the file the plan guards, so copies of the program compete only
    // when their plans guard the same file.
    auto lock = std::make_unique<veltrane::InstanceLock>(veltrane::InstanceLock::For(plan.guardedFile()));
    if (const auto refusal = veltrane::window::SingleInstanceRule(lock->tryLock(), *lock)) {
        MessageBoxW(nullptr, win32::Wide(refusal->text).c_str(), win32::Wide(refusal->title).c_str(),
                    MB_OK | MB_ICONEXCLAMATION);
        // This early way out has to balance OleInitialize itself, as the call at the end of the
        // function is not reached.
        OleUninitialize();
        return refusal->exitCode;
    }
    win32::BrowserEmulation::EnsureNewestMode(program.filename().wstring());

    veltrane::window::SharedProxyList list;
    // The path is copied now because the lock moves into the keeper two lines below, after which
    // this pointer is null. The keeper then owns the lock until the function ends.
    const std::filesystem::path lockFile = lock->path();
    veltrane::window::ListFileStore keeper(std::move(plan), list);
    keeper.keepLock(std::move(lock));
    win32::Win32WindowLoop loop;
    // Shared with `veltrane-proxy.exe check`, which merges into the same file under the same lock.
    veltrane::window::CheckResultsStore results(veltrane::CheckResultsFile::defaultPath(), loop);
    veltrane::window::WindowSession session(name, list, keeper, results);
    win32::WinInetSwitch winInet;
    win32::LeftOnRecordSwitch proxy(winInet, veltrane::LeftOnRecord::DefaultPath(), lockFile);
    win32::RunKeyLoginItems login(program);
    login.keepRepair(session.options().repairAtLogin());

    int exitCode = 0;
    {
        // The block ends the windows before OleUninitialize, since their browser panes are COM
        // objects. Program's factory captures shared by reference, so shared is declared first and
        // outlives it.
        const win32::frmMain::Shared shared{session, proxy, loop, login};
        win32::Program windows([&shared] { return std::make_unique<win32::frmMain>(shared); });
        windows.OpenFirstWindow();
        exitCode = windows.Run();
    }
    OleUninitialize();
    return exitCode;
}
