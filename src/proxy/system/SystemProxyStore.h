#pragma once

#include "proxy/system/ProxyOptionList.h"

#include <QString>

namespace veltrane {

// One place where the system proxy setting lives (a desktop's settings, the program's own engine).
// A switch hands the option list to apply(), then sends settingsChanged() and refresh() whatever
// apply() returned, so that running programs reread the settings.
class SystemProxyStore
{
public:
    virtual ~SystemProxyStore() = default;

    // True when the store accepted every part of the change.
    virtual bool apply(const ProxyOptionList& list) = 0;
    virtual void settingsChanged() = 0;
    virtual void refresh() = 0;

    virtual QString name() const = 0;
    // False for the program's own engine: it is not a setting other programs follow.
    virtual bool isDesktopStore() const = 0;
    // Why the last apply() failed, for a log line; empty after a success.
    virtual QString lastError() const { return {}; }
};

} // namespace veltrane
