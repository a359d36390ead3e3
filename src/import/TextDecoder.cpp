#include "import/TextDecoder.h"

#include <cstring>

namespace veltrane::import {

std::string_view TextDecoder::decode(std::string_view bytes)
{
    if (m_binary)
        return {};
    if (m_encoding != Encoding::Undecided)
        return decided(bytes);

    m_head.append(bytes);
    if (m_head.size() < 3 && !(m_head.size() == 2 && (m_head == "\xFF\xFE" || m_head == "\xFE\xFF")))
        return {};
    std::string head;
    head.swap(m_head);
    std::string_view rest = head;
    if (rest.substr(0, 3) == "\xEF\xBB\xBF") {
        m_encoding = Encoding::Utf8WithMark;
        rest.remove_prefix(3);
    } else if (rest.substr(0, 2) == "\xFF\xFE") {
        m_encoding = Encoding::Utf16LittleEndian;
        rest.remove_prefix(2);
    } else if (rest.substr(0, 2) == "\xFE\xFF") {
        m_encoding = Encoding::Utf16BigEndian;
        rest.remove_prefix(2);
    } else {
        m_encoding = Encoding::Bytes;
    }
    // The head is a copy: the text must outlive it.
    const std::string_view text = decided(rest);
    if (text.data() != m_out.data())
        m_out.assign(text);
    return m_out;
}

std::string_view TextDecoder::finish()
{
    if (m_binary)
        return {};
    if (m_encoding == Encoding::Undecided) {
        m_encoding = Encoding::Bytes;
        std::string head;
        head.swap(m_head);
        const std::string_view text = decided(head);
        m_out.assign(text);
        return m_out;
    }
    m_out.clear();
    if (m_oddByte >= 0 || m_highSurrogate != 0)
        appendCodePoint(0xFFFD);
    m_oddByte = -1;
    m_highSurrogate = 0;
    return m_out;
}

std::string_view TextDecoder::decided(std::string_view bytes)
{
    if (m_encoding == Encoding::Utf16LittleEndian || m_encoding == Encoding::Utf16BigEndian)
        return fromUtf16(bytes);
    if (std::memchr(bytes.data(), '\0', bytes.size())) {
        m_binary = true;
        return {};
    }
    return bytes;
}

std::string_view TextDecoder::fromUtf16(std::string_view bytes)
{
    m_out.clear();
    m_out.reserve(bytes.size() / 2 + 4);
    const bool little = m_encoding == Encoding::Utf16LittleEndian;
    for (const char b : bytes) {
        const auto byte = static_cast<unsigned char>(b);
        if (m_oddByte < 0) {
            m_oddByte = byte;
            continue;
        }
        const std::uint32_t unit =
            little ? (static_cast<std::uint32_t>(byte) << 8) | static_cast<std::uint32_t>(m_oddByte)
                   : (static_cast<std::uint32_t>(m_oddByte) << 8) | byte;
        m_oddByte = -1;
        if (unit == 0) {
            m_binary = true;
            return {};
        }
        if (m_highSurrogate != 0) {
            const std::uint32_t high = m_highSurrogate;
            m_highSurrogate = 0;
            if (unit >= 0xDC00 && unit <= 0xDFFF) {
                appendCodePoint(0x10000 + ((high - 0xD800) << 10) + (unit - 0xDC00));
                continue;
            }
            appendCodePoint(0xFFFD);
        }
        if (unit >= 0xD800 && unit <= 0xDBFF)
            m_highSurrogate = unit;
        else if (unit >= 0xDC00 && unit <= 0xDFFF)
            appendCodePoint(0xFFFD);
        else
            appendCodePoint(unit);
    }
    return m_out;
}

void TextDecoder::appendCodePoint(std::uint32_t c)
{
    if (c < 0x80) {
        m_out += static_cast<char>(c);
    } else if (c < 0x800) {
        m_out += static_cast<char>(0xC0 | (c >> 6));
        m_out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        m_out += static_cast<char>(0xE0 | (c >> 12));
        m_out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        m_out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        m_out += static_cast<char>(0xF0 | (c >> 18));
        m_out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        m_out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        m_out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

} // namespace veltrane::import
