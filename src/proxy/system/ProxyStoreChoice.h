#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace veltrane {

enum class ProxyStoreKind { Gnome, Kde, WinInet, Engine };

// What the choice of stores depends on, read once from the process by the caller.
struct ProxyStoreEnvironment
{
    std::string storeOverride;          // VELTRANE_PROXY_STORE
    std::string currentDesktop;         // XDG_CURRENT_DESKTOP, a colon-separated list
    std::string sessionDesktop;         // XDG_SESSION_DESKTOP
    bool gnomeSettingsWritable = false; // the GNOME proxy schema and a real GSettings backend
    bool windows = false;
};

struct ProxyStoreChoice
{
    std::vector<ProxyStoreKind> stores; // desktop stores first, the engine last
    std::string warning;                // for stderr when the override was not understood
};

// The stores the system proxy switch writes to. On KDE both kioslaverc and the GNOME settings
// (Firefox and GTK programs read only those); on every other or unknown desktop the GNOME settings
// when their schema is installed. The override replaces the desktop stores; the program's own
// browser engine is always written besides them.
ProxyStoreChoice ChooseProxyStores(const ProxyStoreEnvironment& environment);

bool IsDesktopStore(ProxyStoreKind kind);

// The real store an override or a --store value names ("gnome", "kde", "wininet", any case, blanks
// around it ignored); nothing for any other text. The stores kept in memory for tests are never
// chosen from outside the process.
std::optional<ProxyStoreKind> ProxyStoreKindNamed(std::string_view name);

} // namespace veltrane
