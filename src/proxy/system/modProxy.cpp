/*
 * Offers the proxy switch as free functions over one process-wide set of stores. The set is built
 * on first need by stores(), from the environment and the engine's maker, and is then kept, so
 * even a plain query such as StoreDescription() can trigger the building. Both switching functions
 * only prepare an option list and share Switch() for the rest.
 */
#include "proxy/system/modProxy.h"

#include <utility>

#include "proxy/system/ProxyOptionList.h"
#include "proxy/system/ProxyStoreFactory.h"

namespace modProxy {

namespace {

std::unique_ptr<veltrane::ProxyStoreSet>& chosenStores()
{
    // A local static exists from its first use on, whatever the order in which other globals are
    // initialised.
    static std::unique_ptr<veltrane::ProxyStoreSet> stores;
    return stores;
}

veltrane::ProxyStoreFactory::StoreMaker& engineStoreMaker()
{
    static veltrane::ProxyStoreFactory::StoreMaker maker;
    return maker;
}

veltrane::ProxyStoreSet& stores()
{
    std::unique_ptr<veltrane::ProxyStoreSet>& chosen = chosenStores();
    if (!chosen) {
        chosen = veltrane::ProxyStoreFactory::create(veltrane::ProxyStoreFactory::currentEnvironment(),
                                                     engineStoreMaker());
    }
    return *chosen;
}

// Hands the list to the stores, then tells running programs, whatever the stores answered.
bool Switch(const veltrane::ProxyOptionList& list)
{
    veltrane::ProxyStoreSet& set = stores();
    // A refused list has been rolled back by the time this returns, so the notifications below
    // make programs reread the restored settings. The answer is kept because they do not alter it.
    const bool accepted = set.apply(list);
    set.settingsChanged();
    set.refresh();
    return accepted;
}

} // namespace

bool SetConnectionOptions(const QString& ConnectionName, const QString& ProxyServer)
{
    return Switch(
        veltrane::ProxyOptionList::forProxy(ConnectionName.toStdString(), ProxyServer.toStdString()));
}

bool DisableConnectionProxy(const QString& ConnectionName)
{
    return Switch(veltrane::ProxyOptionList::forDirect(ConnectionName.toStdString()));
}

bool HasDesktopStore()
{
    return stores().isDesktopStore();
}

QString StoreDescription()
{
    return QString::fromStdString(stores().name());
}

QString LastStoreError()
{
    return QString::fromStdString(stores().lastError());
}

void SetEngineStoreMaker(veltrane::ProxyStoreFactory::StoreMaker maker)
{
    // Used at the next building only: a set that already exists keeps its stores until
    // ResetStores().
    engineStoreMaker() = std::move(maker);
}

void ResetStores()
{
    // The next call that needs stores reads the environment anew; the engine's maker is kept, the
    // last error goes with the old set.
    chosenStores().reset();
}

void UseStores(std::unique_ptr<veltrane::ProxyStoreSet> stores)
{
    // A null set has the same effect as ResetStores().
    chosenStores() = std::move(stores);
}

} // namespace modProxy
