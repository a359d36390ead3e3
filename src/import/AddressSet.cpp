/*
 * Hash set of packed addresses with linear probing. The table starts at 64 slots and only doubles,
 * so its size stays a power of two and size minus one serves as the mask that wraps a probe.
 */
#include "import/AddressSet.h"

namespace veltrane::import {

std::size_t AddressSet::slotOf(std::uint32_t address, std::size_t mask)
{
    // Fibonacci hashing spreads neighbouring addresses (a /24 of proxies) over the table.
    return static_cast<std::size_t>((std::uint64_t{address} * 0x9E3779B97F4A7C15ull) >> 32) & mask;
}

bool AddressSet::contains(std::uint32_t address) const
{
    if (m_slots.empty() || address == 0)
        return false;
    const std::size_t mask = m_slots.size() - 1;
    // Ends without a counter, since at least half the slots are empty.
    for (std::size_t slot = slotOf(address, mask);; slot = (slot + 1) & mask) {
        if (m_slots[slot] == address)
            return true;
        if (m_slots[slot] == 0)
            return false;
    }
}

bool AddressSet::insert(std::uint32_t address)
{
    if (address == 0)
        return false;
    // Load factor at most 1/2 keeps probes short.
    if ((m_size + 1) * 2 > m_slots.size())
        grow();
    // Taken after growing, which changes the table's size.
    const std::size_t mask = m_slots.size() - 1;
    for (std::size_t slot = slotOf(address, mask);; slot = (slot + 1) & mask) {
        if (m_slots[slot] == address)
            return false;
        if (m_slots[slot] == 0) {
            m_slots[slot] = address;
            ++m_size;
            return true;
        }
    }
}

void AddressSet::grow()
{
    // With 64 slots the 33rd address needs 66, so the table becomes 128.
    std::vector<std::uint32_t> old(m_slots.empty() ? 64 : m_slots.size() * 2, 0);
    old.swap(m_slots);
    // insert counts the addresses again; the doubled table has room for them all, so it doesn't
    // grow again meanwhile.
    m_size = 0;
    for (const std::uint32_t address : old) {
        if (address != 0)
            insert(address);
    }
}

} // namespace veltrane::import
