#include "proxy/system/GnomeProxyStore.h"

#include <memory>
#include <string>
#include <vector>

// GIO's headers name a field "signals", which Qt defines as a keyword.
#pragma push_macro("signals")
#undef signals
#define G_SETTINGS_ENABLE_BACKEND
#include <gio/gio.h>
#include <gio/gsettingsbackend.h>
#pragma pop_macro("signals")

#include <QStringList>

#include "proxy/system/ProxyEndpoint.h"

namespace veltrane {

namespace {

struct SchemaUnref
{
    void operator()(GSettingsSchema* s) const { g_settings_schema_unref(s); }
};
struct ObjectUnref
{
    void operator()(gpointer o) const { g_object_unref(o); }
};
using SchemaPtr = std::unique_ptr<GSettingsSchema, SchemaUnref>;
using SettingsPtr = std::unique_ptr<GSettings, ObjectUnref>;

constexpr const char* ProtocolChildren[] = {"http", "https", "ftp"};

SchemaPtr lookupSchema(const std::string& id)
{
    GSettingsSchemaSource* source = g_settings_schema_source_get_default();
    if (source == nullptr) {
        return nullptr;
    }
    return SchemaPtr(g_settings_schema_source_lookup(source, id.c_str(), TRUE));
}

std::string childId(const char* child)
{
    return std::string(GnomeProxyStore::SchemaId) + "." + child;
}

// One schema with its settings object.
struct SchemaSettings
{
    SchemaPtr schema;
    SettingsPtr settings;

    static SchemaSettings open(const std::string& id)
    {
        SchemaSettings s;
        s.schema = lookupSchema(id);
        if (s.schema) {
            // The schema's own path: the proxy schemas are not relocatable.
            s.settings.reset(g_settings_new_full(s.schema.get(), nullptr, nullptr));
        }
        return s;
    }

    // Writes one key, checking first what GSettings would abort or complain about: a key the
    // schema lacks, a value of another type or outside the key's range. False when not accepted.
    bool write(const char* key, GVariant* value) const
    {
        g_variant_ref_sink(value);
        bool ok = settings && g_settings_schema_has_key(schema.get(), key);
        if (ok) {
            GSettingsSchemaKey* schemaKey = g_settings_schema_get_key(schema.get(), key);
            ok = g_variant_is_of_type(value, g_settings_schema_key_get_value_type(schemaKey)) &&
                 g_settings_schema_key_range_check(schemaKey, value);
            g_settings_schema_key_unref(schemaKey);
        }
        ok = ok && g_settings_set_value(settings.get(), key, value);
        g_variant_unref(value);
        return ok;
    }
};

// GIO falls back to a backend that keeps settings in this process only when no real one (dconf, or
// the keyfile that GSETTINGS_BACKEND names) is there; writing to it would report success for a
// change that no other program ever sees.
bool persistentBackend()
{
    GSettingsBackend* backend = g_settings_backend_get_default();
    const std::string type = g_type_name(G_TYPE_FROM_INSTANCE(backend));
    g_object_unref(backend);
    return type != "GMemorySettingsBackend" && type != "GNullSettingsBackend";
}

} // namespace

bool GnomeProxyStore::available()
{
    return schemaInstalled() && persistentBackend();
}

bool GnomeProxyStore::schemaInstalled()
{
    if (!lookupSchema(SchemaId)) {
        return false;
    }
    for (const char* child : ProtocolChildren) {
        if (!lookupSchema(childId(child))) {
            return false;
        }
    }
    return true;
}

bool GnomeProxyStore::apply(const ProxyOptionList& list)
{
    m_error.clear();
    const SchemaSettings proxy = SchemaSettings::open(SchemaId);
    if (!proxy.settings) {
        m_error = QStringLiteral("the GSettings schema %1 is not installed").arg(QLatin1String(SchemaId));
        return false;
    }
    if (!persistentBackend()) {
        m_error = QStringLiteral("GSettings has no backend that stores settings for other programs (dconf)");
        return false;
    }
    QStringList refused;
    const auto write = [&refused](const SchemaSettings& s, const char* key, GVariant* value) {
        if (!s.write(key, value)) {
            refused << QString::fromUtf8(g_settings_schema_get_id(s.schema.get())) + QLatin1Char(' ') +
                           QLatin1String(key);
        }
    };

    if (list.usesProxy()) {
        const std::optional<ProxyEndpoint> endpoint = ProxyEndpoint::fromServerOf(list);
        if (!endpoint) {
            m_error = QStringLiteral("the proxy text has no usable address and port");
            return false;
        }
        // Hosts first and the mode last, so that a program that reacts to the mode finds them set.
        for (const char* child : ProtocolChildren) {
            const SchemaSettings protocol = SchemaSettings::open(childId(child));
            if (!protocol.settings) {
                refused << QString::fromStdString(childId(child));
                continue;
            }
            write(protocol, "host", g_variant_new_string(endpoint->host.c_str()));
            write(protocol, "port", g_variant_new_int32(endpoint->port));
        }
        if (const std::optional<std::string_view> bypass = list.proxyBypass()) {
            const std::string bypassText(*bypass);
            const gchar* const hosts[] = {bypassText.c_str(), nullptr};
            write(proxy, "ignore-hosts", g_variant_new_strv(hosts, 1));
        }
        write(proxy, "mode", g_variant_new_string("manual"));
    } else {
        write(proxy, "mode", g_variant_new_string("none"));
    }
    // Other programs see the change only once it reached the backend.
    g_settings_sync();

    if (!refused.isEmpty()) {
        m_error = QStringLiteral("not accepted: ") + refused.join(QStringLiteral(", "));
        return false;
    }
    return true;
}

void GnomeProxyStore::settingsChanged()
{
    // GSettings tells its readers itself once the writes are through.
    g_settings_sync();
}

} // namespace veltrane
