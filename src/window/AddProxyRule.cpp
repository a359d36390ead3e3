#include "window/AddProxyRule.h"

#include "proxy/IsValidProxy.h"
#include "window/SharedProxyList.h"

namespace veltrane::window {

bool AddTypedProxy(SharedProxyList& list, const std::string& address, const std::string& port,
                   const TellUser& tell)
{
    // The joined text is what is checked, so "10.1.2.3:80" typed whole into the address box passes.
    if (!modFunctions::IsValidProxy(address + ":" + port)) {
        tell("Invalid Proxy! ", "Invalid", MessageIcon::Exclamation);
        return false;
    }
    list.append(address, port);
    return true;
}

} // namespace veltrane::window
