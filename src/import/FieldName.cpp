#include "import/FieldName.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace veltrane::import {

namespace {

struct Named
{
    std::string_view name; // normalized
    FieldKind kind;
};

// Normalized names. Lists seen in exports and on pages, in English, German, French, Spanish,
// Portuguese, Italian, Dutch, Polish, Russian and Chinese.
constexpr std::array Names{
    Named{"ip", FieldKind::Address},
    Named{"ipv4", FieldKind::Address},
    Named{"ipaddress", FieldKind::Address},
    Named{"ipaddr", FieldKind::Address},
    Named{"ipv4address", FieldKind::Address},
    Named{"address", FieldKind::Address},
    Named{"addr", FieldKind::Address},
    Named{"host", FieldKind::Address},
    Named{"hostname", FieldKind::Address},
    Named{"hostip", FieldKind::Address},
    Named{"server", FieldKind::Address},
    Named{"serverip", FieldKind::Address},
    Named{"serveraddress", FieldKind::Address},
    Named{"proxyip", FieldKind::Address},
    Named{"proxyaddress", FieldKind::Address},
    Named{"proxyhost", FieldKind::Address},
    Named{"proxyserver", FieldKind::Address},
    Named{"ipadresse", FieldKind::Address},
    Named{"adresse", FieldKind::Address},
    Named{"adresseip", FieldKind::Address},
    Named{"serveradresse", FieldKind::Address},
    Named{"direcciónip", FieldKind::Address},
    Named{"direccionip", FieldKind::Address},
    Named{"dirección", FieldKind::Address},
    Named{"direccion", FieldKind::Address},
    Named{"servidor", FieldKind::Address},
    Named{"endereçoip", FieldKind::Address},
    Named{"enderecoip", FieldKind::Address},
    Named{"endereço", FieldKind::Address},
    Named{"indirizzoip", FieldKind::Address},
    Named{"indirizzo", FieldKind::Address},
    Named{"ipadres", FieldKind::Address},
    Named{"adres", FieldKind::Address},
    Named{"adresip", FieldKind::Address},
    Named{"ipадрес", FieldKind::Address},
    Named{"адрес", FieldKind::Address},
    Named{"адресip", FieldKind::Address},
    Named{"сервер", FieldKind::Address},
    Named{"ip地址", FieldKind::Address},
    Named{"地址", FieldKind::Address},
    Named{"服务器", FieldKind::Address},
    Named{"port", FieldKind::Port},
    Named{"proxyport", FieldKind::Port},
    Named{"serverport", FieldKind::Port},
    Named{"portnumber", FieldKind::Port},
    Named{"puerto", FieldKind::Port},
    Named{"porta", FieldKind::Port},
    Named{"porte", FieldKind::Port},
    Named{"poort", FieldKind::Port},
    Named{"порт", FieldKind::Port},
    Named{"端口", FieldKind::Port},
    Named{"type", FieldKind::Type},
    Named{"proxytype", FieldKind::Type},
    Named{"protocol", FieldKind::Type},
    Named{"protocols", FieldKind::Type},
    Named{"scheme", FieldKind::Type},
    Named{"typ", FieldKind::Type},
    Named{"tipo", FieldKind::Type},
    Named{"protokoll", FieldKind::Type},
    Named{"protocolo", FieldKind::Type},
    Named{"протокол", FieldKind::Type},
    Named{"тип", FieldKind::Type},
    Named{"user", FieldKind::Login},
    Named{"username", FieldKind::Login},
    Named{"login", FieldKind::Login},
    Named{"password", FieldKind::Login},
    Named{"pass", FieldKind::Login},
    Named{"passwd", FieldKind::Login},
    Named{"pwd", FieldKind::Login},
    Named{"proxyuser", FieldKind::Login},
    Named{"proxyusername", FieldKind::Login},
    Named{"proxypassword", FieldKind::Login},
    Named{"proxypass", FieldKind::Login},
};

// A quick refusal for most names (markup tags, attributes) before the table is searched: the first
// byte and the length of every name in it.
struct Filter
{
    std::array<std::uint32_t, 256> lengths{};
    constexpr Filter()
    {
        for (const Named& named : Names)
            lengths[static_cast<unsigned char>(named.name[0])] |=
                1u << std::min<std::size_t>(named.name.size(), 31);
    }
    constexpr bool mayBe(std::string_view name) const
    {
        return !name.empty() &&
               (lengths[static_cast<unsigned char>(name[0])] >> std::min<std::size_t>(name.size(), 31) & 1u);
    }
};
constexpr Filter NameFilter;

FieldKind KindOfNormalized(std::string_view normalized);

} // namespace

std::string NormalizedName(std::string_view name)
{
    std::string out;
    out.reserve(name.size());
    for (std::size_t i = 0; i < name.size(); ++i) {
        const auto c = static_cast<unsigned char>(name[i]);
        if (c < 0x80) {
            if (c >= 'A' && c <= 'Z')
                out += static_cast<char>(c - 'A' + 'a');
            else if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))
                out += static_cast<char>(c);
            continue;
        }
        if (i + 1 >= name.size()) {
            out += static_cast<char>(c);
            continue;
        }
        auto next = static_cast<unsigned char>(name[i + 1]);
        // À..Þ (not ×) to à..þ; А..Я to а..я; the no-break space (C2 A0) is a blank.
        if (c == 0xC2 && next == 0xA0) {
            ++i;
            continue;
        }
        if (c == 0xC3 && next >= 0x80 && next <= 0x9E && next != 0x97) {
            next = static_cast<unsigned char>(next + 0x20);
        } else if (c == 0xD0 && next >= 0x90 && next <= 0x9F) {
            next = static_cast<unsigned char>(next + 0x20);
        } else if (c == 0xD0 && next >= 0xA0 && next <= 0xAF) {
            out += static_cast<char>(0xD1);
            out += static_cast<char>(next - 0x20);
            ++i;
            continue;
        }
        out += static_cast<char>(c);
        out += static_cast<char>(next);
        ++i;
    }
    return out;
}

namespace {

FieldKind KindOfNormalized(std::string_view normalized)
{
    if (!NameFilter.mayBe(normalized))
        return FieldKind::Other;
    for (const Named& named : Names) {
        if (named.name == normalized)
            return named.kind;
    }
    return FieldKind::Other;
}

} // namespace

FieldKind KindOfField(std::string_view name)
{
    if (name.empty() || name.size() > 48)
        return FieldKind::Other;
    // Most names met (markup tags and attributes) are short plain words: looked at without a copy.
    char lowered[24];
    if (name.size() <= sizeof lowered) {
        std::size_t n = 0;
        bool ascii = true;
        for (const char c : name) {
            if (c >= 'A' && c <= 'Z')
                lowered[n++] = static_cast<char>(c - 'A' + 'a');
            else if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))
                lowered[n++] = c;
            else if (static_cast<unsigned char>(c) >= 0x80)
                ascii = false;
        }
        if (ascii)
            return KindOfNormalized(std::string_view(lowered, n));
    }
    return KindOfNormalized(NormalizedName(name));
}

bool NamesSocks(std::string_view value)
{
    while (!value.empty() && (value.front() == ' ' || value.front() == '"'))
        value.remove_prefix(1);
    if (value.empty() || (value.front() != 's' && value.front() != 'S'))
        return false;
    const std::string normalized = NormalizedName(value);
    return normalized.size() <= 10 && normalized.compare(0, 5, "socks") == 0;
}

} // namespace veltrane::import
