/*
 * Puts a test store in front of the browser engine's store and hands the pair to modProxy. The
 * memory variant shares its state with MemoryStoreState(), so a test can read there what was
 * written.
 */
#include "TestStores.h"

#include <memory>

#include "app/modProxy.h"
#include "browser/EngineProxyStore.h"
#include "proxy/system/MemoryProxyStore.h"
#include "proxy/system/ProxyStoreSet.h"
#include "proxy/system/RefusingProxyStore.h"

namespace TestStores {

namespace {

// Created on first use, so MemoryStoreState() also works before UseMemoryStore(). Calling
// UseMemoryStore() again keeps the earlier values.
std::shared_ptr<veltrane::MemoryProxyState>& sharedState()
{
    static auto state = std::make_shared<veltrane::MemoryProxyState>();
    return state;
}

// The desktop store first and the engine last, as the program's own choice orders them.
void use(std::unique_ptr<veltrane::SystemProxyStore> desktop)
{
    auto stores = std::make_unique<veltrane::ProxyStoreSet>();
    stores->add(std::move(desktop));
    stores->add(std::make_unique<veltrane::EngineProxyStore>());
    modProxy::UseStores(std::move(stores));
}

} // namespace

veltrane::MemoryProxyState& MemoryStoreState()
{
    return *sharedState();
}

void UseMemoryStore()
{
    use(std::make_unique<veltrane::MemoryProxyStore>(sharedState()));
}

void UseRefusingStore()
{
    use(std::make_unique<veltrane::RefusingProxyStore>());
}

} // namespace TestStores
