#include "win32/AddProxyEntry.h"

#include "proxy/IsValidProxy.h"
#include "window/SharedProxyList.h"
#include "window/WindowView.h"

namespace win32 {

bool AddProxyEntry(veltrane::window::SharedProxyList& list, veltrane::window::WindowView& view,
                   const std::string& address, const std::string& port)
{
    // The joined text is what is checked, so "10.1.2.3:80" typed whole into the address box passes.
    if (!modFunctions::IsValidProxy(address + ":" + port)) {
        view.showMessage("Invalid Proxy! ", "Invalid", veltrane::window::MessageIcon::Exclamation);
        return false;
    }
    list.append(address, port);
    return true;
}

} // namespace win32
