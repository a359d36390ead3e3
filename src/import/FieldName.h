#pragma once

#include <string>
#include <string_view>

namespace veltrane::import {

// What a named field, a table column or a markup element holds, told from its name in any case and
// in the common wordings and languages of proxy lists ("IP Address", "proxy_address", "ipAddress",
// "Server", "IP-Adresse", "Dirección IP", "Puerto", ...).
enum class FieldKind { Other, Address, Port, Type, Login };

FieldKind KindOfField(std::string_view name);

// The name as it is looked up: letters and digits only, in small letters (ASCII, Latin-1 and Cyrillic
// capitals in UTF-8 too), so "IP-Adresse", "ip_adresse" and "IP Adresse" are the same name.
std::string NormalizedName(std::string_view name);

// Whether a type field's value or a table cell names a SOCKS proxy ("socks5", "SOCKS4/5", ...).
bool NamesSocks(std::string_view value);

} // namespace veltrane::import
