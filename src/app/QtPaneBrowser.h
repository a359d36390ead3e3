#pragma once

#include "window/PaneBrowser.h"

#include <QPointer>

class WebBrowser;

// A browser object of the window (the pane or the hidden `wb`) as the window logic drives it.
class QtPaneBrowser final : public veltrane::window::PaneBrowser
{
public:
    explicit QtPaneBrowser(WebBrowser* browser) : m_browser(browser) {}

    void Navigate(const std::string& url) override;
    void Navigate2(const std::string& url) override;
    void GoBack() override;
    void GoForward() override;
    void Refresh() override;
    void Stop() override;
    void setSilent(bool silent) override;
    std::string LocationURL() const override;

private:
    QPointer<WebBrowser> m_browser;
};
