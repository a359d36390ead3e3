#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace veltrane::import {

// The addresses seen so far, as packed IPv4 numbers. Open addressing over a flat array: a million
// addresses take a few megabytes, a tenth of what a node-based set would. 0 marks an empty slot,
// which is safe because no accepted address has a part of 0.
class AddressSet final
{
public:
    // True when the address was not in the set yet (it is now).
    bool insert(std::uint32_t address);
    bool contains(std::uint32_t address) const;
    std::size_t size() const { return m_size; }

private:
    static std::size_t slotOf(std::uint32_t address, std::size_t mask);
    void grow();

    std::vector<std::uint32_t> m_slots;
    std::size_t m_size = 0;
};

} // namespace veltrane::import
