#pragma once

#include "window/WindowTypes.h"

#include <functional>
#include <string>

namespace veltrane::window {

class SharedProxyList;

// Shows a message box over the dialog that asked.
using TellUser = std::function<void(const std::string& text, const std::string& title, MessageIcon icon)>;

// The add dialog's "Ok": the joined text must pass the list's gate, else the user is told and the
// dialog stays; the entry keeps both texts exactly as typed. True when it was added (the dialog
// closes).
bool AddTypedProxy(SharedProxyList& list, const std::string& address, const std::string& port,
                   const TellUser& tell);

} // namespace veltrane::window
