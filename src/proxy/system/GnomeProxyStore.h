#pragma once

#include "proxy/system/SystemProxyStore.h"

#include <string>

namespace veltrane {

// The GNOME proxy settings (GSettings schema org.gnome.system.proxy), which GNOME, GTK programs,
// Firefox and Chromium follow on every desktop that has them installed.
class GnomeProxyStore final : public SystemProxyStore
{
public:
    static constexpr const char* SchemaId = "org.gnome.system.proxy";

    // Whether the schema and its http, https and ftp children are installed. Without them GSettings
    // would abort the process, so the store checks before every use.
    static bool schemaInstalled();
    // Whether the schema is installed and GSettings stores what is written where other programs
    // read it; without such a backend GIO keeps settings in this process only.
    static bool available();

    // All or nothing: a key the administrator locked refuses the change before anything is written,
    // every key goes to the backend in one write, and a write the backend refused (a full disk) puts
    // back what the store held before.
    // Set: mode 'manual', the same plain host and port for http, https and ftp, and the bypass
    // entries of the list added to the user's ignore-hosts when missing (nothing of theirs is
    // removed). Direct: mode 'none' only; hosts and ignore-hosts stay. Written through at once.
    bool apply(const ProxyOptionList& list) override;
    void settingsChanged() override;
    void refresh() override {}
    // Mode, the http host and port, ignore-hosts.
    std::optional<ProxyReading> read() override;
    // Every key apply() writes, as the user had it (a key at its default is reset to it).
    Rollback saveForRollback() override;

    std::string name() const override { return "GNOME"; }
    bool isDesktopStore() const override { return true; }
    std::string lastError() const override { return m_error; }

private:
    bool usable();

    std::string m_error;
};

} // namespace veltrane
