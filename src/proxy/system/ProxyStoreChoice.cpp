/*
 * Decides which stores a proxy switch writes to, from environment values the caller collected. A
 * recognised override settles the desktop store; otherwise the platform and the desktop names do.
 * The engine store is added in either case.
 */
#include "proxy/system/ProxyStoreChoice.h"

#include <string_view>

#include "proxy/AsciiText.h"

namespace veltrane {

namespace {

bool namesKde(std::string_view desktop)
{
    const std::string name = AsciiLowered(TrimBlanks(desktop));
    // KDE must match in full, while any name beginning with "plasma" counts.
    return name == "kde" || name.starts_with("plasma");
}

bool isKdeSession(const ProxyStoreEnvironment& env)
{
    std::string_view list = env.currentDesktop;
    while (true) {
        // For "ubuntu:KDE" the first round tests "ubuntu", the second "KDE". The end test follows
        // the name test so that the last name is not skipped.
        const std::size_t colon = list.find(':');
        if (namesKde(list.substr(0, colon))) {
            return true;
        }
        if (colon == std::string_view::npos) {
            break;
        }
        list.remove_prefix(colon + 1);
    }
    return namesKde(env.sessionDesktop);
}

// Printable form of an outside value for a warning line.
std::string quoted(std::string_view s)
{
    std::string out = "\"";
    for (const char c : s) {
        // Keeps line breaks and terminal control characters out of the warning.
        out += std::isprint(static_cast<unsigned char>(c)) ? c : '?';
    }
    return out + "\"";
}

std::vector<ProxyStoreKind> storesOfDesktop(const ProxyStoreEnvironment& env)
{
    if (env.windows) {
        return {ProxyStoreKind::WinInet};
    }
    std::vector<ProxyStoreKind> stores;
    // Both tests may succeed, giving KDE and then GNOME; if neither does, the engine is the only
    // store.
    if (isKdeSession(env)) {
        stores.push_back(ProxyStoreKind::Kde);
    }
    if (env.gnomeSettingsWritable) {
        stores.push_back(ProxyStoreKind::Gnome);
    }
    return stores;
}

} // namespace

ProxyStoreChoice ChooseProxyStores(const ProxyStoreEnvironment& env)
{
    ProxyStoreChoice choice;
    if (const std::optional<ProxyStoreKind> wanted = ProxyStoreKindNamed(env.storeOverride)) {
        choice.stores = {*wanted};
    } else {
        // An unset or blank override is no mistake and gives no warning.
        if (!TrimBlanks(env.storeOverride).empty()) {
            choice.warning = "VELTRANE_PROXY_STORE=" + quoted(env.storeOverride) +
                             " is not one of gnome, kde, wininet; choosing the store by desktop";
        }
        choice.stores = storesOfDesktop(env);
    }
    // Added after both branches, which assign the whole vector and would drop an earlier entry.
    choice.stores.push_back(ProxyStoreKind::Engine);
    return choice;
}

std::optional<ProxyStoreKind> ProxyStoreKindNamed(std::string_view name)
{
    const std::string wanted = AsciiLowered(TrimBlanks(name));
    if (wanted == "gnome") {
        return ProxyStoreKind::Gnome;
    }
    if (wanted == "kde") {
        return ProxyStoreKind::Kde;
    }
    if (wanted == "wininet") {
        return ProxyStoreKind::WinInet;
    }
    return std::nullopt;
}

bool IsDesktopStore(ProxyStoreKind kind)
{
    return kind != ProxyStoreKind::Engine;
}

} // namespace veltrane
