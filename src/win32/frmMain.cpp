/*
 * Builds the main browser window and turns its Windows messages into calls on WindowLogic. Load
 * creates the window, its controls and only then m_logic, so handlers that can run earlier test
 * for it. WindowProc finds the object through GWLP_USERDATA and passes messages to OnMessage, from
 * where commands and list notifications reach m_logic until it reports itself unloaded. Closing
 * goes the opposite way: the logic is unloaded first, then the window is destroyed, and
 * WM_NCDESTROY clears m_window and calls onDestroyed. Positions are kept in twips and converted
 * with m_dpi, so Layout can be repeated after a DPI change.
 */
#include "win32/frmMain.h"

#include "forms/FormButtons.h"
#include "forms/FormPlaces.h"
#include "win32/ControlIds.h"
#include "win32/Dpi.h"
#include "win32/WinText.h"
#include "win32/WindowClass.h"
#include "win32/frmAddProxy.h"
#include "win32/frmMainHealth.h"
#include "win32/vbButton.h"
#include "window/WindowLogic.h"
#include "window/WindowSession.h"

#include <commctrl.h>

#include <algorithm>

namespace win32 {

namespace {

constexpr wchar_t ClassName[] = L"VeltraneMain";
constexpr wchar_t Caption[] = L"Veltrane - Anonymous Web Surfing";

// The four popups of the menu resource, in its order.
enum MenuIndex { mnuFile = 0, mnuOptions = 1, mnuListview = 2, mnuSystray = 3 };

} // namespace

frmMain::frmMain(const Shared& shared) : m_shared(shared) {}

// DestroyWindow delivers WM_DESTROY and WM_NCDESTROY before it returns, while the members those
// handlers use still exist. A window already gone has left m_window null.
frmMain::~frmMain()
{
    if (m_window != nullptr) {
        Unload(false);
        DestroyWindow(m_window);
    }
}

// Also true before Load has created the logic.
bool frmMain::unloaded() const
{
    return m_logic == nullptr || m_logic->isUnloaded();
}

void frmMain::Load()
{
    RegisterWindowClass(ClassName, &frmMain::WindowProc, {0, COLOR_INACTIVECAPTIONTEXT, IDI_Program});
    // The object travels as the creation parameter. WindowProc stores it at WM_NCCREATE, so
    // messages reach OnMessage before this call returns and before any control exists.
    m_window = CreateWindowExW(WS_EX_CONTROLPARENT, ClassName, Caption, WS_OVERLAPPEDWINDOW, CW_USEDEFAULT,
                               CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr,
                               GetModuleHandleW(nullptr), this);
    // The order matters from here: CreateControls needs the DPI for fonts and buttons, Layout
    // needs the controls, and SetNormalSize measures the status bar that Layout has arranged.
    m_dpi = WindowDpi(m_window);
    m_menus.reset(LoadMenuW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDR_frmMainMenus)));
    CreateControls();
    Layout();
    SetNormalSize();

    // The logic is wired to both browsers, which CreateControls must have made by now.
    m_logic = std::make_unique<veltrane::window::WindowLogic>(veltrane::window::WindowLogic::Wiring{
        m_shared.session, *this, *m_webBrowser1, *m_wb, m_shared.proxy, m_shared.loop, m_shared.login});
    CreateHealth();
    m_logic->FormLoad();
    // The tests cover a FormLoad that has unloaded the form, lost the window or shown it already;
    // otherwise the window appears maximised here.
    if (m_window != nullptr && !m_logic->isUnloaded() && !IsWindowVisible(m_window)) {
        ShowWindow(m_window, SW_SHOWMAXIMIZED);
        UpdateWindow(m_window);
    }
}

void frmMain::CloseQuietly()
{
    if (m_window == nullptr)
        return;
    Unload(false);
    DestroyWindow(m_window);
}

// Does nothing once the logic reports itself unloaded, so the several ways of closing can each
// call it. Only WM_CLOSE passes true; the destructor, CloseQuietly and the end of the session pass
// false.
void frmMain::Unload(bool mayAsk)
{
    if (m_logic && !m_logic->isUnloaded())
        m_logic->FormUnload(mayAsk);
}

void frmMain::SetNormalSize()
{
    // The form's size, grown only so that the status bar covers none of the controls; centred on the
    // whole screen. The window is shown maximised.
    RECT bar{};
    GetWindowRect(m_statusBar->hwnd(), &bar);
    const ControlPlace* lowest = FindPlace(frmMainPlaces, "Command2");
    // The bottom edge of Command2 is taken as the end of the content. With a form 400 pixels high,
    // content ending at 390 and a bar of 22, the client height becomes max(400, 412) = 412.
    const int contentBottom = TwipsAt(lowest->top + lowest->height, m_dpi);
    RECT frame{
        0, 0, TwipsAt(frmMainWidth, m_dpi),
        std::max(TwipsAt(frmMainHeight, m_dpi), contentBottom + static_cast<int>(bar.bottom - bar.top))};
    // Uses the same styles as CreateWindowExW in Load; if they differ, the client area comes out
    // at another size than asked.
    AdjustWindowRectEx(&frame, WS_OVERLAPPEDWINDOW, FALSE, WS_EX_CONTROLPARENT);
    const int width = frame.right - frame.left;
    const int height = frame.bottom - frame.top;
    SetWindowPos(m_window, nullptr, (GetSystemMetrics(SM_CXSCREEN) - width) / 2,
                 (GetSystemMetrics(SM_CYSCREEN) - height) / 2, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
}

// ---- Controls ------------------------------------------------------------------------------

HWND frmMain::CreateChild(const wchar_t* type, const wchar_t* text, DWORD style, DWORD exStyle, int id)
{
    // Created with no size, since Layout places the controls later. For a child window the menu
    // parameter carries the control's id, which GetDlgItem and WM_COMMAND use.
    return CreateWindowExW(exStyle, type, text, WS_CHILD | WS_CLIPSIBLINGS | style, 0, 0, 0, 0, m_window,
                           reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), GetModuleHandleW(nullptr),
                           nullptr);
}

void frmMain::MakeButton(std::string_view name, int id)
{
    // The name has to be one that FindSavedButton knows, because its result is dereferenced at
    // once.
    vbButton::Create(m_window, id, *FindSavedButton(name), m_dpi);
}

void frmMain::CreateControls()
{
    m_boldFont = MakeFont(L"Tahoma", 8.25, true, m_dpi);
    m_toolbarFont = MakeFont(L"Tahoma", 8.25, false, m_dpi);
    m_toolbar = std::make_unique<Toolbar>(m_window, IDC_JCToolbar1);

    // Frames first: the controls they hold lie above them.
    m_frame1 = CreateChild(WC_BUTTONW, L"", WS_VISIBLE | BS_GROUPBOX, 0, IDC_Frame1);
    m_frame2 = CreateChild(WC_BUTTONW, L"Proxy", WS_VISIBLE | BS_GROUPBOX, 0, IDC_Frame2);
    m_label1 = CreateChild(WC_STATICW, L"Web Address ", WS_VISIBLE | SS_LEFT | SS_NOPREFIX, 0, IDC_Label1);
    m_text1 =
        CreateChild(WC_EDITW, L"", WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL, WS_EX_CLIENTEDGE, IDC_Text1);
    MakeButton("cmdGo", IDC_cmdGo);
    CreateBrowsers();
    m_progressBar1 = CreateChild(PROGRESS_CLASSW, L"", WS_VISIBLE, 0, IDC_ProgressBar1);
    SendMessageW(m_progressBar1, PBM_SETRANGE32, 0, 100);

    MakeButton("Command1", IDC_Command1);
    MakeButton("Command4", IDC_Command4);
    MakeButton("Command5", IDC_Command5);
    // Start, Stop and the random button wait for the browser's first completed page.
    for (int id : {IDC_Command1, IDC_Command4, IDC_Command5})
        EnableWindow(GetDlgItem(m_window, id), FALSE);
    // Has to come before the list view, which is built on its table.
    m_health =
        std::make_unique<frmMainHealth>(m_shared.session.list(), m_shared.session.results(), m_shared.loop);
    m_lstView = std::make_unique<ProxyListView>(m_window, IDC_lstView, m_health->table());
    MakeButton("vbButton1", IDC_vbButton1);
    MakeButton("Command2", IDC_Command2);
    MakeButton("Command3", IDC_Command3);
    m_statusBar = std::make_unique<StatusBar>(m_window, IDC_StatusBar);
    // Made without WS_VISIBLE and given no place by Layout. With LBS_SORT, LB_ADDSTRING orders
    // lines by their text, not by their arrival.
    m_log = CreateChild(WC_LISTBOXW, L"", LBS_SORT | LBS_HASSTRINGS | LBS_NOINTEGRALHEIGHT, 0, IDC_log);
    // The frames lie under the controls they hold (the first child made is on top).
    for (HWND frame : {m_frame1, m_frame2})
        SetWindowPos(frame, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);

    m_tray = std::make_unique<modSystray>(m_window);
    m_tray->onLeftButtonDown = [this] {
        RestoreFromTray();
    };
    m_tray->onRightButtonUp = [this] {
        ShowTrayMenu();
    };
}

// The browsers are made before Load creates m_logic, so the handlers that use it test it first;
// until then beforeNavigate2 answers false and the others do nothing.
void frmMain::CreateBrowsers()
{
    WebBrowser::Events events;
    events.beforeNavigate2 = [this](const std::string& url) {
        return m_logic && m_logic->WebBrowser1_BeforeNavigate2(url);
    };
    events.newWindow2 = [this] {
        return NewWindow();
    };
    events.documentComplete = [this] {
        if (m_logic)
            m_logic->WebBrowser1_DocumentComplete();
    };
    events.navigateError = [this] {
        if (m_logic)
            m_logic->WebBrowser1_NavigateError();
    };
    events.commandStateChange = [this] {
        if (m_logic)
            m_logic->WebBrowser1_CommandStateChange();
    };
    events.progressChange = [this](int progress, int progressMax) {
        if (m_logic)
            m_logic->WebBrowser1_ProgressChange(progress, progressMax);
    };
    m_webBrowser1 = std::make_unique<WebBrowser>(m_window, IDC_WebBrowser1, true, std::move(events));
    // Nobody sees this browser: its events change nothing, and a page it loads raises no dialog.
    m_wb = std::make_unique<WebBrowser>(m_window, IDC_wb, false, WebBrowser::Events{});
    m_wb->setSilent(true);
}

// A place inside a container is relative to that container, but the controls are children of the
// main window, so the container's offset is added. A left of 240 in a container at 120 gives 360
// twips, which is 24 pixels at 96 DPI. One level of container is resolved, and the names must
// exist in frmMainPlaces.
void frmMain::Place(HWND control, std::string_view name) const
{
    const ControlPlace* place = FindPlace(frmMainPlaces, name);
    int left = place->left;
    int top = place->top;
    if (!place->container.empty()) {
        const ControlPlace* container = FindPlace(frmMainPlaces, place->container);
        left += container->left;
        top += container->top;
    }
    MoveWindow(control, TwipsAt(left, m_dpi), TwipsAt(top, m_dpi), TwipsAt(place->width, m_dpi),
               TwipsAt(place->height, m_dpi), TRUE);
}

// Runs at load and again after each DPI change, so it sets fonts and column widths along with
// positions. m_dpi and both fonts must be up to date before the call.
void frmMain::Layout()
{
    Place(m_toolbar->hwnd(), "JCToolbar1");
    m_toolbar->Layout(m_dpi, m_toolbarFont.get());
    Place(m_frame1, "Frame1");
    Place(m_label1, "Label1");
    Place(m_text1, "Text1");
    Place(GetDlgItem(m_window, IDC_cmdGo), "cmdGo");
    Place(m_webBrowser1->hwnd(), "WebBrowser1");
    Place(m_progressBar1, "ProgressBar1");
    Place(m_frame2, "Frame2");
    struct Named
    {
        int id;
        const char* name;
    };
    for (const Named& button : {Named{IDC_Command1, "Command1"}, Named{IDC_Command4, "Command4"},
                                Named{IDC_Command5, "Command5"}, Named{IDC_vbButton1, "vbButton1"},
                                Named{IDC_Command2, "Command2"}, Named{IDC_Command3, "Command3"}})
        Place(GetDlgItem(m_window, button.id), button.name);
    Place(m_lstView->hwnd(), "lstView");
    m_lstView->SetColumnWidths(m_dpi);
    // A control uses the font without owning it. When m_boldFont is replaced, this has to run
    // again to hand out the new handle.
    for (HWND control : {m_label1, m_text1, m_frame2})
        SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(m_boldFont.get()), TRUE);
    m_statusBar->Layout(m_dpi);
}

// LR_SHARED leaves the icon with the system, so callers must not destroy it. Any picture other
// than Enabled gives the disabled icon.
HICON frmMain::TrayPicture(veltrane::window::TrayPicture picture) const
{
    const int id = picture == veltrane::window::TrayPicture::Enabled ? IDI_imgEnabled : IDI_imgDisabled;
    return static_cast<HICON>(LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(id), IMAGE_ICON,
                                         GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON),
                                         LR_SHARED));
}

// The index is a position from MenuIndex, so reordering the popups in the menu resource means
// changing that enum too. The handle belongs to m_menus.
HMENU frmMain::Popup(int index) const
{
    return GetSubMenu(m_menus.get(), index);
}

void frmMain::PopupMenu(int index)
{
    POINT at{};
    GetCursorPos(&at);
    // Returns once the menu has closed. Without TPM_RETURNCMD the choice is not returned here but
    // reaches OnCommand as a WM_COMMAND.
    TrackPopupMenuEx(Popup(index), TPM_LEFTALIGN | TPM_RIGHTBUTTON, at.x, at.y, m_window, nullptr);
}

int frmMain::SelectedRow() const
{
    return m_lstView->SelectedItem();
}

// ---- Messages ------------------------------------------------------------------------------

LRESULT CALLBACK frmMain::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_NCCREATE) {
        auto* create = reinterpret_cast<CREATESTRUCTW*>(lParam);
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
        // Set this early because OnMessage and its handlers use m_window while CreateWindowExW is
        // still running.
        static_cast<frmMain*>(create->lpCreateParams)->m_window = window;
    }
    auto* self = reinterpret_cast<frmMain*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    // Some messages, such as WM_GETMINMAXINFO, come before WM_NCCREATE and have no object yet.
    if (self == nullptr)
        return DefWindowProcW(window, message, wParam, lParam);
    // The last message a window gets. The link to the object is cut and m_window cleared before
    // onDestroyed runs, and nothing after that call uses self.
    if (message == WM_NCDESTROY) {
        SetWindowLongPtrW(window, GWLP_USERDATA, 0);
        self->m_window = nullptr;
        if (self->onDestroyed)
            self->onDestroyed(self);
        return DefWindowProcW(window, message, wParam, lParam);
    }
    return self->OnMessage(message, wParam, lParam);
}

LRESULT frmMain::OnMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case modSystray::TRAY_CALLBACK_MESSAGE:
        return m_tray ? m_tray->OnTrayMessage(lParam) : 0;
    case WM_TIMER:
        if (m_tray && m_tray->OnTimer(wParam))
            return 0;
        break;
    case WM_COMMAND:
        // Only the id is passed on; the notification code in the high word is dropped, so buttons,
        // menu items and the toolbar share one path.
        OnCommand(LOWORD(wParam));
        return 0;
    case WM_NOTIFY: {
        LRESULT result = 0;
        if (OnNotify(*reinterpret_cast<const NMHDR*>(lParam), result))
            return result;
        break;
    }
    case WM_CTLCOLORSTATIC:
        if (reinterpret_cast<HWND>(lParam) == m_label1) {
            // The label's background is the window's own.
            SetBkMode(reinterpret_cast<HDC>(wParam), TRANSPARENT);
            SetTextColor(reinterpret_cast<HDC>(wParam), RGB(0, 0, 0));
            // The same system colour that Load gives the window class; changing only one would
            // make the label show as a box. System colour brushes are not to be deleted.
            return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_INACTIVECAPTIONTEXT));
        }
        break;
    // The status bar is missing while the window is being created. Later it gets its own WM_SIZE,
    // on which it fits itself to the parent, so the zero parameters do no harm.
    case WM_SIZE:
        // Minimised, the window leaves the taskbar: the tray icon brings it back.
        if (wParam == SIZE_MINIMIZED)
            ShowWindow(m_window, SW_HIDE);
        else if (m_statusBar)
            SendMessageW(m_statusBar->hwnd(), WM_SIZE, 0, 0);
        return 0;
    // The new DPI, fonts and button scale are set before Layout, which depends on them. From 96 to
    // 144 DPI, 240 twips grow from 16 to 24 pixels. The suggested rectangle keeps the window in
    // proportion on its new monitor.
    case WM_DPICHANGED: {
        m_dpi = HIWORD(wParam);
        m_boldFont = MakeFont(L"Tahoma", 8.25, true, m_dpi);
        m_toolbarFont = MakeFont(L"Tahoma", 8.25, false, m_dpi);
        for (int id :
             {IDC_cmdGo, IDC_Command1, IDC_Command4, IDC_Command5, IDC_vbButton1, IDC_Command2, IDC_Command3})
            if (auto* button =
                    reinterpret_cast<vbButton*>(GetWindowLongPtrW(GetDlgItem(m_window, id), GWLP_USERDATA)))
                button->SetDpi(m_dpi);
        const auto* suggested = reinterpret_cast<const RECT*>(lParam);
        SetWindowPos(m_window, nullptr, suggested->left, suggested->top, suggested->right - suggested->left,
                     suggested->bottom - suggested->top, SWP_NOZORDER | SWP_NOACTIVATE);
        Layout();
        return 0;
    }
    // Agrees without unloading, as another program may still refuse; the unload waits for a
    // WM_ENDSESSION whose wParam is not zero.
    case WM_QUERYENDSESSION:
        return TRUE;
    case WM_ENDSESSION:
        // The session ends: the process is ended once this returns, so the shutdown runs now.
        if (wParam != FALSE)
            Unload(false);
        return 0;
    case WM_CLOSE:
        Unload(true);
        // The window may have gone during Unload, in which case WM_NCDESTROY has already cleared
        // m_window.
        if (m_window != nullptr)
            DestroyWindow(m_window);
        return 0;
    // Arrives before the child windows are destroyed, so the browsers close and the tray icon is
    // removed while their windows still exist.
    case WM_DESTROY:
        if (m_webBrowser1)
            m_webBrowser1->Close();
        if (m_wb)
            m_wb->Close();
        if (m_tray)
            m_tray->RemoveTrayIcon();
        return 0;
    default:
        break;
    }
    return DefWindowProcW(m_window, message, wParam, lParam);
}

void frmMain::OnCommand(int id)
{
    // Commands can still arrive before the logic exists or after it was unloaded; they are
    // dropped.
    if (!m_logic || m_logic->isUnloaded())
        return;
    veltrane::window::WindowLogic& logic = *m_logic;
    switch (id) {
    case IDC_Command1:
        logic.Command1_Click(SelectedRow());
        break;
    case IDC_Command4:
        logic.Command4_Click();
        break;
    case IDC_Command5:
        logic.Command5_Click();
        break;
    case IDC_vbButton1:
    case IDM_mnuAddProxy:
        logic.OpenAddDialog();
        break;
    case IDC_Command2:
        logic.Command2_Click(m_lstView->SelectedFlags());
        break;
    case IDC_Command3:
        logic.Command3_Click();
        break;
    case IDM_mnuRemoveProxy:
        logic.RemoveSelected(m_lstView->SelectedFlags());
        break;
    case IDM_mnuRemoveAll:
        logic.RemoveAll();
        break;
    case IDM_mnuLoadProxy:
        logic.LoadProxyList();
        break;
    case IDM_mnuDisableProxy1:
    case IDM_mnuDisableProxy2:
        logic.TurnProxyOff();
        break;
    case IDM_mnuExit:
    case IDM_mnuExit1:
        // Posted rather than sent, so that this command handler has returned before the window is
        // closed.
        PostMessageW(m_window, WM_CLOSE, 0, 0);
        break;
    case IDM_mnuMinimized:
        ToggleCheck(id, [&logic](bool on) { logic.mnuMinimized_Click(on); });
        break;
    case IDM_chk:
        logic.chk_Click();
        break;
    case IDM_mnuUseProxy:
        logic.UseSelectedProxy(SelectedRow());
        break;
    case IDM_mnuSetProxy:
        // Uses the state ShowTrayMenu recorded when the menu opened.
        logic.mnuSetProxy_Click(m_trayWasNormal);
        break;
    case IDM_mnuSetRandom:
        logic.SetRandomProxy();
        break;
    case IDC_cmdGo:
        logic.cmdGo_Click();
        break;
    default:
        // Ids not listed above go to the health commands first, then to the toolbar. An empty key
        // means the id is no toolbar button either, and it is ignored.
        if (OnHealthCommand(id))
            break;
        if (const std::string key = Toolbar::KeyOf(id); !key.empty())
            m_logic->JCToolbar1_ButtonClick(key);
        break;
    }
}

void frmMain::popupToolbarMenu(veltrane::window::ToolbarMenu menu)
{
    PopupMenu(menu == veltrane::window::ToolbarMenu::File ? mnuFile : mnuOptions);
}

void frmMain::ToggleCheck(int id, const std::function<void(bool)>& handler)
{
    // Windows does not flip a menu check by itself: the new state is the opposite of the present
    // one, is written back, and then goes to the handler.
    const bool on = (GetMenuState(m_menus.get(), static_cast<UINT>(id), MF_BYCOMMAND) & MF_CHECKED) == 0;
    CheckMenuItem(m_menus.get(), static_cast<UINT>(id), MF_BYCOMMAND | (on ? MF_CHECKED : MF_UNCHECKED));
    handler(on);
}

// True means handled, with result as the reply to Windows; on false OnMessage falls back to the
// default procedure. The list view gets the first look at its own notifications, even after the
// logic is unloaded.
bool frmMain::OnNotify(const NMHDR& header, LRESULT& result)
{
    if (m_lstView == nullptr || header.hwndFrom != m_lstView->hwnd())
        return false;
    if (m_lstView->OnNotify(header, result))
        return true;
    if (!m_logic || m_logic->isUnloaded())
        return false;
    if (header.code == NM_DBLCLK) {
        m_logic->UseSelectedProxy(SelectedRow());
        return true;
    }
    if (header.code == NM_RCLICK) {
        // Only over an entry: that entry is selected, then the list menu opens at the pointer.
        POINT at{};
        GetCursorPos(&at);
        POINT inView = at;
        ScreenToClient(m_lstView->hwnd(), &inView);
        // HitTest takes list coordinates, while the menu opens at the screen position. A negative
        // row means no entry was hit, so no menu opens.
        if (const int row = m_lstView->HitTest(inView); row >= 0) {
            m_lstView->Select(row);
            PopupMenu(mnuListview);
        }
        return true;
    }
    return false;
}

void frmMain::RestoreFromTray()
{
    ShowWindow(m_window, SW_RESTORE);
    ShowWindow(m_window, SW_SHOW);
}

void frmMain::ShowTrayMenu()
{
    // A popup menu closes on a click elsewhere only if its owner is the foreground window.
    SetForegroundWindow(m_window);
    // Kept in a member because the choice arrives later, as a WM_COMMAND. Hidden, minimised and
    // maximised windows all count as not normal.
    m_trayWasNormal = IsWindowVisible(m_window) && !IsIconic(m_window) && !IsZoomed(m_window);
    CheckMenuItem(m_menus.get(), IDM_mnuSetProxy,
                  MF_BYCOMMAND | (m_trayWasNormal ? MF_CHECKED : MF_UNCHECKED));
    PopupMenu(mnuSystray);
    // The menu closes when the user clicks elsewhere only after the window got a message.
    PostMessageW(m_window, WM_NULL, 0, 0);
}

// Supplies the browser that a page's new window loads into. Null means that no window could be
// provided: openWindow is unset, gave none, or gave one without a pane.
IDispatch* frmMain::NewWindow()
{
    if (!openWindow)
        return nullptr;
    frmMain* window = openWindow();
    if (window == nullptr || window->pane() == nullptr)
        return nullptr;
    // Set before the object is handed back, so the new browser is already registered when the page
    // loads into it.
    window->pane()->setRegisterAsBrowser(true);
    return window->pane()->Application();
}

} // namespace win32
