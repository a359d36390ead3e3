// Drives Veltrane.exe as a user would, from outside its process: finds the main window and its
// controls by their ids and sends them messages, clicks and keys. One command per run; prints what it
// read and exits 0, or says what went wrong and exits 1.
//
//   wait-window MS           the main window appears; prints its title
//   wait-class CLASS MS      a top-level window of that class is shown
//   wait-count N MS          the list shows N rows
//   panel N                  the text of status bar panel N
//   count                    the number of rows of the list
//   log                      the activity log's lines
//   dblclick-row N           a double click on row N (from 0) of the list
//   click-row N              a click on row N of the list (which selects it)
//   click ID                 a left click on the control ID of the main window
//   command ID               the menu item ID chosen (WM_COMMAND, as the menu sends it)
//   key ID VK                key VK pressed and released on the control ID, which has the focus
//   focused                  the id of the main window's control that has the keyboard focus
//   tab                      the Tab key pressed and released where the focus is
//   close-dialog TITLE MS    a dialog of that title is open; its close box closes it
//   set-text ID TEXT         types TEXT into the edit control ID (replacing its text)
//   add-proxy ADDRESS PORT   "Add New Proxy", the two boxes filled, "Ok"; prints whether the dialog
//                            was centred on the screen, then the title and text of the message box
//                            that answers and whether it was centred, or "closed" when the dialog
//                            closed: "centred|closed", "centred|Invalid|Invalid Proxy! |centred"
//   message-box TITLE MS     a message box of that title appears; prints its text and closes it
//   answer TITLE BUTTON MS   the same, closed with that button's id (6 Yes, 7 No)
//   emulation                the document mode the user's FEATURE_BROWSER_EMULATION key gives
//                            Veltrane.exe; "none" without a value
//   tray-exists              the notification area holds the window's icon
//   tray-exit                the tray menu opened by a right click on the icon, then its "Exit"
//   wait-gone MS             the main window is gone
//   visible                  "shown" or "hidden": whether the main window is on screen
//   rect                     the main window's place on the screen: WIDTHxHEIGHT+LEFT+TOP
//   minimise                 the window's minimise box
//   tray-left                a left button press on the tray icon
//   end-session              the session ends (WM_QUERYENDSESSION, then WM_ENDSESSION)
//   browser                  the pane's browser control is placed, and follows a resize of the window
//   columns                  the list's column headers, one a line
//   cell ROW COL             the text the list shows in row ROW, column COL (both from 0)
//   row ROW                  the texts of every column of row ROW, joined by "|"
//   header-click COL         a left click on the header of column COL
//   select-rows ROW...       exactly these rows of the list selected
//   column-fit               "fits" when every column of the list lies within its visible width
//   import-file PATH [add]   "Import Proxies..." of the File menu, "From a File...", PATH chosen in
//                            the open-file dialog; prints the preview (one line per label and list
//                            line); with "add", then "Add"
//   run-value NAME           the value NAME under the user's Run key, or "missing"
#include "win32/ControlIds.h"

#include <windows.h>

#include <commctrl.h>
#include <shellapi.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace {

constexpr wchar_t MainClass[] = L"VeltraneMain";
constexpr UINT TrayCallback = 0x8015;
constexpr UINT TrayIconId = 999;
// What a wait's condition returns when what it waits for is not a window (a window gone).
const HWND Done = reinterpret_cast<HWND>(static_cast<INT_PTR>(1));

[[noreturn]] void Fail(const std::string& why)
{
    std::fprintf(stderr, "driver: %s\n", why.c_str());
    std::exit(1);
}

std::string Utf8(const std::wstring& wide)
{
    if (wide.empty())
        return {};
    const int length = WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0,
                                           nullptr, nullptr);
    std::string out(static_cast<std::size_t>(length), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), out.data(), length, nullptr,
                        nullptr);
    return out;
}

std::wstring Wide(const std::string& utf8)
{
    if (utf8.empty())
        return {};
    const int length =
        MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring out(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), out.data(), length);
    return out;
}

std::string TextOf(HWND window)
{
    wchar_t text[1024] = {};
    SendMessageTimeoutW(window, WM_GETTEXT, 1024, reinterpret_cast<LPARAM>(text), SMTO_ABORTIFHUNG, 5000,
                        nullptr);
    return Utf8(text);
}

HWND MainWindow()
{
    return FindWindowW(MainClass, nullptr);
}

HWND WaitFor(const std::function<HWND()>& find, DWORD milliseconds)
{
    const ULONGLONG until = GetTickCount64() + milliseconds;
    do {
        if (HWND found = find())
            return found;
        Sleep(50);
    } while (GetTickCount64() < until);
    return nullptr;
}

HWND Control(int id)
{
    HWND main = MainWindow();
    if (main == nullptr)
        Fail("the main window is not there");
    HWND control = GetDlgItem(main, id);
    if (control == nullptr)
        Fail("the main window has no control " + std::to_string(id));
    return control;
}

// Memory in Veltrane's process for the messages of the common controls, which carry pointers
// that only the receiving process can use.
class RemoteBuffer final
{
public:
    RemoteBuffer(HWND window, std::size_t size) : m_size(size)
    {
        DWORD process = 0;
        GetWindowThreadProcessId(window, &process);
        m_process = OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE, process);
        if (m_process == nullptr)
            Fail("Veltrane's process cannot be opened");
        m_address = VirtualAllocEx(m_process, nullptr, size, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
        if (m_address == nullptr)
            Fail("no memory in Veltrane's process");
    }
    ~RemoteBuffer()
    {
        VirtualFreeEx(m_process, m_address, 0, MEM_RELEASE);
        CloseHandle(m_process);
    }
    void* address() const { return m_address; }
    void Write(const void* data, std::size_t size)
    {
        WriteProcessMemory(m_process, m_address, data, size, nullptr);
    }
    void Read(void* data, std::size_t size) const
    {
        ReadProcessMemory(m_process, m_address, data, size, nullptr);
    }

private:
    HANDLE m_process;
    void* m_address;
    std::size_t m_size;
};

std::string PanelText(int panel)
{
    HWND bar = Control(IDC_StatusBar);
    RemoteBuffer buffer(bar, 2048);
    const LRESULT length = SendMessageW(bar, SB_GETTEXTLENGTHW, static_cast<WPARAM>(panel - 1), 0) & 0xFFFF;
    if (length >= 1000)
        Fail("panel text too long");
    SendMessageW(bar, SB_GETTEXTW, static_cast<WPARAM>(panel - 1),
                 reinterpret_cast<LPARAM>(buffer.address()));
    std::wstring text(static_cast<std::size_t>(length), L'\0');
    buffer.Read(text.data(), text.size() * sizeof(wchar_t));
    return Utf8(text);
}

POINT RowCentre(HWND list, int row)
{
    RemoteBuffer buffer(list, sizeof(RECT));
    RECT rect{};
    rect.left = LVIR_LABEL;
    buffer.Write(&rect, sizeof(rect));
    if (!SendMessageW(list, LVM_GETITEMRECT, static_cast<WPARAM>(row),
                      reinterpret_cast<LPARAM>(buffer.address())))
        Fail("the list has no row " + std::to_string(row));
    buffer.Read(&rect, sizeof(rect));
    return POINT{(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
}

// The mouse as the system delivers it to a window: button messages at a client point.
void Press(HWND window, POINT at, bool twice)
{
    const LPARAM where = MAKELPARAM(at.x, at.y);
    PostMessageW(window, WM_MOUSEMOVE, 0, where);
    PostMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, where);
    PostMessageW(window, WM_LBUTTONUP, 0, where);
    if (twice) {
        PostMessageW(window, WM_LBUTTONDBLCLK, MK_LBUTTON, where);
        PostMessageW(window, WM_LBUTTONUP, 0, where);
    }
}

void Click(HWND window)
{
    RECT area{};
    GetClientRect(window, &area);
    Press(window, POINT{area.right / 2, area.bottom / 2}, false);
}

HWND FindDialog(const std::string& title)
{
    const std::wstring wide = Wide(title);
    return FindWindowW(L"#32770", wide.c_str());
}

// The text of a message box: its static text control.
std::string MessageText(HWND box)
{
    std::string text;
    for (HWND child = GetWindow(box, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT)) {
        wchar_t type[64] = {};
        GetClassNameW(child, type, 64);
        if (std::wstring(type) == L"Static" && GetDlgCtrlID(child) == 0xFFFF)
            text = TextOf(child);
    }
    return text;
}

// Whether a window sits in the middle of the primary screen (a pixel either way for the rounding).
const char* Centring(HWND window)
{
    RECT r{};
    GetWindowRect(window, &r);
    const long dx = (GetSystemMetrics(SM_CXSCREEN) - (r.right - r.left)) / 2 - r.left;
    const long dy = (GetSystemMetrics(SM_CYSCREEN) - (r.bottom - r.top)) / 2 - r.top;
    return dx >= -1 && dx <= 1 && dy >= -1 && dy <= 1 ? "centred" : "off centre";
}

int Number(const char* text)
{
    return std::atoi(text);
}

// ---- The import dialog ----

std::vector<std::string> ListLines(HWND list)
{
    std::vector<std::string> lines;
    const auto count = static_cast<int>(SendMessageW(list, LB_GETCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
        wchar_t line[1024] = {};
        SendMessageW(list, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(line));
        lines.push_back(Utf8(line));
    }
    return lines;
}

void ChooseInFileDialog(const std::string& title, const std::string& path)
{
    HWND files = WaitFor([&title] { return FindDialog(title); }, 10000);
    if (files == nullptr)
        Fail("no open-file dialog \"" + title + "\"");
    // The file name box: the combo box of the explorer dialog, or its plain edit box.
    HWND box = GetDlgItem(files, 0x47C);
    if (box == nullptr)
        box = GetDlgItem(files, 0x480);
    if (box == nullptr)
        Fail("the open-file dialog has no file name box");
    SendMessageW(box, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(Wide(path).c_str()));
    PostMessageW(files, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(files, IDOK)));
    if (!WaitFor([files] { return IsWindow(files) ? nullptr : Done; }, 10000))
        Fail("the open-file dialog did not close");
}

void ImportFile(const std::vector<std::string>& args)
{
    PostMessageW(MainWindow(), WM_COMMAND, MAKEWPARAM(IDM_mnuImport, 0), 0);
    HWND dialog = WaitFor([] { return FindDialog("Veltrane - Import Proxies"); }, 10000);
    if (dialog == nullptr)
        Fail("the import dialog did not open");
    PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDC_cmdFromFile, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDC_cmdFromFile)));
    ChooseInFileDialog("Import proxies from a file", args.at(1));
    if (!WaitFor(
            [dialog] {
                return TextOf(GetDlgItem(dialog, IDC_lblSource)).rfind("Read ", 0) == 0 ? dialog : nullptr;
            },
            20000))
        Fail("the preview did not come: " + TextOf(GetDlgItem(dialog, IDC_lblSource)));
    for (int id : {IDC_lblSource, IDC_lblFound, IDC_lblInList, IDC_lblRepeated, IDC_lblNew, IDC_lblLogins,
                   IDC_lblSocks, IDC_lblNotTaken})
        std::printf("%s\n", TextOf(GetDlgItem(dialog, id)).c_str());
    for (const std::string& line : ListLines(GetDlgItem(dialog, IDC_lstNotTaken)))
        std::printf("%s\n", line.c_str());
    std::printf("%s\n", TextOf(GetDlgItem(dialog, IDC_lblAdded)).c_str());
    for (const std::string& line : ListLines(GetDlgItem(dialog, IDC_lstAdded)))
        std::printf("%s\n", line.c_str());
    const int button = args.size() > 2 && args[2] == "add" ? IDC_cmdAdd : IDC_cmdCancel;
    PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(dialog, button)));
    if (!WaitFor([dialog] { return IsWindow(dialog) ? nullptr : Done; }, 10000))
        Fail("the import dialog did not close");
}

// ---- The list's columns, selection and the Run key ----

std::string CellText(HWND list, int row, int column)
{
    constexpr int Room = 512;
    RemoteBuffer buffer(list, sizeof(LVITEMW) + Room * sizeof(wchar_t));
    LVITEMW item{};
    item.iSubItem = column;
    item.cchTextMax = Room;
    item.pszText = reinterpret_cast<wchar_t*>(static_cast<char*>(buffer.address()) + sizeof(LVITEMW));
    buffer.Write(&item, sizeof(item));
    const auto length = static_cast<int>(SendMessageW(list, LVM_GETITEMTEXTW, static_cast<WPARAM>(row),
                                                      reinterpret_cast<LPARAM>(buffer.address())));
    std::vector<char> read(sizeof(LVITEMW) + Room * sizeof(wchar_t));
    buffer.Read(read.data(), read.size());
    return Utf8(std::wstring(reinterpret_cast<const wchar_t*>(read.data() + sizeof(LVITEMW)),
                             static_cast<std::size_t>(std::max(0, std::min(length, Room - 1)))));
}

void SetRowState(HWND list, int row, UINT state)
{
    RemoteBuffer buffer(list, sizeof(LVITEMW));
    LVITEMW item{};
    item.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
    item.state = state;
    buffer.Write(&item, sizeof(item));
    SendMessageW(list, LVM_SETITEMSTATE, static_cast<WPARAM>(row),
                 reinterpret_cast<LPARAM>(buffer.address()));
}

bool RunListCommand(const std::vector<std::string>& args)
{
    const std::string& command = args.at(0);
    if (command == "columns") {
        HWND list = Control(IDC_lstView);
        HWND header = reinterpret_cast<HWND>(SendMessageW(list, LVM_GETHEADER, 0, 0));
        const auto count = static_cast<int>(SendMessageW(header, HDM_GETITEMCOUNT, 0, 0));
        constexpr int Room = 128;
        for (int column = 0; column < count; ++column) {
            RemoteBuffer buffer(list, sizeof(LVCOLUMNW) + Room * sizeof(wchar_t));
            LVCOLUMNW item{};
            item.mask = LVCF_TEXT;
            item.cchTextMax = Room;
            item.pszText =
                reinterpret_cast<wchar_t*>(static_cast<char*>(buffer.address()) + sizeof(LVCOLUMNW));
            buffer.Write(&item, sizeof(item));
            SendMessageW(list, LVM_GETCOLUMNW, static_cast<WPARAM>(column),
                         reinterpret_cast<LPARAM>(buffer.address()));
            std::vector<wchar_t> text(Room + 1, L'\0');
            std::vector<char> read(sizeof(LVCOLUMNW) + Room * sizeof(wchar_t));
            buffer.Read(read.data(), read.size());
            std::copy_n(reinterpret_cast<const wchar_t*>(read.data() + sizeof(LVCOLUMNW)), Room, text.data());
            std::printf("%s\n", Utf8(text.data()).c_str());
        }
    } else if (command == "cell") {
        std::printf(
            "%s\n",
            CellText(Control(IDC_lstView), Number(args.at(1).c_str()), Number(args.at(2).c_str())).c_str());
    } else if (command == "row") {
        HWND list = Control(IDC_lstView);
        HWND header = reinterpret_cast<HWND>(SendMessageW(list, LVM_GETHEADER, 0, 0));
        const auto count = static_cast<int>(SendMessageW(header, HDM_GETITEMCOUNT, 0, 0));
        std::string texts;
        for (int column = 0; column < count; ++column)
            texts += (column > 0 ? "|" : "") + CellText(list, Number(args.at(1).c_str()), column);
        std::printf("%s\n", texts.c_str());
    } else if (command == "header-click") {
        HWND list = Control(IDC_lstView);
        HWND header = reinterpret_cast<HWND>(SendMessageW(list, LVM_GETHEADER, 0, 0));
        RemoteBuffer buffer(header, sizeof(RECT));
        if (!SendMessageW(header, HDM_GETITEMRECT, static_cast<WPARAM>(Number(args.at(1).c_str())),
                          reinterpret_cast<LPARAM>(buffer.address())))
            Fail("the list has no column " + args.at(1));
        RECT rect{};
        buffer.Read(&rect, sizeof(rect));
        Press(header, POINT{(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2}, false);
    } else if (command == "column-fit") {
        HWND list = Control(IDC_lstView);
        HWND header = reinterpret_cast<HWND>(SendMessageW(list, LVM_GETHEADER, 0, 0));
        const auto count = static_cast<int>(SendMessageW(header, HDM_GETITEMCOUNT, 0, 0));
        int width = 0;
        for (int column = 0; column < count; ++column)
            width += static_cast<int>(SendMessageW(list, LVM_GETCOLUMNWIDTH, static_cast<WPARAM>(column), 0));
        RECT area{};
        GetClientRect(list, &area);
        if (width <= area.right)
            std::printf("fits\n");
        else
            std::printf("%d of %ld pixels\n", width, static_cast<long>(area.right));
    } else if (command == "import-file") {
        ImportFile(args);
    } else if (command == "select-rows") {
        HWND list = Control(IDC_lstView);
        SetRowState(list, -1, 0);
        for (std::size_t i = 1; i < args.size(); ++i)
            SetRowState(list, Number(args[i].c_str()), LVIS_SELECTED | (i == 1 ? LVIS_FOCUSED : 0));
    } else if (command == "run-value") {
        wchar_t value[2048] = {};
        DWORD size = sizeof(value);
        const std::wstring name = Wide(args.at(1));
        if (RegGetValueW(HKEY_CURRENT_USER, L"Software\\Microsoft\\Windows\\CurrentVersion\\Run",
                         name.c_str(), RRF_RT_REG_SZ, nullptr, value, &size) != ERROR_SUCCESS)
            std::printf("missing\n");
        else
            std::printf("%s\n", Utf8(value).c_str());
    } else {
        return false;
    }
    return true;
}

int RunCommand(const std::vector<std::string>& args)
{
    const std::string& command = args.at(0);
    if (command == "wait-window") {
        HWND main = WaitFor(MainWindow, static_cast<DWORD>(Number(args.at(1).c_str())));
        if (main == nullptr || !WaitFor([main] { return IsWindowVisible(main) ? main : nullptr; }, 10000))
            Fail("no main window was shown");
        std::printf("%s\n", TextOf(main).c_str());
    } else if (command == "wait-class") {
        const std::wstring type = Wide(args.at(1));
        if (!WaitFor(
                [&type] {
                    HWND window = FindWindowW(type.c_str(), nullptr);
                    return window != nullptr && IsWindowVisible(window) ? window : nullptr;
                },
                static_cast<DWORD>(Number(args.at(2).c_str()))))
            Fail("no window of that class was shown");
    } else if (command == "wait-count") {
        const int rows = Number(args.at(1).c_str());
        if (!WaitFor(
                [rows] {
                    HWND main = MainWindow();
                    HWND list = main != nullptr ? GetDlgItem(main, IDC_lstView) : nullptr;
                    return list != nullptr && SendMessageW(list, LVM_GETITEMCOUNT, 0, 0) == rows ? list
                                                                                                 : nullptr;
                },
                static_cast<DWORD>(Number(args.at(2).c_str()))))
            Fail("the list does not show that many rows");
    } else if (command == "panel") {
        std::printf("%s\n", PanelText(Number(args.at(1).c_str())).c_str());
    } else if (command == "count") {
        std::printf("%d\n", static_cast<int>(SendMessageW(Control(IDC_lstView), LVM_GETITEMCOUNT, 0, 0)));
    } else if (command == "log") {
        HWND log = Control(IDC_log);
        const auto lines = static_cast<int>(SendMessageW(log, LB_GETCOUNT, 0, 0));
        for (int i = 0; i < lines; ++i) {
            wchar_t line[1024] = {};
            SendMessageW(log, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(line));
            std::printf("%s\n", Utf8(line).c_str());
        }
    } else if (command == "dblclick-row") {
        HWND list = Control(IDC_lstView);
        Press(list, RowCentre(list, Number(args.at(1).c_str())), true);
    } else if (command == "click-row") {
        HWND list = Control(IDC_lstView);
        Press(list, RowCentre(list, Number(args.at(1).c_str())), false);
    } else if (command == "click") {
        Click(Control(Number(args.at(1).c_str())));
    } else if (command == "command") {
        PostMessageW(MainWindow(), WM_COMMAND, MAKEWPARAM(Number(args.at(1).c_str()), 0), 0);
    } else if (command == "key") {
        HWND control = Control(Number(args.at(1).c_str()));
        const auto key = static_cast<WPARAM>(Number(args.at(2).c_str()));
        PostMessageW(control, WM_SETFOCUS, 0, 0);
        PostMessageW(control, WM_KEYDOWN, key, 1);
        PostMessageW(control, WM_KEYUP, key, 0xC0000001);
    } else if (command == "focused" || command == "tab") {
        GUITHREADINFO input{};
        input.cbSize = sizeof(input);
        HWND main = MainWindow();
        if (main == nullptr || !GetGUIThreadInfo(GetWindowThreadProcessId(main, nullptr), &input) ||
            input.hwndFocus == nullptr)
            Fail("no control of the window has the focus");
        if (command == "focused") {
            std::printf("%d\n", GetDlgCtrlID(input.hwndFocus));
        } else {
            PostMessageW(input.hwndFocus, WM_KEYDOWN, VK_TAB, 0x000F0001);
            PostMessageW(input.hwndFocus, WM_KEYUP, VK_TAB, 0xC00F0001);
        }
    } else if (command == "close-dialog") {
        HWND dialog = WaitFor([&args] { return FindDialog(args.at(1)); },
                              static_cast<DWORD>(Number(args.at(2).c_str())));
        if (dialog == nullptr)
            Fail("no dialog \"" + args.at(1) + "\"");
        PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
        if (!WaitFor([dialog] { return IsWindow(dialog) ? nullptr : Done; }, 5000))
            Fail("the dialog stayed open");
    } else if (command == "set-text") {
        SendMessageW(Control(Number(args.at(1).c_str())), WM_SETTEXT, 0,
                     reinterpret_cast<LPARAM>(Wide(args.at(2)).c_str()));
    } else if (command == "add-proxy") {
        Click(Control(IDC_vbButton1));
        HWND dialog = WaitFor([] { return FindDialog("Veltrane - Add Proxy"); }, 10000);
        if (dialog == nullptr)
            Fail("the add dialog did not open");
        Sleep(200); // it is centred as it becomes active
        const char* dialogCentring = Centring(dialog);
        SendMessageW(GetDlgItem(dialog, IDC_txtIP), WM_SETTEXT, 0,
                     reinterpret_cast<LPARAM>(Wide(args.at(1)).c_str()));
        SendMessageW(GetDlgItem(dialog, IDC_txtPort), WM_SETTEXT, 0,
                     reinterpret_cast<LPARAM>(Wide(args.at(2)).c_str()));
        Click(GetDlgItem(dialog, IDC_cmdAddProxy));
        HWND answer = WaitFor(
            [dialog] {
                if (!IsWindow(dialog))
                    return Done;
                return FindDialog("Invalid");
            },
            10000);
        if (answer == nullptr)
            Fail("the add dialog neither closed nor answered");
        if (answer == Done) {
            std::printf("%s|closed\n", dialogCentring);
        } else {
            Sleep(200);
            std::printf("%s|%s|%s|%s\n", dialogCentring, TextOf(answer).c_str(), MessageText(answer).c_str(),
                        Centring(answer));
            PostMessageW(answer, WM_COMMAND, IDOK, 0);
            WaitFor([answer] { return IsWindow(answer) ? nullptr : Done; }, 5000);
            PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0); // the close box
            WaitFor([dialog] { return IsWindow(dialog) ? nullptr : Done; }, 5000);
        }
    } else if (command == "message-box") {
        HWND box = WaitFor([&args] { return FindDialog(args.at(1)); },
                           static_cast<DWORD>(Number(args.at(2).c_str())));
        if (box == nullptr)
            Fail("no message box \"" + args.at(1) + "\"");
        std::printf("%s\n", MessageText(box).c_str());
        PostMessageW(box, WM_COMMAND, IDOK, 0);
    } else if (command == "answer") {
        HWND box = WaitFor([&args] { return FindDialog(args.at(1)); },
                           static_cast<DWORD>(Number(args.at(3).c_str())));
        if (box == nullptr)
            Fail("no message box \"" + args.at(1) + "\"");
        std::printf("%s\n", MessageText(box).c_str());
        PostMessageW(box, WM_COMMAND, static_cast<WPARAM>(Number(args.at(2).c_str())), 0);
        WaitFor([box] { return IsWindow(box) ? nullptr : Done; }, 5000);
    } else if (command == "emulation") {
        DWORD mode = 0;
        DWORD size = sizeof(mode);
        if (RegGetValueW(
                HKEY_CURRENT_USER,
                L"Software\\Microsoft\\Internet Explorer\\Main\\FeatureControl\\FEATURE_BROWSER_EMULATION",
                L"Veltrane.exe", RRF_RT_REG_DWORD, nullptr, &mode, &size) == ERROR_SUCCESS)
            std::printf("%lu\n", static_cast<unsigned long>(mode));
        else
            std::printf("none\n");
    } else if (command == "tray-exists") {
        NOTIFYICONDATAW icon{};
        icon.cbSize = sizeof(icon);
        icon.hWnd = MainWindow();
        icon.uID = TrayIconId;
        if (icon.hWnd == nullptr || !Shell_NotifyIconW(NIM_MODIFY, &icon))
            Fail("the notification area has no icon of the window");
        std::printf("present\n");
    } else if (command == "tray-exit") {
        HWND main = MainWindow();
        PostMessageW(main, TrayCallback, TrayIconId, MAKELPARAM(WM_RBUTTONUP, TrayIconId));
        HWND menu = WaitFor([] { return FindWindowW(L"#32768", nullptr); }, 10000);
        if (menu == nullptr)
            Fail("the tray menu did not open");
        // The last item is "Exit": up from the top wraps to it.
        PostMessageW(menu, WM_KEYDOWN, VK_UP, 0);
        PostMessageW(menu, WM_KEYUP, VK_UP, 0);
        PostMessageW(menu, WM_KEYDOWN, VK_RETURN, 0);
        PostMessageW(menu, WM_KEYUP, VK_RETURN, 0);
    } else if (command == "wait-gone") {
        if (!WaitFor([] { return MainWindow() == nullptr ? Done : nullptr; },
                     static_cast<DWORD>(Number(args.at(1).c_str()))))
            Fail("the main window is still there");
    } else if (command == "visible") {
        HWND main = MainWindow();
        std::printf("%s\n", main != nullptr && IsWindowVisible(main) ? "shown" : "hidden");
    } else if (command == "rect") {
        RECT r{};
        GetWindowRect(MainWindow(), &r);
        std::printf("%ldx%ld+%ld+%ld\n", r.right - r.left, r.bottom - r.top, r.left, r.top);
    } else if (command == "minimise") {
        PostMessageW(MainWindow(), WM_SYSCOMMAND, SC_MINIMIZE, 0);
    } else if (command == "tray-left") {
        PostMessageW(MainWindow(), TrayCallback, TrayIconId, MAKELPARAM(WM_LBUTTONDOWN, TrayIconId));
    } else if (command == "end-session") {
        HWND main = MainWindow();
        DWORD_PTR answer = 0;
        SendMessageTimeoutW(main, WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF, SMTO_ABORTIFHUNG, 10000, &answer);
        if (answer == FALSE)
            Fail("the window refused the end of the session");
        SendMessageTimeoutW(main, WM_ENDSESSION, TRUE, ENDSESSION_LOGOFF, SMTO_ABORTIFHUNG, 20000, nullptr);
    } else if (command == "browser") {
        HWND host = Control(IDC_WebBrowser1);
        HWND control = GetWindow(host, GW_CHILD);
        if (control == nullptr)
            Fail("the pane holds no browser control");
        // Placed over the whole pane, and following it when the pane's size changes.
        const auto size = [](HWND window) {
            RECT r{};
            GetWindowRect(window, &r);
            return std::to_string(r.right - r.left) + "x" + std::to_string(r.bottom - r.top);
        };
        std::printf("placed %s in %s\n", size(control).c_str(), size(host).c_str());
        RECT pane{};
        GetWindowRect(host, &pane);
        SetWindowPos(host, nullptr, 0, 0, (pane.right - pane.left) / 2, (pane.bottom - pane.top) / 2,
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        Sleep(500);
        std::printf("resized %s in %s\n", size(control).c_str(), size(host).c_str());
        SetWindowPos(host, nullptr, 0, 0, pane.right - pane.left, pane.bottom - pane.top,
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    } else if (!RunListCommand(args)) {
        Fail("unknown command " + command);
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2)
        Fail("no command");
    return RunCommand(std::vector<std::string>(argv + 1, argv + argc));
}
