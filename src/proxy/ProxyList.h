#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace veltrane {

// The proxy entries of the process, in the order they were added; entries may repeat and keep
// address and port exactly as accepted. Texts live in one arena so a million entries stay small.
class ProxyList final
{
public:
    std::size_t size() const { return m_entries.size(); }
    bool empty() const { return m_entries.empty(); }

    // Bytes of "address:port" text over all entries (a file of the list has 2 more per entry).
    std::size_t textBytes() const { return m_liveBytes; }
    // Room for this many entries and this many text bytes in total, so that appending up to there
    // does not reallocate.
    void reserve(std::size_t entries, std::size_t textBytes);

    // Throws std::length_error for an address or port longer than 4 GiB (nothing is added then).
    void append(std::string_view address, std::string_view port);

    // Positions count from 0 here; the user interface shows them from 1.
    std::string_view address(std::size_t row) const;
    std::string_view port(std::size_t row) const;
    std::string proxyText(std::size_t row) const; // address ":" port
    // The same text without a copy; valid until the list changes.
    std::string_view proxyTextView(std::size_t row) const;

    // Removes the rows whose flag is set (flags.size() == size()), keeping the order of the rest.
    void removeFlagged(const std::vector<bool>& flags);
    void removeAt(std::size_t row);
    // Removes the entries from position `rows` on (no change when the list is not longer).
    void truncate(std::size_t rows);
    void clear();

    // Keeps the first entry of every address (with its port) and drops the later ones, in linear time.
    // Returns the number of entries removed.
    std::size_t removeDuplicateAddresses();

private:
    // The arena holds "address:port" for every entry, in row order: removals and compaction never
    // reorder it, so compaction can slide texts down in place.
    struct Entry
    {
        std::uint64_t offset; // into m_text
        std::uint32_t addressLength;
        std::uint32_t portLength;
    };
    static_assert(sizeof(Entry) == 16);

    std::size_t textLength(const Entry& e) const { return std::size_t{e.addressLength} + 1 + e.portLength; }
    template <typename Index> std::size_t removeDuplicatesWith();
    void compactIfWasteful();

    std::string m_text;
    std::vector<Entry> m_entries;
    std::size_t m_liveBytes = 0; // bytes of m_text still used by an entry
};

} // namespace veltrane
