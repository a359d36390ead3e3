#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace veltrane {

// The per-connection option list that a system proxy store receives: the same identifiers and flag
// bits the platform's per-connection options use, so that every store reads one description of the
// change. Texts are UTF-8; a store converts them to what its platform wants.
class ProxyOptionList final
{
public:
    // Option identifiers.
    static constexpr std::uint32_t PerConnFlags = 1;
    static constexpr std::uint32_t PerConnProxyServer = 2;
    static constexpr std::uint32_t PerConnProxyBypass = 3;

    // Bits of the flags option.
    static constexpr std::uint32_t ProxyTypeDirect = 1;
    static constexpr std::uint32_t ProxyTypeProxy = 2;
    static constexpr std::uint32_t ProxyTypeAutoProxyUrl = 4;
    static constexpr std::uint32_t ProxyTypeAutoDetect = 8;

    struct Option
    {
        std::uint32_t option = 0;
        std::uint32_t number = 0; // the flags option's value
        std::string text;         // the server and bypass options' value

        friend bool operator==(const Option&, const Option&) = default;
    };

    // The list that switches the connection to ProxyServer (kept exactly as given), bypassing "local".
    static ProxyOptionList forProxy(std::string_view connectionName, std::string_view proxyServer);
    // The list that switches the connection to direct access; server and bypass are not touched.
    static ProxyOptionList forDirect(std::string_view connectionName);
    // Flags, server and bypass as given, to put back settings that were read from a store; an
    // empty server or bypass is left out (the store held none).
    static ProxyOptionList forSettings(std::string_view connectionName, std::uint32_t flags,
                                       std::string_view proxyServer, std::string_view proxyBypass);

    const std::string& connectionName() const { return m_connection; }
    std::size_t optionCount() const { return m_options.size(); }
    const std::vector<Option>& options() const { return m_options; }

    std::uint32_t flags() const;
    bool usesProxy() const { return (flags() & ProxyTypeProxy) != 0; }
    // Present only when the list carries that option.
    std::optional<std::string_view> proxyServer() const { return textOf(PerConnProxyServer); }
    std::optional<std::string_view> proxyBypass() const { return textOf(PerConnProxyBypass); }

    friend bool operator==(const ProxyOptionList&, const ProxyOptionList&) = default;

private:
    std::optional<std::string_view> textOf(std::uint32_t option) const;

    std::string m_connection;
    std::vector<Option> m_options;
};

} // namespace veltrane
