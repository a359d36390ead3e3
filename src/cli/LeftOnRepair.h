#pragma once

#include <filesystem>
#include <functional>
#include <iosfwd>
#include <memory>

#include "proxy/system/SystemProxyStore.h"

namespace veltrane {

// `veltrane-proxy off --if-left-on`: turns the proxy off when a Veltrane set it and was ended without
// its shutdown. Only when the record of what it set exists, no Veltrane runs, and the stores still
// hold that proxy (one set by hand since stays); the record is removed then. A damaged record is
// removed and the setting left alone. Says what it did on `out`; returns ToolDone, or ToolStoreRefused
// when the setting could not be read or a store refused (the record stays, for the next login).
// `openStores` is called only when the setting must be read; null from it (it said why): ToolUsageError.
int TurnOffLeftOnProxy(const std::function<std::unique_ptr<SystemProxyStore>()>& openStores,
                       const std::filesystem::path& recordFile, std::ostream& out, std::ostream& err);

} // namespace veltrane
