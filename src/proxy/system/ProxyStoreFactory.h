#pragma once

#include "proxy/system/ProxyStoreChoice.h"
#include "proxy/system/ProxyStoreSet.h"
#include "proxy/system/SystemProxyStore.h"

#include <functional>
#include <memory>

namespace veltrane {

// Builds the stores a switch writes to, once, from what ChooseProxyStores() decided.
class ProxyStoreFactory final
{
public:
    using StoreMaker = std::function<std::unique_ptr<SystemProxyStore>()>;

    // The process's VELTRANE_PROXY_STORE, XDG_CURRENT_DESKTOP and XDG_SESSION_DESKTOP, and whether
    // the GNOME proxy settings can be written (schema and a real GSettings backend installed).
    static ProxyStoreEnvironment currentEnvironment();

    // The chosen stores for an environment; a warning about the override goes to stderr. The
    // program's own browser engine lives with the toolkit: its store comes from makeEngineStore,
    // and is left out without one (the command-line tool).
    static std::unique_ptr<ProxyStoreSet> create(const ProxyStoreEnvironment& environment,
                                                 const StoreMaker& makeEngineStore = {});

    // One store; null for a kind this platform does not have (and for the engine).
    static std::unique_ptr<SystemProxyStore> createStore(ProxyStoreKind kind);
};

} // namespace veltrane
