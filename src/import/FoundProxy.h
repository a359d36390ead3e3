#pragma once

#include <cstdint>
#include <string>

namespace veltrane::import {

// A proxy found in an imported text: the four parts of its address (each 1..255) packed big-end
// first, and its port. Written without leading zeros, which is how Veltrane uses any entry.
struct FoundProxy
{
    std::uint32_t address = 0;
    std::uint16_t port = 0;

    std::string addressText() const
    {
        std::string text;
        for (int shift = 24; shift >= 0; shift -= 8) {
            if (!text.empty())
                text += '.';
            text += std::to_string((address >> shift) & 0xFFu);
        }
        return text;
    }
    std::string portText() const { return std::to_string(port); }
    std::string proxyText() const { return addressText() + ':' + portText(); }
};

} // namespace veltrane::import
