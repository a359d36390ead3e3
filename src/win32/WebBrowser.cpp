/*
 * Gives the form a child window with one browser control in it and turns the control's raw events
 * into typed callbacks. The constructor makes the window, then a WebBrowserSite that creates the
 * control; events come back through the lambda handed to that site. Whether m_site is set decides
 * what happens afterwards: with a site, calls go to IWebBrowser2 and WM_SIZE resizes the control;
 * without one, calls do nothing and WM_PAINT draws m_failure.
 */
#include "win32/WebBrowser.h"

#include "win32/WebBrowserSite.h"
#include "win32/WinText.h"
#include "win32/WindowClass.h"

#include <exdispid.h>
#include <oleauto.h>

namespace win32 {

namespace {

constexpr wchar_t ClassName[] = L"VeltraneWebBrowserHost";

// A BSTR for one call.
class Bstr final
{
public:
    explicit Bstr(const std::string& utf8) : m_text(SysAllocString(Wide(utf8).c_str())) {}
    ~Bstr() { SysFreeString(m_text); }
    Bstr(const Bstr&) = delete;
    Bstr& operator=(const Bstr&) = delete;
    BSTR get() const { return m_text; }

private:
    BSTR m_text;
};

// Dispatch arguments are stored last first, so index 0 is the final one. Of BeforeNavigate2's
// seven, index 5 is the second (the URL) and index 0 the seventh (the cancel flag). Check cArgs
// before calling this.
VARIANT& Argument(DISPPARAMS& parameters, UINT fromLast)
{
    return parameters.rgvarg[fromLast];
}

// Follows one level of reference, because BeforeNavigate2 passes its URL as a VARIANT pointing to
// another VARIANT. Whatever does not end at a non-null BSTR gives an empty string.
std::string TextOf(const VARIANT& value)
{
    const VARIANT& v = (value.vt & VT_BYREF) != 0 && value.pvarVal != nullptr ? *value.pvarVal : value;
    return v.vt == VT_BSTR && v.bstrVal != nullptr ? Utf8(v.bstrVal) : std::string();
}

int NumberOf(const VARIANT& value)
{
    return value.vt == VT_I4 ? static_cast<int>(value.lVal) : 0;
}

} // namespace

WebBrowser::WebBrowser(HWND parent, int id, bool visible, Events events)
{
    // Each host window gets its own procedure below.
    RegisterWindowClass(ClassName, DefWindowProcW, {0, COLOR_WINDOW});
    m_window = CreateWindowExW(0, ClassName, L"", WS_CHILD | WS_CLIPCHILDREN | (visible ? WS_VISIBLE : 0), 0,
                               0, 1, 1, parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                               GetModuleHandleW(nullptr), nullptr);
    // The class procedure is DefWindowProcW, so HostProc sees nothing sent during creation. The
    // pointer is stored before the procedure is swapped, so HostProc finds it from its first
    // message on.
    SetWindowLongPtrW(m_window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    SetWindowLongPtrW(m_window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&WebBrowser::HostProc));

    auto handler = [events = std::move(events)](DISPID dispatchId, DISPPARAMS& parameters) {
        switch (dispatchId) {
        case DISPID_BEFORENAVIGATE2:
            // The callback runs before the flag's type is checked, and the flag is written only to
            // cancel; a false answer leaves it as the control set it.
            if (events.beforeNavigate2 && parameters.cArgs == 7 &&
                events.beforeNavigate2(TextOf(Argument(parameters, 5))) &&
                Argument(parameters, 0).vt == (VT_BYREF | VT_BOOL))
                *Argument(parameters, 0).pboolVal = VARIANT_TRUE;
            break;
        case DISPID_NEWWINDOW2:
            // The new browser goes into the first of two arguments, index 1. The reference the
            // callback added passes to the control.
            if (events.newWindow2 && parameters.cArgs == 2 &&
                Argument(parameters, 1).vt == (VT_BYREF | VT_DISPATCH))
                *Argument(parameters, 1).ppdispVal = events.newWindow2();
            break;
        case DISPID_DOCUMENTCOMPLETE:
            if (events.documentComplete)
                events.documentComplete();
            break;
        case DISPID_NAVIGATEERROR:
            if (events.navigateError)
                events.navigateError();
            break;
        case DISPID_COMMANDSTATECHANGE:
            if (events.commandStateChange)
                events.commandStateChange();
            break;
        case DISPID_PROGRESSCHANGE:
            if (events.progressChange && parameters.cArgs == 2)
                events.progressChange(NumberOf(Argument(parameters, 1)), NumberOf(Argument(parameters, 0)));
            break;
        default:
            break;
        }
    };
    // The site starts with one reference, which this object owns. m_site is set only once Create
    // has succeeded, so created() stays false while the control is being set up; on failure
    // Release gives up that reference and the repaint shows the reason.
    auto* site = new WebBrowserSite(m_window, std::move(handler));
    if (site->Create(m_failure)) {
        m_site = site;
    } else {
        site->Release();
        InvalidateRect(m_window, nullptr, TRUE);
    }
}

WebBrowser::~WebBrowser()
{
    Close();
    // Nothing here destroys the window, so it can outlive this object; with a null pointer
    // HostProc hands later messages to DefWindowProcW.
    SetWindowLongPtrW(m_window, GWLP_USERDATA, 0);
}

bool WebBrowser::created() const
{
    return m_site != nullptr && m_site->Browser() != nullptr;
}

void WebBrowser::Close()
{
    if (!m_site)
        return;
    m_site->Close();
    // The control may hold the site a moment longer.
    m_site->Release();
    m_site = nullptr;
}

void WebBrowser::Place(int x, int y, int width, int height)
{
    MoveWindow(m_window, x, y, width, height, TRUE);
}

IDispatch* WebBrowser::Application() const
{
    IDispatch* application = nullptr;
    if (created())
        m_site->Browser()->get_Application(&application);
    return application;
}

void WebBrowser::setRegisterAsBrowser(bool on)
{
    if (created())
        m_site->Browser()->put_RegisterAsBrowser(on ? VARIANT_TRUE : VARIANT_FALSE);
}

void WebBrowser::Navigate(const std::string& url)
{
    if (!created())
        return;
    const Bstr address(url);
    m_site->Browser()->Navigate(address.get(), nullptr, nullptr, nullptr, nullptr);
}

void WebBrowser::Navigate2(const std::string& url)
{
    if (!created())
        return;
    const Bstr address(url);
    VARIANT target;
    VariantInit(&target);
    target.vt = VT_BSTR;
    // The VARIANT only borrows the string, which the Bstr frees on return; calling VariantClear
    // here would free it twice.
    target.bstrVal = address.get();
    m_site->Browser()->Navigate2(&target, nullptr, nullptr, nullptr, nullptr);
}

void WebBrowser::GoBack()
{
    if (created())
        m_site->Browser()->GoBack();
}

void WebBrowser::GoForward()
{
    if (created())
        m_site->Browser()->GoForward();
}

void WebBrowser::Refresh()
{
    if (created())
        m_site->Browser()->Refresh();
}

void WebBrowser::Stop()
{
    if (created())
        m_site->Browser()->Stop();
}

void WebBrowser::setSilent(bool silent)
{
    if (created())
        m_site->Browser()->put_Silent(silent ? VARIANT_TRUE : VARIANT_FALSE);
}

std::string WebBrowser::LocationURL() const
{
    if (!created())
        return {};
    BSTR location = nullptr;
    if (FAILED(m_site->Browser()->get_LocationURL(&location)) || location == nullptr)
        return {};
    std::string text = Utf8(location);
    SysFreeString(location);
    return text;
}

LRESULT CALLBACK WebBrowser::HostProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto* self = reinterpret_cast<WebBrowser*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (self != nullptr && message == WM_SIZE && self->m_site != nullptr) {
        // WM_SIZE packs the client size into lParam: 0x02580320 gives a width of 800 and a height
        // of 600.
        const RECT area{0, 0, LOWORD(lParam), HIWORD(lParam)};
        self->m_site->Resize(area);
        return 0;
    }
    if (self != nullptr && message == WM_PAINT && self->m_site == nullptr) {
        // No control: the pane says why.
        PAINTSTRUCT paint;
        HDC dc = BeginPaint(window, &paint);
        RECT area;
        GetClientRect(window, &area);
        InflateRect(&area, -12, -12);
        const std::wstring text = Wide("The web browser could not be started here: " + self->m_failure +
                                       ". Everything else of Veltrane works without it.");
        SetBkMode(dc, TRANSPARENT);
        SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
        DrawTextW(dc, text.c_str(), -1, &area, DT_WORDBREAK | DT_NOPREFIX);
        EndPaint(window, &paint);
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

} // namespace win32
