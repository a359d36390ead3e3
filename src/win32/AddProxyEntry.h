#pragma once

#include <string>

namespace veltrane::window {
class SharedProxyList;
class WindowView;
} // namespace veltrane::window

namespace win32 {

// The add dialog's "Ok": the joined text must pass the list's gate, else the user is told and the
// dialog stays; the entry keeps both texts exactly as typed. True when it was added (the dialog
// closes). A decision of the window: it belongs with the window logic's commands.
bool AddProxyEntry(veltrane::window::SharedProxyList& list, veltrane::window::WindowView& view,
                   const std::string& address, const std::string& port);

} // namespace win32
