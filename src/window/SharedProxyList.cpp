/*
 * Wraps each change to the shared list in two notifications, so that the views can prepare for it
 * and then take it over. Appending announces the exact new rows; the other changes run through
 * changeAll as a reset. Both paths note the size beforehand and end with tellCount, which reports
 * only a different size.
 */
#include "window/SharedProxyList.h"

namespace veltrane::window {

void SharedProxyList::append(const std::string& address, const std::string& port)
{
    appendEntries({{address, port}});
}

void SharedProxyList::appendEntries(const std::vector<std::pair<std::string, std::string>>& entries)
{
    if (entries.empty())
        return;
    // Built before the loop, while the size is still the index of the first new row: 3 entries for
    // a list of 5 give first 5 and count 3, so rows 5 to 7.
    const ListChange change{ListChange::Kind::Append, m_list.size(), entries.size()};
    const std::size_t before = m_list.size();
    aboutToChange(change);
    for (const auto& [address, port] : entries)
        m_list.append(address, port);
    changed(change);
    tellCount(before);
}

modFunctions::ReadResult SharedProxyList::appendFile(const std::filesystem::path& file,
                                                     const modFunctions::LineObserver& observe)
{
    modFunctions::ReadResult result;
    // One reset for the whole file: the views relayout once, not once per line.
    changeAll(
        [&](veltrane::ProxyList& list) { result = modFunctions::AppendProxyFile(file, list, observe); });
    return result;
}

void SharedProxyList::removeFlagged(const std::vector<bool>& flags)
{
    changeAll([&](veltrane::ProxyList& list) { list.removeFlagged(flags); });
}

void SharedProxyList::removeAll()
{
    changeAll([](veltrane::ProxyList& list) { list.clear(); });
}

void SharedProxyList::removeDuplicateAddresses()
{
    changeAll([](veltrane::ProxyList& list) { list.removeDuplicateAddresses(); });
}

void SharedProxyList::changeAll(const std::function<void(veltrane::ProxyList&)>& change)
{
    const std::size_t before = m_list.size();
    const ListChange reset{};
    aboutToChange(reset);
    change(m_list);
    changed(reset);
    tellCount(before);
}

void SharedProxyList::tellCount(std::size_t before)
{
    if (m_list.size() != before)
        countChanged(m_list.size());
}

} // namespace veltrane::window
