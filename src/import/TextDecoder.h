#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace veltrane::import {

// Turns the bytes of an imported file, piece by piece, into text the scanner reads: UTF-8 with or
// without a byte-order mark and Latin-1 pass as they are (their ASCII bytes are ASCII), UTF-16 with
// a byte-order mark becomes UTF-8. A NUL byte (or a NUL character in UTF-16) marks a binary file,
// which is refused.
class TextDecoder final
{
public:
    enum class Encoding { Undecided, Bytes, Utf8WithMark, Utf16LittleEndian, Utf16BigEndian };

    // The text of the next piece, valid until the next call. Empty once the input is binary.
    std::string_view decode(std::string_view bytes);
    // What is left at the end of the input (a byte-order mark too short to tell, a cut character).
    std::string_view finish();

    bool binary() const { return m_binary; }
    Encoding encoding() const { return m_encoding; }

private:
    std::string_view decided(std::string_view bytes);
    std::string_view fromUtf16(std::string_view bytes);
    void appendCodePoint(std::uint32_t c);

    Encoding m_encoding = Encoding::Undecided;
    bool m_binary = false;
    std::string m_head; // the first bytes, until the byte-order mark can be told
    std::string m_out;
    int m_oddByte = -1; // UTF-16: a byte waiting for its partner
    std::uint32_t m_highSurrogate = 0;
};

} // namespace veltrane::import
