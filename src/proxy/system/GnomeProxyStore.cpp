#include "proxy/system/GnomeProxyStore.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

#define G_SETTINGS_ENABLE_BACKEND
#include <gio/gio.h>
#include <gio/gsettingsbackend.h>

#include "proxy/system/ProxyBypass.h"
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
struct VariantUnref
{
    void operator()(GVariant* v) const { g_variant_unref(v); }
};
using SchemaPtr = std::unique_ptr<GSettingsSchema, SchemaUnref>;
using SettingsPtr = std::unique_ptr<GSettings, ObjectUnref>;
using VariantPtr = std::shared_ptr<GVariant>;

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
    std::string id;
    SchemaPtr schema;
    SettingsPtr settings;

    static SchemaSettings open(const std::string& id)
    {
        SchemaSettings s;
        s.id = id;
        s.schema = lookupSchema(id);
        if (s.schema) {
            // The schema's own path: the proxy schemas are not relocatable.
            s.settings.reset(g_settings_new_full(s.schema.get(), nullptr, nullptr));
        }
        return s;
    }

    bool hasKey(const char* key) const { return settings && g_settings_schema_has_key(schema.get(), key); }

    // Writes one key, checking first what GSettings would abort or complain about: a key the
    // schema lacks, a value of another type or outside the key's range. False when not accepted.
    bool write(const char* key, GVariant* value) const
    {
        g_variant_ref_sink(value);
        bool ok = hasKey(key);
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

    std::string string(const char* key) const
    {
        if (!hasKey(key)) {
            return {};
        }
        gchar* value = g_settings_get_string(settings.get(), key);
        std::string out = value ? value : "";
        g_free(value);
        return out;
    }

    int integer(const char* key) const { return hasKey(key) ? g_settings_get_int(settings.get(), key) : 0; }

    std::vector<std::string> strings(const char* key) const
    {
        std::vector<std::string> out;
        if (!hasKey(key)) {
            return out;
        }
        gchar** values = g_settings_get_strv(settings.get(), key);
        for (gchar** v = values; v && *v; ++v) {
            out.emplace_back(*v);
        }
        g_strfreev(values);
        return out;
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

GVariant* stringList(const std::vector<std::string>& values)
{
    std::vector<const gchar*> pointers;
    for (const std::string& v : values) {
        pointers.push_back(v.c_str());
    }
    return g_variant_new_strv(pointers.data(), static_cast<gssize>(pointers.size()));
}

// The keys apply() writes, schema by schema.
struct WrittenKeys
{
    std::string schema;
    std::vector<const char*> keys;
};

std::vector<WrittenKeys> writtenKeys()
{
    std::vector<WrittenKeys> all{{GnomeProxyStore::SchemaId, {"mode", "ignore-hosts"}}};
    for (const char* child : ProtocolChildren) {
        all.push_back({childId(child), {"host", "port"}});
    }
    return all;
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

bool GnomeProxyStore::usable()
{
    m_error.clear();
    if (!schemaInstalled()) {
        m_error = std::string("the GSettings schema ") + SchemaId + " is not installed";
        return false;
    }
    if (!persistentBackend()) {
        m_error = "GSettings has no backend that stores settings for other programs (dconf)";
        return false;
    }
    return true;
}

bool GnomeProxyStore::apply(const ProxyOptionList& list)
{
    if (!usable()) {
        return false;
    }
    const SchemaSettings proxy = SchemaSettings::open(SchemaId);
    std::vector<std::string> refused;
    const auto write = [&refused](const SchemaSettings& s, const char* key, GVariant* value) {
        if (!s.write(key, value)) {
            refused.push_back(s.id + " " + key);
        }
    };

    if (list.usesProxy()) {
        const std::optional<ProxyEndpoint> endpoint = ProxyEndpoint::fromServerOf(list);
        if (!endpoint) {
            m_error = "the proxy text is not a plain IPv4 address and port";
            return false;
        }
        // Hosts first and the mode last, so that a program that reacts to the mode finds them set.
        for (const char* child : ProtocolChildren) {
            const SchemaSettings protocol = SchemaSettings::open(childId(child));
            write(protocol, "host", g_variant_new_string(endpoint->host.c_str()));
            write(protocol, "port", g_variant_new_int32(endpoint->port));
        }
        if (const std::optional<std::string_view> bypass = list.proxyBypass()) {
            write(proxy, "ignore-hosts",
                  stringList(WithBypassEntries(proxy.strings("ignore-hosts"), *bypass)));
        }
        write(proxy, "mode", g_variant_new_string("manual"));
    } else {
        write(proxy, "mode", g_variant_new_string("none"));
    }
    // Other programs see the change only once it reached the backend.
    g_settings_sync();

    if (!refused.empty()) {
        m_error = "not accepted:";
        for (const std::string& key : refused) {
            m_error += (key == refused.front() ? " " : ", ") + key;
        }
        return false;
    }
    return true;
}

void GnomeProxyStore::settingsChanged()
{
    // GSettings tells its readers itself once the writes are through.
    g_settings_sync();
}

std::optional<ProxyReading> GnomeProxyStore::read()
{
    if (!usable()) {
        return std::nullopt;
    }
    const SchemaSettings proxy = SchemaSettings::open(SchemaId);
    const SchemaSettings http = SchemaSettings::open(childId("http"));
    ProxyReading reading;
    const std::string mode = proxy.string("mode");
    if (mode == "manual") {
        reading.flags = ProxyOptionList::ProxyTypeDirect | ProxyOptionList::ProxyTypeProxy;
    } else if (mode == "auto") {
        reading.flags = ProxyOptionList::ProxyTypeDirect | ProxyOptionList::ProxyTypeAutoProxyUrl;
    }
    const std::string host = http.string("host");
    if (!host.empty()) {
        reading.server = host + ":" + std::to_string(http.integer("port"));
    }
    reading.bypass = JoinBypassEntries(proxy.strings("ignore-hosts"));
    return reading;
}

SystemProxyStore::Rollback GnomeProxyStore::saveForRollback()
{
    if (!usable()) {
        return {};
    }
    // A key the user never set is kept as "at its default" (null), and reset to it on the way back.
    struct Saved
    {
        std::string schema;
        const char* key;
        VariantPtr userValue;
    };
    std::vector<Saved> saved;
    for (const WrittenKeys& group : writtenKeys()) {
        const SchemaSettings s = SchemaSettings::open(group.schema);
        for (const char* key : group.keys) {
            if (s.hasKey(key)) {
                GVariant* value = g_settings_get_user_value(s.settings.get(), key);
                saved.push_back(
                    {group.schema, key, value ? VariantPtr(value, VariantUnref()) : VariantPtr()});
            }
        }
    }
    return [saved = std::move(saved)] {
        bool ok = true;
        for (const Saved& entry : saved) {
            const SchemaSettings s = SchemaSettings::open(entry.schema);
            if (!s.settings) {
                ok = false;
            } else if (entry.userValue) {
                ok = g_settings_set_value(s.settings.get(), entry.key, entry.userValue.get()) && ok;
            } else {
                g_settings_reset(s.settings.get(), entry.key);
            }
        }
        g_settings_sync();
        return ok;
    };
}

} // namespace veltrane
