#include "proxy/system/KdeProxyStore.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <system_error>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gio/gio.h>

#include "proxy/AtomicFile.h"
#include "proxy/system/KioProxySettings.h"

namespace veltrane {

namespace {

std::string reason(int error)
{
    return std::generic_category().message(error);
}

// The session bus's address, without ever starting a bus (GIO would try dbus-launch otherwise).
std::string sessionBusAddress()
{
    if (const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS"); address && *address) {
        return address;
    }
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime) {
        const std::string socket = std::string(runtime) + "/bus";
        struct stat info = {};
        if (::stat(socket.c_str(), &info) == 0 && S_ISSOCK(info.st_mode)) {
            return "unix:path=" + socket;
        }
    }
    return {};
}

} // namespace

KdeProxyStore::KdeProxyStore(std::string configDir, SignalBus bus)
    : m_configDir(std::move(configDir)), m_bus(bus)
{}

std::string KdeProxyStore::defaultConfigDir()
{
    // Relative values are invalid in the XDG base directory rules and are ignored.
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && xdg[0] == '/') {
        return xdg;
    }
    const char* home = std::getenv("HOME");
    return std::string(home ? home : "") + "/.config";
}

std::string KdeProxyStore::filePath() const
{
    const std::string dir = m_configDir.empty() ? defaultConfigDir() : m_configDir;
    return dir + "/" + std::string(KioProxySettings::FileName);
}

std::optional<KdeProxyStore::FileText> KdeProxyStore::readFile(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) {
        if (errno == ENOENT) {
            return FileText{};
        }
        m_error = "cannot read " + path + ": " + reason(errno);
        return std::nullopt;
    }
    std::string text;
    struct stat info = {};
    bool ok = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
    int error = ok ? 0 : (errno ? errno : EISDIR);
    char buffer[65536];
    while (ok) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            ok = n == 0;
            error = errno;
            break;
        }
        text.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    if (!ok) {
        // A file that cannot be read cannot be rewritten without losing what it holds.
        const std::string why = S_ISDIR(info.st_mode)    ? reason(EISDIR)
                                : !S_ISREG(info.st_mode) ? std::string("not a regular file")
                                                         : reason(error);
        m_error = "cannot read " + path + ": " + why;
        return std::nullopt;
    }
    return FileText{true, std::move(text)};
}

// The one atomic writer of the program: a crash leaves the old file or the new one, a link stays a
// link, and the file keeps its mode.
bool KdeProxyStore::writeFile(const std::string& path, const std::string& text)
{
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
    if (ec) {
        m_error = "cannot create the folder of " + path + ": " + ec.message();
        return false;
    }
    const AtomicWriteResult written = ReplaceFileAtomically(
        path, [&text](const std::function<bool(std::string_view)>& sink) { return sink(text); });
    if (!written.ok) {
        m_error = "cannot write " + path + ": " + written.error;
    }
    return written.ok;
}

bool KdeProxyStore::apply(const ProxyOptionList& list)
{
    m_error.clear();
    const std::string path = filePath();
    const std::optional<FileText> current = readFile(path);
    if (!current) {
        return false;
    }
    const std::optional<std::string> edited = KioProxySettings::Apply(current->text, list);
    if (!edited) {
        m_error = "the proxy text is not a plain IPv4 address and port";
        return false;
    }
    return writeFile(path, *edited);
}

void KdeProxyStore::settingsChanged()
{
    const std::string address = m_bus == SignalBus::Session ? sessionBusAddress() : std::string();
    if (address.empty()) {
        return;
    }
    GError* error = nullptr;
    GDBusConnection* bus = g_dbus_connection_new_for_address_sync(
        address.c_str(),
        static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                          G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, &error);
    if (bus == nullptr) {
        g_clear_error(&error);
        return;
    }
    g_dbus_connection_emit_signal(bus, nullptr, ReparsePath, ReparseInterface, ReparseMember,
                                  g_variant_new("(s)", ""), nullptr);
    // The connection is closed right after: the signal must be on the wire first.
    g_dbus_connection_flush_sync(bus, nullptr, nullptr);
    g_dbus_connection_close_sync(bus, nullptr, nullptr);
    g_object_unref(bus);
}

std::optional<ProxyReading> KdeProxyStore::read()
{
    m_error.clear();
    const std::optional<FileText> current = readFile(filePath());
    if (!current) {
        return std::nullopt;
    }
    return KioProxySettings::Read(current->text);
}

SystemProxyStore::Rollback KdeProxyStore::saveForRollback()
{
    const std::string path = filePath();
    const std::optional<FileText> before = readFile(path);
    if (!before) {
        return {};
    }
    return [this, path, before = *before] {
        if (!before.exists) {
            std::error_code ec;
            return std::filesystem::remove(path, ec) || !ec;
        }
        return writeFile(path, before.text);
    };
}

} // namespace veltrane
