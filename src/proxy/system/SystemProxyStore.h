#pragma once

#include "proxy/system/ProxyOptionList.h"
#include "proxy/system/ProxyReading.h"

#include <functional>
#include <optional>
#include <string>

namespace veltrane {

// One place where the system proxy setting lives (a desktop's settings, the platform's Internet
// settings, the program's own engine). A switch hands the option list to apply(), then sends
// settingsChanged() and refresh() whatever apply() returned, so that running programs reread the
// settings. Uses no toolkit type, so the command-line tool and the Windows build share it.
class SystemProxyStore
{
public:
    // Puts the store back to what it held when saveForRollback() ran; false when it could not.
    using Rollback = std::function<bool()>;

    virtual ~SystemProxyStore() = default;

    // True when the store accepted every part of the change.
    virtual bool apply(const ProxyOptionList& list) = 0;
    virtual void settingsChanged() = 0;
    virtual void refresh() = 0;

    // What the store holds now; nothing when it cannot be read (lastError() says why).
    virtual std::optional<ProxyReading> read() = 0;
    // Remembers everything apply() may change, so that a switch that another store refused can be
    // undone here. Empty when the current state cannot be read.
    virtual Rollback saveForRollback() = 0;

    virtual std::string name() const = 0;
    // False for the program's own engine: it is not a setting other programs follow.
    virtual bool isDesktopStore() const = 0;
    // Why the last apply() or read() failed, for a log line; empty after a success.
    virtual std::string lastError() const { return {}; }
    // What the last settingsChanged() could not do (running programs not told), for a log line;
    // empty when it did all.
    virtual std::string lastWarning() const { return {}; }
};

} // namespace veltrane
