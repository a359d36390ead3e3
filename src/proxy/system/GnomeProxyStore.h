#pragma once

#include "proxy/system/SystemProxyStore.h"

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

    // Set: mode 'manual', the same host and port for http, https and ftp, ignore-hosts [bypass].
    // Direct: mode 'none' only; the hosts stay stored. Written through at once (synced).
    bool apply(const ProxyOptionList& list) override;
    void settingsChanged() override;
    void refresh() override {}

    QString name() const override { return QStringLiteral("GNOME"); }
    bool isDesktopStore() const override { return true; }
    QString lastError() const override { return m_error; }

private:
    QString m_error;
};

} // namespace veltrane
