/*
 * Switches the proxy setting by handing an option list to a set of stores, and keeps a record on
 * disk while a desktop proxy is set. Both public switches go through Switch and touch the record
 * only after the stores accepted. The stores, the engine's store maker and the record's places are
 * shared by the whole process. The maker is read only when the stores are created, on first use,
 * so SetEngineStoreMaker has to come before any call that needs them.
 */
#include "app/modProxy.h"

#include <optional>
#include <utility>

#include "proxy/system/LeftOnRecord.h"
#include "proxy/system/ProxyOptionList.h"
#include "proxy/system/ProxyStoreFactory.h"

namespace modProxy {

namespace {

std::unique_ptr<veltrane::ProxyStoreSet>& chosenStores()
{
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

struct RecordPlaces
{
    std::filesystem::path record;
    std::filesystem::path lock;
};

// Empty until KeepLeftOnRecord is called; until then no record is written or removed.
std::optional<RecordPlaces>& leftOnRecord()
{
    static std::optional<RecordPlaces> places;
    return places;
}

void recordProxySet(const std::string& proxy)
{
    const std::optional<RecordPlaces>& places = leftOnRecord();
    if (!places || !stores().isDesktopStore())
        return; // only the program's own engine follows: nothing outlives the process
    // A failed write only warns: the proxy is already switched, and the caller still gets true.
    const auto written = veltrane::LeftOnRecord::ForThisProcess(proxy, places->lock).write(places->record);
    if (!written.ok)
        qWarning("The proxy in use could not be recorded for a repair after a crash: %s",
                 written.error.c_str());
}

void removeRecord()
{
    std::string error;
    // Unlike recordProxySet, this does not ask which store is in use, so a record is removed even
    // when only the engine follows.
    if (leftOnRecord() && !veltrane::LeftOnRecord::Remove(leftOnRecord()->record, error))
        qWarning("%s", error.c_str());
}

// Hands the list to the stores, then tells running programs, whatever the stores answered.
bool Switch(const veltrane::ProxyOptionList& list)
{
    veltrane::ProxyStoreSet& set = stores();
    // Kept aside because the calls that follow run after a refusal too.
    const bool accepted = set.apply(list);
    set.settingsChanged();
    set.refresh();
    // Not a refusal, but part of the switch did not reach everyone (KDE's running programs were
    // not told, say): the same words as veltrane-proxy's warning.
    if (const std::string warning = set.lastWarning(); !warning.empty())
        qWarning("%s", warning.c_str());
    return accepted;
}

} // namespace

bool SetConnectionOptions(const QString& ConnectionName, const QString& ProxyServer)
{
    const std::string proxy = ProxyServer.toStdString();
    if (!Switch(veltrane::ProxyOptionList::forProxy(ConnectionName.toStdString(), proxy)))
        return false;
    recordProxySet(proxy);
    return true;
}

bool DisableConnectionProxy(const QString& ConnectionName)
{
    if (!Switch(veltrane::ProxyOptionList::forDirect(ConnectionName.toStdString())))
        return false;
    // Reached only once direct access was accepted; after a refusal the proxy may still be on, and
    // its record has to stay.
    removeRecord();
    return true;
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

void KeepLeftOnRecord(const std::filesystem::path& lockFile)
{
    leftOnRecord() = RecordPlaces{veltrane::LeftOnRecord::DefaultPath(), lockFile};
}

void SetEngineStoreMaker(veltrane::ProxyStoreFactory::StoreMaker maker)
{
    engineStoreMaker() = std::move(maker);
}

void ResetStores()
{
    // Only the stores are forgotten; the engine's maker and the record's places stay for the next
    // choice.
    chosenStores().reset();
}

void UseStores(std::unique_ptr<veltrane::ProxyStoreSet> stores)
{
    // Passing null works like ResetStores(), since stores() creates a new set whenever the pointer
    // is empty.
    chosenStores() = std::move(stores);
}

} // namespace modProxy
