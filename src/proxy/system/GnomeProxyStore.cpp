#include "proxy/system/GnomeProxyStore.h"

#include <cstring>
#include <memory>
#include <optional>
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

    // Whether GSettings would take the value for the key: a key the schema has, a value of its type
    // and inside its range (GSettings aborts or complains otherwise).
    bool accepts(const char* key, GVariant* value) const
    {
        if (!hasKey(key)) {
            return false;
        }
        GSettingsSchemaKey* schemaKey = g_settings_schema_get_key(schema.get(), key);
        const bool ok = g_variant_is_of_type(value, g_settings_schema_key_get_value_type(schemaKey)) &&
                        g_settings_schema_key_range_check(schemaKey, value);
        g_settings_schema_key_unref(schemaKey);
        return ok;
    }

    // False when the administrator locked the key (a dconf or keyfile lock).
    bool writable(const char* key) const { return g_settings_is_writable(settings.get(), key); }

    // The key's place in the backend, e.g. "/system/proxy/http/host".
    std::string path(const char* key) const
    {
        return g_settings_schema_get_path(schema.get()) + std::string(key);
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

std::string backendType()
{
    GSettingsBackend* backend = g_settings_backend_get_default();
    const std::string type = g_type_name(G_TYPE_FROM_INSTANCE(backend));
    g_object_unref(backend);
    return type;
}

// GIO falls back to a backend that keeps settings in this process only when no real one (dconf, or
// the keyfile that GSETTINGS_BACKEND names) is there; writing to it would report success for a
// change that no other program ever sees.
bool persistentBackend(const std::string& type)
{
    return type != "GMemorySettingsBackend" && type != "GNullSettingsBackend";
}

// GLib's keyfile backend reads a settings file it cannot parse as empty, and its next write replaces
// the file with the keys written alone: every other setting of the user would be lost. The reason,
// when the keyfile backend is in use and its file is there but does not load.
std::optional<std::string> unloadableKeyfile(const std::string& backend)
{
    if (backend != "GKeyfileSettingsBackend") {
        return std::nullopt;
    }
    gchar* path = g_build_filename(g_get_user_config_dir(), "glib-2.0", "settings", "keyfile", nullptr);
    GKeyFile* keyfile = g_key_file_new();
    GError* error = nullptr;
    std::optional<std::string> reason;
    if (!g_key_file_load_from_file(
            keyfile, path,
            static_cast<GKeyFileFlags>(G_KEY_FILE_KEEP_COMMENTS | G_KEY_FILE_KEEP_TRANSLATIONS), &error) &&
        !g_error_matches(error, G_FILE_ERROR, G_FILE_ERROR_NOENT)) {
        reason = std::string("the GSettings file ") + path + " cannot be read (" + error->message +
                 "); it is left as it is, since writing it would drop the other settings it holds";
    }
    g_clear_error(&error);
    g_key_file_unref(keyfile);
    g_free(path);
    return reason;
}

GVariant* stringList(const std::vector<std::string>& values)
{
    std::vector<const gchar*> pointers;
    for (const std::string& v : values) {
        pointers.push_back(v.c_str());
    }
    return g_variant_new_strv(pointers.data(), static_cast<gssize>(pointers.size()));
}

VariantPtr owned(GVariant* value)
{
    return VariantPtr(g_variant_ref_sink(value), VariantUnref());
}

// One key's new value; no value puts the key back to its default.
struct KeyChange
{
    std::string schema;
    const char* key;
    VariantPtr value;
};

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

// The proxy schema and its children, each opened once: a switch checks, saves and writes through
// the same settings objects instead of opening them again for every key.
class ProxySettings
{
public:
    ProxySettings()
    {
        for (const WrittenKeys& group : writtenKeys()) {
            m_schemas.push_back(SchemaSettings::open(group.schema));
        }
    }

    const SchemaSettings& of(const std::string& id) const
    {
        for (const SchemaSettings& s : m_schemas) {
            if (s.id == id) {
                return s;
            }
        }
        static const SchemaSettings none;
        return none;
    }

private:
    std::vector<SchemaSettings> m_schemas;
};

int compareKeys(gconstpointer a, gconstpointer b, gpointer)
{
    return std::strcmp(static_cast<const char*>(a), static_cast<const char*>(b));
}

void unrefValue(gpointer value)
{
    if (value != nullptr) {
        g_variant_unref(static_cast<GVariant*>(value));
    }
}

// Hands every change to the backend as one tree: the keyfile backend writes its file once and dconf
// takes one change set, so the stored settings get all of the changes or none of them.
bool writeTogether(const std::vector<KeyChange>& changes, const ProxySettings& settings)
{
    GTree* tree = g_tree_new_full(compareKeys, nullptr, g_free, unrefValue);
    for (const KeyChange& change : changes) {
        const SchemaSettings& s = settings.of(change.schema);
        if (!s.hasKey(change.key)) {
            g_tree_unref(tree);
            return false;
        }
        g_tree_insert(tree, g_strdup(s.path(change.key).c_str()),
                      change.value ? g_variant_ref(change.value.get()) : nullptr);
    }
    GSettingsBackend* backend = g_settings_backend_get_default();
    const bool ok = G_SETTINGS_BACKEND_GET_CLASS(backend)->write_tree(backend, tree, nullptr);
    g_object_unref(backend);
    g_tree_unref(tree);
    // Other programs see the change only once it reached the backend.
    g_settings_sync();
    return ok;
}

// Every key apply() writes as the user has it now; a key the user never set is kept as "at its
// default" (no value), and reset to it on the way back.
std::vector<KeyChange> snapshot(const ProxySettings& settings)
{
    std::vector<KeyChange> saved;
    for (const WrittenKeys& group : writtenKeys()) {
        const SchemaSettings& s = settings.of(group.schema);
        for (const char* key : group.keys) {
            if (s.hasKey(key)) {
                GVariant* value = g_settings_get_user_value(s.settings.get(), key);
                saved.push_back(
                    {group.schema, key, value ? VariantPtr(value, VariantUnref()) : VariantPtr()});
            }
        }
    }
    return saved;
}

std::string keyList(const std::vector<std::string>& keys)
{
    std::string out;
    for (const std::string& key : keys) {
        out += (out.empty() ? "" : ", ") + key;
    }
    return out;
}

// The keys and values for the list, each checked against its schema; nothing when one is refused.
std::optional<std::vector<KeyChange>> changesFor(const ProxyOptionList& list, const ProxySettings& settings,
                                                 std::string& error)
{
    std::vector<KeyChange> changes;
    if (!list.usesProxy()) {
        changes.push_back({GnomeProxyStore::SchemaId, "mode", owned(g_variant_new_string("none"))});
        return changes;
    }
    const std::optional<ProxyEndpoint> endpoint = ProxyEndpoint::fromServerOf(list);
    if (!endpoint) {
        error = "the proxy text is not a plain IPv4 address and port";
        return std::nullopt;
    }
    for (const char* child : ProtocolChildren) {
        changes.push_back({childId(child), "host", owned(g_variant_new_string(endpoint->host.c_str()))});
        changes.push_back({childId(child), "port", owned(g_variant_new_int32(endpoint->port))});
    }
    if (const std::optional<std::string_view> bypass = list.proxyBypass()) {
        const SchemaSettings& proxy = settings.of(GnomeProxyStore::SchemaId);
        changes.push_back({GnomeProxyStore::SchemaId, "ignore-hosts",
                           owned(stringList(WithBypassEntries(proxy.strings("ignore-hosts"), *bypass)))});
    }
    changes.push_back({GnomeProxyStore::SchemaId, "mode", owned(g_variant_new_string("manual"))});

    std::vector<std::string> refused;
    for (const KeyChange& change : changes) {
        if (!settings.of(change.schema).accepts(change.key, change.value.get())) {
            refused.push_back(change.schema + " " + change.key);
        }
    }
    if (!refused.empty()) {
        error = "not accepted: " + keyList(refused);
        return std::nullopt;
    }
    return changes;
}

// False, with the locked keys named, when the administrator locked one of them.
bool allWritable(const std::vector<KeyChange>& changes, const ProxySettings& settings, std::string& error)
{
    std::vector<std::string> locked;
    for (const KeyChange& change : changes) {
        if (!settings.of(change.schema).writable(change.key)) {
            locked.push_back(change.schema + " " + change.key);
        }
    }
    if (!locked.empty()) {
        error =
            "not writable (locked by the administrator, or a settings folder without write permission): " +
            keyList(locked);
    }
    return locked.empty();
}

} // namespace

bool GnomeProxyStore::available()
{
    return schemaInstalled() && persistentBackend(backendType());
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
    const std::string backend = backendType();
    if (!persistentBackend(backend)) {
        m_error = "GSettings has no backend that stores settings for other programs (dconf)";
        return false;
    }
    if (const std::optional<std::string> reason = unloadableKeyfile(backend)) {
        m_error = *reason;
        return false;
    }
    return true;
}

bool GnomeProxyStore::apply(const ProxyOptionList& list)
{
    // The settings are checked, read and opened once; the checks, the snapshot and the write all
    // go through them.
    if (!usable()) {
        return false;
    }
    const ProxySettings settings;
    const std::optional<std::vector<KeyChange>> changes = changesFor(list, settings, m_error);
    if (!changes || !allWritable(*changes, settings, m_error)) {
        return false;
    }
    const std::vector<KeyChange> saved = snapshot(settings);
    if (!writeTogether(*changes, settings)) {
        // What this process reads may already hold the new values: it gets the old ones back.
        writeTogether(saved, settings);
        m_error = "GSettings did not store the change (a full disk, or a settings file that cannot be "
                  "written)";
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
    return [saved = snapshot(ProxySettings())] {
        return writeTogether(saved, ProxySettings());
    };
}

} // namespace veltrane
