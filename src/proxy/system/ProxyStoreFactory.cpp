#include "proxy/system/ProxyStoreFactory.h"

#include <QtGlobal>

#include "proxy/system/EngineProxyStore.h"
#include "proxy/system/GnomeProxyStore.h"
#include "proxy/system/KdeProxyStore.h"
#include "proxy/system/MemoryProxyStore.h"
#include "proxy/system/RefusingProxyStore.h"
#ifdef Q_OS_WIN
#include "proxy/system/WinInetProxyStore.h"
#endif

namespace veltrane {

ProxyStoreEnvironment ProxyStoreFactory::currentEnvironment()
{
    ProxyStoreEnvironment env;
    env.storeOverride = qEnvironmentVariable("VELTRANE_PROXY_STORE").toStdString();
    env.currentDesktop = qEnvironmentVariable("XDG_CURRENT_DESKTOP").toStdString();
    env.sessionDesktop = qEnvironmentVariable("XDG_SESSION_DESKTOP").toStdString();
#ifdef Q_OS_WIN
    env.windows = true;
#else
    env.gnomeSettingsWritable = GnomeProxyStore::available();
#endif
    return env;
}

std::unique_ptr<ProxyStoreSet> ProxyStoreFactory::create(const ProxyStoreEnvironment& environment)
{
    const ProxyStoreChoice choice = ChooseProxyStores(environment);
    if (!choice.warning.empty()) {
        qWarning("%s", choice.warning.c_str());
    }
    auto set = std::make_unique<ProxyStoreSet>();
    for (const ProxyStoreKind kind : choice.stores) {
        if (std::unique_ptr<SystemProxyStore> store = createStore(kind)) {
            set->add(std::move(store));
        }
    }
    return set;
}

std::unique_ptr<SystemProxyStore> ProxyStoreFactory::createStore(ProxyStoreKind kind)
{
    switch (kind) {
    case ProxyStoreKind::Gnome:
        return std::make_unique<GnomeProxyStore>();
    case ProxyStoreKind::Kde:
        return std::make_unique<KdeProxyStore>();
    case ProxyStoreKind::WinInet:
#ifdef Q_OS_WIN
        return std::make_unique<WinInetProxyStore>();
#else
        return nullptr;
#endif
    case ProxyStoreKind::Memory:
        return std::make_unique<MemoryProxyStore>();
    case ProxyStoreKind::Refusing:
        return std::make_unique<RefusingProxyStore>();
    case ProxyStoreKind::Engine:
        return std::make_unique<EngineProxyStore>();
    }
    return nullptr;
}

} // namespace veltrane
