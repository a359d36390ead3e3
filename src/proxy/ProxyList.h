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

    void reserve(std::size_t entries, std::size_t textBytes);
    void append(std::string_view address, std::string_view port);

    // Positions count from 0 here; the user interface shows them from 1.
    std::string_view address(std::size_t row) const;
    std::string_view port(std::size_t row) const;
    std::string proxyText(std::size_t row) const; // address ":" port

    // Removes the rows whose flag is set (flags.size() == size()), keeping the order of the rest.
    void removeFlagged(const std::vector<bool>& flags);
    void removeAt(std::size_t row);
    void clear();

    // Keeps the first entry of every address (with its port) and drops the later ones, in linear time.
    // Returns the number of entries removed.
    std::size_t removeDuplicateAddresses();

private:
    struct Entry
    {
        std::uint32_t offset;  // into m_text: address, then port right after it
        std::uint16_t addressLength;
        std::uint16_t portLength;
    };
    void compactIfWasteful();

    std::string m_text;
    std::vector<Entry> m_entries;
};

} // namespace veltrane
