/*
 * Creates the WebBrowser control, activates it inside the host window and answers its callbacks
 * through one reference-counted object. Create() sets the client site before activation, since the
 * control calls back into this object while DoVerb runs; it then fetches IWebBrowser2 and
 * subscribes to the events, which arrive in Invoke and go on to m_onEvent. Site and control hold
 * each other, so Close() has to break that cycle before the last Release can delete the object.
 */
#include "win32/WebBrowserSite.h"

#include <exdispid.h>

#include <string>

namespace win32 {

namespace {

// Builds text such as "Creating the WebBrowser control failed (0x80040154): Class not registered".
// Where Windows has no message for the code, the part after the bracket is left out.
std::string Reason(const char* step, HRESULT result)
{
    wchar_t* text = nullptr;
    // With ALLOCATE_BUFFER the function stores a buffer of its own through the pointer, hence the
    // cast and the LocalFree below.
    FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                       FORMAT_MESSAGE_IGNORE_INSERTS,
                   nullptr, static_cast<DWORD>(result), 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    char code[16];
    wsprintfA(code, "0x%08lX", static_cast<unsigned long>(result));
    std::string reason = std::string(step) + " failed (" + code + ")";
    if (text != nullptr) {
        std::wstring words(text);
        LocalFree(text);
        while (!words.empty() && (words.back() == L'\n' || words.back() == L'\r' || words.back() == L' '))
            words.pop_back();
        if (!words.empty()) {
            const int length = WideCharToMultiByte(CP_UTF8, 0, words.data(), static_cast<int>(words.size()),
                                                   nullptr, 0, nullptr, nullptr);
            std::string utf8(static_cast<std::size_t>(length), '\0');
            WideCharToMultiByte(CP_UTF8, 0, words.data(), static_cast<int>(words.size()), utf8.data(), length,
                                nullptr, nullptr);
            reason += ": " + utf8;
        }
    }
    return reason;
}

} // namespace

WebBrowserSite::WebBrowserSite(HWND host, EventHandler onEvent) : m_host(host), m_onEvent(std::move(onEvent))
{}

bool WebBrowserSite::Create(std::string& failure)
{
    HRESULT result =
        CoCreateInstance(CLSID_WebBrowser, nullptr, CLSCTX_INPROC_SERVER, IID_IOleObject, m_object.PutVoid());
    if (FAILED(result)) {
        failure = Reason("Creating the WebBrowser control", result);
        return false;
    }
    m_object->SetClientSite(static_cast<IOleClientSite*>(this));
    OleSetContainedObject(m_object.Get(), TRUE);
    RECT area{};
    GetClientRect(m_host, &area);
    result = m_object->DoVerb(OLEIVERB_INPLACEACTIVATE, nullptr, static_cast<IOleClientSite*>(this), 0,
                              m_host, &area);
    if (FAILED(result)) {
        failure = Reason("Placing the WebBrowser control in the window", result);
        // The control already holds this site, so Close() must make it let go; the caller's
        // Release alone would not delete the object.
        Close();
        return false;
    }
    result = m_object->QueryInterface(IID_IWebBrowser2, m_browser.PutVoid());
    if (FAILED(result)) {
        failure = Reason("Asking the control for IWebBrowser2", result);
        Close();
        return false;
    }
    ComPtr<IConnectionPointContainer> points;
    // A missing event connection does not fail Create(): m_cookie stays 0 and the control runs
    // without reporting events.
    if (SUCCEEDED(m_browser->QueryInterface(IID_IConnectionPointContainer, points.PutVoid())) &&
        SUCCEEDED(points->FindConnectionPoint(DIID_DWebBrowserEvents2, m_events.Put())))
        m_events->Advise(static_cast<IDispatch*>(this), &m_cookie);
    Resize(area);
    return true;
}

void WebBrowserSite::Disconnect()
{
    if (m_events && m_cookie != 0)
        m_events->Unadvise(m_cookie);
    m_cookie = 0;
    m_events.Reset();
}

// Events are cut off first so that stopping the control does not call the handler.
// SetClientSite(nullptr) then makes the control give up its client site, and clearing m_onEvent
// turns a late Invoke into a no-op. The pointer checks allow a call after a half-finished Create()
// or a second call.
void WebBrowserSite::Close()
{
    Disconnect();
    if (m_browser)
        m_browser->Stop();
    m_browser.Reset();
    if (m_object) {
        m_object->Close(OLECLOSE_NOSAVE);
        m_object->SetClientSite(nullptr);
        m_object.Reset();
    }
    m_onEvent = nullptr;
}

void WebBrowserSite::Resize(const RECT& area)
{
    if (!m_object)
        return;
    ComPtr<IOleInPlaceObject> inPlace;
    if (SUCCEEDED(m_object->QueryInterface(IID_IOleInPlaceObject, inPlace.PutVoid())))
        inPlace->SetObjectRects(&area, &area);
}

STDMETHODIMP WebBrowserSite::QueryInterface(REFIID iid, void** object)
{
    if (object == nullptr)
        return E_POINTER;
    // Several bases derive from IUnknown, so it is answered with one fixed base: COM compares
    // IUnknown pointers to tell whether two interfaces belong to the same object.
    if (iid == IID_IUnknown || iid == IID_IOleClientSite)
        *object = static_cast<IOleClientSite*>(this);
    else if (iid == IID_IOleWindow || iid == IID_IOleInPlaceSite)
        *object = static_cast<IOleInPlaceSite*>(this);
    else if (iid == IID_IOleInPlaceUIWindow || iid == IID_IOleInPlaceFrame)
        *object = static_cast<IOleInPlaceFrame*>(this);
    else if (iid == IID_IDispatch || iid == DIID_DWebBrowserEvents2)
        *object = static_cast<IDispatch*>(this);
    else {
        *object = nullptr;
        return E_NOINTERFACE;
    }
    AddRef();
    return S_OK;
}

STDMETHODIMP_(ULONG) WebBrowserSite::AddRef()
{
    return static_cast<ULONG>(InterlockedIncrement(&m_references));
}

STDMETHODIMP_(ULONG) WebBrowserSite::Release()
{
    const LONG left = InterlockedDecrement(&m_references);
    if (left == 0)
        delete this;
    return static_cast<ULONG>(left);
}

STDMETHODIMP WebBrowserSite::GetContainer(IOleContainer** container)
{
    *container = nullptr;
    return E_NOINTERFACE;
}

STDMETHODIMP WebBrowserSite::GetWindow(HWND* window)
{
    *window = m_host;
    return S_OK;
}

STDMETHODIMP WebBrowserSite::GetWindowContext(IOleInPlaceFrame** frame, IOleInPlaceUIWindow** document,
                                              LPRECT position, LPRECT clip, LPOLEINPLACEFRAMEINFO info)
{
    *frame = static_cast<IOleInPlaceFrame*>(this);
    // The frame pointer handed out counts as a reference, which the control releases. The null
    // document tells it that the document window is the frame window itself.
    AddRef();
    *document = nullptr;
    GetClientRect(m_host, position);
    GetClientRect(m_host, clip);
    info->fMDIApp = FALSE;
    info->hwndFrame = GetAncestor(m_host, GA_ROOT);
    info->haccel = nullptr;
    info->cAccelEntries = 0;
    return S_OK;
}

STDMETHODIMP WebBrowserSite::OnPosRectChange(LPCRECT position)
{
    Resize(*position);
    return S_OK;
}

STDMETHODIMP WebBrowserSite::GetTypeInfoCount(UINT* count)
{
    *count = 0;
    return S_OK;
}

STDMETHODIMP WebBrowserSite::Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS* parameters, VARIANT*,
                                    EXCEPINFO*, UINT*)
{
    // The handler runs inside the control's call, so what it writes through by-reference
    // arguments, such as the cancel flag, is there when Invoke returns.
    if (m_onEvent && parameters != nullptr)
        m_onEvent(id, *parameters);
    return S_OK;
}

} // namespace win32
