#pragma once

#include "window/PaneBrowser.h"

#include <functional>
#include <memory>
#include <string>

#include <windows.h>

#include <oaidl.h>

namespace win32 {

class WebBrowserSite;

// One WebBrowser control (IWebBrowser2) hosted in a child window of the form as an OLE object, with
// its DWebBrowserEvents2 handled. It fetches through WinINet, so it follows the system proxy by
// itself. Where the control cannot be created, the window shows why and every member does nothing.
class WebBrowser final : public veltrane::window::PaneBrowser
{
public:
    // The events the pane reacts to; `wb` leaves them empty.
    struct Events
    {
        std::function<bool(const std::string& url)> beforeNavigate2; // true cancels
        // Hands back the automation object of the browser that takes the new window (AddRef'd), or
        // null to let the control open it where it wants.
        std::function<IDispatch*()> newWindow2;
        std::function<void()> documentComplete;
        std::function<void()> navigateError;
        std::function<void()> commandStateChange;
        std::function<void(int progress, int progressMax)> progressChange;
    };

    WebBrowser(HWND parent, int id, bool visible, Events events);
    ~WebBrowser() override;
    WebBrowser(const WebBrowser&) = delete;
    WebBrowser& operator=(const WebBrowser&) = delete;

    HWND hwnd() const { return m_window; }
    bool created() const;
    // Why the control could not be created; empty when it was.
    const std::string& failure() const { return m_failure; }
    void Place(int x, int y, int width, int height);
    // The control's automation object (AddRef'd), for a page's new window; null without a control.
    IDispatch* Application() const;
    void setRegisterAsBrowser(bool on);
    // Closes the control (before the window goes).
    void Close();

    void Navigate(const std::string& url) override;
    void Navigate2(const std::string& url) override;
    void GoBack() override;
    void GoForward() override;
    void Refresh() override;
    void Stop() override;
    void setSilent(bool silent) override;
    std::string LocationURL() const override;

private:
    static LRESULT CALLBACK HostProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

    HWND m_window;
    std::string m_failure;
    WebBrowserSite* m_site = nullptr; // a COM object: released, never deleted
};

} // namespace win32
