#include "win32/vbButton.h"

#include "forms/FormButtons.h"
#include "win32/WinText.h"
#include "win32/WindowClass.h"

#include <cstring>

#include <windowsx.h>

namespace win32 {

namespace {

constexpr wchar_t ClassName[] = L"vbButton";
constexpr UINT_PTR OverTimerId = 1;
constexpr UINT HoverInterval = 3; // the system gives its own resolution at the least

vbButtonCore::SystemColorTable DesktopColors()
{
    vbButtonCore::SystemColorTable table;
    for (int i = 0; i < vbButtonCore::SystemColorTable::Count; ++i)
        table.SetSysColor(i, GetSysColor(i));
    return table;
}

} // namespace

vbButton* vbButton::Create(HWND parent, int id, const SavedButton& settings, int dpi)
{
    // Each button gets its own procedure below, with its object.
    RegisterWindowClass(ClassName, DefWindowProcW, {CS_DBLCLKS});
    HWND window = CreateWindowExW(
        0, ClassName, Wide(settings.caption).c_str(), WS_CHILD | WS_VISIBLE | WS_TABSTOP, 0, 0, 0, 0, parent,
        reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), GetModuleHandleW(nullptr), nullptr);
    auto* button = new vbButton(window, settings, dpi);
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(button));
    SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&vbButton::ButtonProc));
    return button;
}

vbButton::vbButton(HWND window, const SavedButton& settings, int dpi)
    : m_window(window), m_fontFace(Wide(settings.fontName())), m_engine(DesktopColors(), &m_painter)
{
    m_painter.SetFont(m_fontFace, SavedButtonPoints, true, dpi);
    vbButtonCore::ButtonRecord& r = Rec();
    r.ButtonType = settings.buttonType();
    r.Caption = std::string(settings.caption);
    r.ColorScheme = 1;
    r.ShowFocusRect = settings.showFocusRect();
    r.BackColor = r.BackOver = SavedButtonFace;
    r.ForeColor = r.ForeOver = SavedButtonText;
    r.MaskColor = SavedButtonMask;
    r.SpecialEffect = settings.specialEffect();
    r.LogicalDpiX = r.LogicalDpiY = dpi;
    r.DrawEnabled = true;
    BuildPalette();
    m_engine.MeasurePicture();
    m_engine.LayoutCaption();
    m_engine.SetAccessKey();
}

void vbButton::SetDpi(int dpi)
{
    Rec().LogicalDpiX = Rec().LogicalDpiY = dpi;
    m_painter.SetFont(m_fontFace, SavedButtonPoints, true, dpi);
    m_engine.LayoutCaption();
    Redraw(0, true);
}

void vbButton::BuildPalette()
{
    vbButtonCore::ButtonRecord& r = Rec();
    HWND parent = GetParent(m_window);
    HDC dc = GetDC(parent);
    r.ParentBackColor = GetBkColor(dc);
    r.ParentTextColor = GetTextColor(dc);
    ReleaseDC(parent, dc);
    m_engine.BuildPalette();
}

void vbButton::Redraw(int state, bool force)
{
    if (m_engine.Redraw(state, force))
        InvalidateRect(m_window, nullptr, FALSE);
}

void vbButton::SizeHandling(int width, int height)
{
    if (!m_engine.Resize(width, height))
        return; // a background capture is under way
    // The window's shape: the region's rows, run by run. The window owns the region from here on.
    HRGN shape = CreateRectRgn(0, 0, 0, 0);
    for (const auto& span : Record().ButtonRegion.Spans()) {
        HRGN run = CreateRectRgn(span.left, span.y, span.right, span.y + 1);
        CombineRgn(shape, shape, run, RGN_OR);
        DeleteObject(run);
    }
    SetWindowRgn(m_window, shape, TRUE);
    InvalidateRect(m_window, nullptr, FALSE);
}

void vbButton::Paint()
{
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(m_window, &paint);
    const vbButtonCore::RasterCanvas& canvas = m_engine.Canvas();
    if (canvas.Width() > 0 && canvas.Height() > 0) {
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof(info.bmiHeader);
        info.bmiHeader.biWidth = canvas.Width();
        info.bmiHeader.biHeight = -canvas.Height();
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        void* bits = nullptr;
        HDC memory = CreateCompatibleDC(dc);
        HBITMAP face = CreateDIBSection(memory, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        if (face != nullptr) {
            std::memcpy(bits, canvas.Bits(),
                        static_cast<std::size_t>(canvas.BytesPerLine()) *
                            static_cast<std::size_t>(canvas.Height()));
            HGDIOBJ previous = SelectObject(memory, face);
            BitBlt(dc, 0, 0, canvas.Width(), canvas.Height(), memory, 0, 0, SRCCOPY);
            SelectObject(memory, previous);
            DeleteObject(face);
        }
        DeleteDC(memory);
    }
    EndPaint(m_window, &paint);
}

bool vbButton::IsPointerOver() const
{
    POINT at{};
    GetCursorPos(&at);
    return WindowFromPoint(at) == m_window;
}

bool vbButton::OnControl(POINT point) const
{
    RECT area{};
    GetClientRect(m_window, &area);
    const auto& region = Record().ButtonRegion;
    return PtInRect(&area, point) &&
           (region.Width() == 0 || region.Contains(static_cast<int>(point.x), static_cast<int>(point.y)));
}

void vbButton::ButtonDown(int button)
{
    Rec().LastButton = static_cast<std::uint8_t>(button);
    if (button != 2)
        Redraw(2, false);
}

void vbButton::ButtonUp(int button, POINT at)
{
    if (button != 2)
        Redraw(0, false);
    // A press and release on the control is a click; the release of a double click is not another.
    if (button == 1 && OnControl(at) && !m_releaseEndsDoubleClick)
        ClickHandling();
    m_releaseEndsDoubleClick = false;
}

void vbButton::MouseMove(WPARAM keys)
{
    const int button = (keys & MK_LBUTTON) != 0   ? 1
                       : (keys & MK_RBUTTON) != 0 ? 2
                       : (keys & MK_MBUTTON) != 0 ? 4
                                                  : 0;
    if (button >= 2)
        return;
    if (!IsPointerOver()) {
        Redraw(0, false); // dragged off the control with the button held
        return;
    }
    vbButtonCore::ButtonRecord& r = Rec();
    if (button == 0 && !r.IsOver) {
        m_overTimerRunning = SetTimer(m_window, OverTimerId, HoverInterval, nullptr) != 0;
        r.IsOver = true;
        Redraw(0, true);
    } else if (button == 1) {
        r.IsOver = true;
        Redraw(2, false);
        r.IsOver = false;
    }
}

void vbButton::OverTimer()
{
    if (IsPointerOver())
        return;
    KillTimer(m_window, OverTimerId);
    m_overTimerRunning = false;
    Rec().IsOver = false;
    Redraw(0, true);
}

void vbButton::ClickHandling()
{
    vbButtonCore::ButtonRecord& r = Rec();
    if (r.LastButton != 1 || !r.Enabled)
        return;
    if (r.CheckBoxBehaviour)
        r.value = !r.value;
    Redraw(0, true);
    UpdateWindow(m_window);
    Click();
}

void vbButton::Click()
{
    SendMessageW(GetParent(m_window), WM_COMMAND,
                 MAKEWPARAM(static_cast<WORD>(GetDlgCtrlID(m_window)), BN_CLICKED),
                 reinterpret_cast<LPARAM>(m_window));
}

void vbButton::KeyDown(WPARAM key)
{
    Rec().LastKeyCode = static_cast<std::uint8_t>(key);
    HWND top = GetAncestor(m_window, GA_ROOT);
    switch (key) {
    case VK_SPACE:
        Redraw(2, false);
        break;
    case VK_LEFT:
    case VK_UP:
        SetFocus(GetNextDlgTabItem(top, m_window, TRUE)); // what Shift+Tab does
        break;
    case VK_RIGHT:
    case VK_DOWN:
        SetFocus(GetNextDlgTabItem(top, m_window, FALSE));
        break;
    default:
        break;
    }
}

void vbButton::KeyUp(WPARAM key)
{
    vbButtonCore::ButtonRecord& r = Rec();
    if (r.LastKeyCode != VK_SPACE || key != VK_SPACE)
        return;
    if (r.CheckBoxBehaviour)
        r.value = !r.value;
    Redraw(0, false);
    UpdateWindow(m_window);
    if (r.Enabled)
        Click();
}

void vbButton::Focus(bool has)
{
    vbButtonCore::ButtonRecord& r = Rec();
    r.HasFocus = has;
    if (r.ShowFocusRect)
        r.IsOver = has; // a focused control wears its hover look
    Redraw(r.LastState, true);
}

LRESULT vbButton::OnMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    const POINT at{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    switch (message) {
    case WM_PAINT:
        Paint();
        return 0;
    case WM_ERASEBKGND:
        return 1;
    case WM_SIZE:
        SizeHandling(LOWORD(lParam), HIWORD(lParam));
        return 0;
    case WM_SHOWWINDOW:
        Rec().DrawEnabled = wParam != FALSE;
        if (wParam != FALSE) {
            BuildPalette();
            Redraw(0, true);
        }
        break;
    case WM_ENABLE:
        Rec().Enabled = wParam != FALSE;
        Redraw(0, true);
        return 0;
    case WM_SYSCOLORCHANGE:
        m_engine.SetSystemColors(DesktopColors());
        BuildPalette();
        Redraw(Record().LastState, true);
        return 0;
    case WM_LBUTTONDOWN:
        m_releaseEndsDoubleClick = false;
        SetFocus(m_window);
        SetCapture(m_window);
        ButtonDown(1);
        return 0;
    case WM_RBUTTONDOWN:
        ButtonDown(2);
        return 0;
    case WM_LBUTTONDBLCLK:
        if (Record().LastButton == 1) {
            ButtonDown(1);
            SetCapture(m_window);
            m_releaseEndsDoubleClick = true;
        }
        return 0;
    case WM_LBUTTONUP:
        if (GetCapture() == m_window)
            ReleaseCapture();
        ButtonUp(1, at);
        return 0;
    case WM_RBUTTONUP:
        ButtonUp(2, at);
        return 0;
    case WM_MOUSEMOVE:
        MouseMove(wParam);
        return 0;
    case WM_TIMER:
        if (wParam == OverTimerId)
            OverTimer();
        return 0;
    case WM_KEYDOWN:
        KeyDown(wParam);
        return 0;
    case WM_KEYUP:
        KeyUp(wParam);
        return 0;
    case WM_GETDLGCODE:
        return DLGC_WANTARROWS | DLGC_BUTTON;
    case WM_SETFOCUS:
        Focus(true);
        return 0;
    case WM_KILLFOCUS:
        Focus(false);
        return 0;
    default:
        break;
    }
    return DefWindowProcW(m_window, message, wParam, lParam);
}

LRESULT CALLBACK vbButton::ButtonProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto* self = reinterpret_cast<vbButton*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (self == nullptr)
        return DefWindowProcW(window, message, wParam, lParam);
    if (message == WM_NCDESTROY) {
        SetWindowLongPtrW(window, GWLP_USERDATA, 0);
        delete self; // the window owns its button
        return DefWindowProcW(window, message, wParam, lParam);
    }
    return self->OnMessage(message, wParam, lParam);
}

} // namespace win32
