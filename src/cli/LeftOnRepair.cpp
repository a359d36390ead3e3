/*
 * Undoes a proxy setting that outlived the Veltrane that made it. The record is read first, then
 * its owner is looked for, and the stores are opened only after both, so a run without a record
 * touches no store. The record goes when it is damaged, when the setting has changed since, or
 * when the proxy was turned off. It stays while the owner lives or when a store fails.
 */
#include "cli/LeftOnRepair.h"

#include <optional>
#include <ostream>
#include <string>

#include "cli/ProgramListFile.h"
#include "cli/ProxyTool.h"
#include "proxy/InstanceLock.h"
#include "proxy/system/LeftOnRecord.h"
#include "proxy/system/ProxyEndpoint.h"

namespace veltrane {

namespace {

// The stores hold the recorded proxy, switched on: compared as host and port, so that a store
// keeping "10.1.2.3:80" matches a list entry "010.001.002.003:00080".
bool holdsRecordedProxy(const ProxyReading& reading, const std::string& proxy)
{
    // A server that is stored but switched off does not count, so a setting already turned off is
    // not written again.
    if (!reading.usesProxy())
        return false;
    const std::optional<ProxyEndpoint> recorded = ProxyEndpoint::fromProxyText(proxy);
    const std::optional<ProxyEndpoint> held = ProxyEndpoint::fromProxyText(reading.server);
    // When either text is not an endpoint, the texts themselves are compared and must be equal
    // letter for letter.
    return recorded && held ? *recorded == *held : proxy == reading.server;
}

// A failed removal is only reported: the caller's exit status tells how the setting fared, not the
// record.
void removeRecord(const std::filesystem::path& file, std::ostream& err)
{
    std::string error;
    if (!LeftOnRecord::Remove(file, error))
        err << "veltrane-proxy: " << error << "\n";
}

} // namespace

int TurnOffLeftOnProxy(const std::function<std::unique_ptr<SystemProxyStore>()>& openStores,
                       const std::filesystem::path& recordFile, std::ostream& out, std::ostream& err)
{
    const LeftOnRecord::Reading reading = LeftOnRecord::Read(recordFile);
    if (reading.status == LeftOnRecord::Status::Missing) {
        out << "No proxy left on by Veltrane: nothing to do.\n";
        return ToolDone;
    }
    if (reading.status == LeftOnRecord::Status::Damaged) {
        removeRecord(recordFile, err);
        out << "The record " << Utf8Of(recordFile) << " was damaged (" << reading.problem
            << "): removed, the proxy setting is left as it is.\n";
        return ToolDone;
    }
    const LeftOnRecord& record = reading.record;
    // Either sign of life is enough: the recorded lock held by another process, or the recorded
    // process alive.
    if (InstanceLock::HeldByAnother(record.lockFile) || record.processAlive()) {
        // Its record stays: it is what repairs the setting should that Veltrane die later.
        out << "Veltrane is running (process " << record.processId << "): the proxy " << record.proxy
            << " is left to it.\n";
        return ToolDone;
    }
    const std::unique_ptr<SystemProxyStore> opened = openStores();
    if (!opened)
        return ToolUsageError;
    SystemProxyStore& stores = *opened;
    const std::optional<ProxyReading> now = stores.read();
    if (!now) {
        err << "veltrane-proxy: cannot read the " << stores.name() << " setting: " << stores.lastError()
            << "\n";
        return ToolStoreRefused;
    }
    if (!holdsRecordedProxy(*now, record.proxy)) {
        removeRecord(recordFile, err);
        out << "The proxy setting was changed since Veltrane set " << record.proxy << " (" << record.setAt
            << "): left as it is.\n";
        return ToolDone;
    }
    // The answer is kept while both notices go out, as in switchTo, so programs are told whether
    // or not the change was accepted.
    const bool accepted = stores.apply(ProxyOptionList::forDirect(""));
    stores.settingsChanged();
    stores.refresh();
    if (!accepted) {
        err << "veltrane-proxy: the change was refused, the proxy " << record.proxy
            << " is still on: " << stores.lastError() << "\n";
        return ToolStoreRefused;
    }
    // Reached only after an accepted change; a refusal returns above with the record in place for
    // another try.
    removeRecord(recordFile, err);
    out << "Proxy " << record.proxy << " left on by Veltrane (process " << record.processId << ", "
        << record.setAt << ") turned off (" << stores.name() << ")\n";
    return ToolDone;
}

} // namespace veltrane
