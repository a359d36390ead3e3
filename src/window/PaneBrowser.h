#pragma once

#include <string>

namespace veltrane::window {

// One browser object as the logic uses it: the visible pane (WebBrowser1) or the hidden `wb`.
// Its events come back through WindowLogic's WebBrowser1_* members.
class PaneBrowser
{
public:
    virtual ~PaneBrowser() = default;

    virtual void Navigate(const std::string& url) = 0;
    virtual void Navigate2(const std::string& url) = 0;
    virtual void GoBack() = 0;
    virtual void GoForward() = 0;
    virtual void Refresh() = 0;
    virtual void Stop() = 0;
    virtual void setSilent(bool silent) = 0;
    virtual std::string LocationURL() const = 0;
};

} // namespace veltrane::window
