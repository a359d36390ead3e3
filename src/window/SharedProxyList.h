#pragma once

#include "proxy/ProxyList.h"
#include "proxy/ProxyListFile.h"
#include "window/Listeners.h"

#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace veltrane::window {

// What changed in the list, for the views: rows appended at its end, or everything.
struct ListChange
{
    enum class Kind { Append, Reset };
    Kind kind = Kind::Reset;
    std::size_t first = 0; // Append: the first new row
    std::size_t count = 0; // Append: how many
};

// The one proxy list of the process, which every main window shows. Every change goes through here,
// so that each view is told before and after it (a Qt model needs both) and every window shows the
// new count.
class SharedProxyList final
{
public:
    const veltrane::ProxyList& list() const { return m_list; }
    std::size_t count() const { return m_list.size(); }
    // "address:port" of a row.
    std::string proxyText(std::size_t row) const { return m_list.proxyText(row); }

    void append(const std::string& address, const std::string& port);
    // Appends many entries ("address", "port") at once: the views take them in one insertion.
    void appendEntries(const std::vector<std::pair<std::string, std::string>>& entries);
    modFunctions::ReadResult appendFile(const std::filesystem::path& file,
                                        const modFunctions::LineObserver& observe = {});
    void removeFlagged(const std::vector<bool>& flags);
    void removeAll();
    void removeDuplicateAddresses();

    Listeners<const ListChange&> aboutToChange;
    Listeners<const ListChange&> changed;
    // After `changed`, when the number of entries is another than before.
    Listeners<std::size_t> countChanged;

private:
    void changeAll(const std::function<void(veltrane::ProxyList&)>& change);
    void tellCount(std::size_t before);

    veltrane::ProxyList m_list;
};

} // namespace veltrane::window
