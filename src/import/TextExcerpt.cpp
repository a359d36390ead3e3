#include "import/TextExcerpt.h"

#include "import/LoginMask.h"

namespace veltrane::import {

namespace {

constexpr std::size_t MaxExcerpt = 160;

// The length of the UTF-8 sequence at text[i], 0 when it is not valid there; `cut` is set when the
// text ends inside a sequence that was valid so far.
std::size_t SequenceLength(std::string_view text, std::size_t i, bool& cut)
{
    const auto byte = [&](std::size_t k) {
        return static_cast<unsigned char>(text[k]);
    };
    const unsigned char lead = byte(i);
    std::size_t length = 0;
    unsigned minimum = 0;
    unsigned value = 0;
    if (lead < 0x80)
        return 1;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        value = lead & 0x1Fu;
        minimum = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        value = lead & 0x0Fu;
        minimum = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        value = lead & 0x07u;
        minimum = 0x10000;
    } else {
        return 0;
    }
    for (std::size_t k = 1; k < length; ++k) {
        if (i + k >= text.size()) {
            cut = true;
            return 0;
        }
        if ((byte(i + k) & 0xC0u) != 0x80u)
            return 0;
        value = (value << 6) | (byte(i + k) & 0x3Fu);
    }
    if (value < minimum || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
        return 0;
    return length;
}

} // namespace

bool IsUtf8(std::string_view text)
{
    for (std::size_t i = 0; i < text.size();) {
        bool cut = false;
        const std::size_t n = SequenceLength(text, i, cut);
        if (n == 0)
            return cut;
        i += n;
    }
    return true;
}

std::string Excerpt(std::string_view raw)
{
    // Masked first: a secret cut by the excerpt's end would show its beginning.
    const std::string masked = MaskLogins(raw);
    std::string_view line = masked;
    const auto blank = [](char c) {
        return c == ' ' || c == '\t' || c == '\r' || c == '\n';
    };
    while (!line.empty() && blank(line.front()))
        line.remove_prefix(1);
    while (!line.empty() && blank(line.back()))
        line.remove_suffix(1);

    const bool utf8 = IsUtf8(line);
    std::string out;
    std::size_t i = 0;
    while (i < line.size() && out.size() < MaxExcerpt) {
        const auto c = static_cast<unsigned char>(line[i]);
        if (c < 0x20 || c == 0x7F) {
            out += ' ';
            ++i;
        } else if (c < 0x80) {
            out += static_cast<char>(c);
            ++i;
        } else if (utf8) {
            bool cut = false;
            const std::size_t n = SequenceLength(line, i, cut);
            if (n == 0)
                return out; // a sequence cut where the line was cut
            out.append(line.substr(i, n));
            i += n;
        } else {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
            ++i;
        }
    }
    if (i < line.size())
        out += "\xE2\x80\xA6"; // …
    return out;
}

} // namespace veltrane::import
