/*
 * Turns the process environment into the set of proxy stores a switch works on. The environment is
 * first gathered into plain data, ChooseProxyStores() decides from it, and create() builds the
 * chosen kinds in their order, which the set later relies on for reading and for unwinding. A kind
 * that yields no store is dropped, so the result can be an empty set but not a null pointer.
 */
#include "proxy/system/ProxyStoreFactory.h"

#include <cstdio>
#include <cstdlib>

#ifdef _WIN32
#include "proxy/system/WinInetProxyStore.h"
#else
#include "proxy/system/GnomeProxyStore.h"
#include "proxy/system/KdeProxyStore.h"
#endif

namespace veltrane {

namespace {

// An unset variable and an empty one come out alike; the test is needed because a std::string
// cannot be built from null.
std::string variable(const char* name)
{
    const char* value = std::getenv(name);
    return value ? value : "";
}

} // namespace

ProxyStoreEnvironment ProxyStoreFactory::currentEnvironment()
{
    ProxyStoreEnvironment env;
    env.storeOverride = variable("VELTRANE_PROXY_STORE");
    env.currentDesktop = variable("XDG_CURRENT_DESKTOP");
    env.sessionDesktop = variable("XDG_SESSION_DESKTOP");
#ifdef _WIN32
    env.windows = true;
#else
    env.gnomeSettingsWritable = GnomeProxyStore::available();
#endif
    return env;
}

std::unique_ptr<ProxyStoreSet> ProxyStoreFactory::create(const ProxyStoreEnvironment& environment,
                                                         const StoreMaker& makeEngineStore)
{
    const ProxyStoreChoice choice = ChooseProxyStores(environment);
    if (!choice.warning.empty()) {
        std::fprintf(stderr, "%s\n", choice.warning.c_str());
    }
    auto set = std::make_unique<ProxyStoreSet>();
    for (const ProxyStoreKind kind : choice.stores) {
        // The maker is tested first because calling an empty std::function throws.
        std::unique_ptr<SystemProxyStore> store = kind == ProxyStoreKind::Engine
                                                      ? (makeEngineStore ? makeEngineStore() : nullptr)
                                                      : createStore(kind);
        // Null has to stop here: the set dereferences its stores without checking them.
        if (store) {
            set->add(std::move(store));
        }
    }
    return set;
}

std::unique_ptr<SystemProxyStore> ProxyStoreFactory::createStore(ProxyStoreKind kind)
{
    switch (kind) {
#ifdef _WIN32
    case ProxyStoreKind::WinInet:
        return std::make_unique<WinInetProxyStore>();
#else
    case ProxyStoreKind::Gnome:
        return std::make_unique<GnomeProxyStore>();
    case ProxyStoreKind::Kde:
        return std::make_unique<KdeProxyStore>();
#endif
    default:
        return nullptr;
    }
}

} // namespace veltrane
