#include "proxy/system/KdeProxyStore.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>

#include <fcntl.h>
#include <pwd.h>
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

// The folders of the administrator's configuration, the least important first, as KConfig reads them.
std::vector<std::string> systemConfigDirs()
{
    std::vector<std::string> dirs;
    const char* value = std::getenv("XDG_CONFIG_DIRS");
    std::string list = value && *value ? value : "/etc/xdg";
    std::size_t start = 0;
    while (start <= list.size()) {
        const std::size_t colon = std::min(list.find(':', start), list.size());
        const std::string dir = list.substr(start, colon - start);
        // Relative values are invalid in the XDG base directory rules and are ignored.
        if (!dir.empty() && dir.front() == '/') {
            dirs.insert(dirs.begin(), dir);
        }
        start = colon + 1;
    }
    return dirs;
}

// Calls on the session bus get this long, all together.
constexpr std::chrono::milliseconds BusTimeLimit{2000};

// A cancellable that cancels itself when the time is up, unless the calls finished first.
class Deadline
{
public:
    explicit Deadline(std::chrono::milliseconds limit) : m_cancellable(g_cancellable_new())
    {
        m_watch = std::thread([this, limit] {
            std::unique_lock<std::mutex> lock(m_mutex);
            if (!m_done.wait_for(lock, limit, [this] { return m_finished; })) {
                m_passed = true;
                g_cancellable_cancel(m_cancellable);
            }
        });
    }
    ~Deadline()
    {
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            m_finished = true;
        }
        m_done.notify_one();
        m_watch.join();
        g_object_unref(m_cancellable);
    }
    Deadline(const Deadline&) = delete;
    Deadline& operator=(const Deadline&) = delete;

    GCancellable* cancellable() const { return m_cancellable; }
    bool passed()
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        return m_passed;
    }

private:
    GCancellable* m_cancellable;
    std::mutex m_mutex;
    std::condition_variable m_done;
    bool m_finished = false;
    bool m_passed = false;
    std::thread m_watch;
};

// The user's home: $HOME, else the account's home folder; empty when neither is known.
std::string homeFolder()
{
    if (const char* home = std::getenv("HOME"); home && home[0] == '/') {
        return home;
    }
    if (const passwd* account = ::getpwuid(::getuid());
        account && account->pw_dir && account->pw_dir[0] == '/') {
        return account->pw_dir;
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
    const std::string home = homeFolder();
    return home.empty() ? std::string() : home + "/.config";
}

std::string KdeProxyStore::filePath() const
{
    const std::string dir = m_configDir.empty() ? defaultConfigDir() : m_configDir;
    return dir.empty() ? std::string() : dir + "/" + std::string(KioProxySettings::FileName);
}

std::optional<KConfigGroupView> KdeProxyStore::readCascade(const std::string& userPath, std::string& userText)
{
    if (userPath.empty()) {
        m_error = "no home folder is known (HOME is not set), so there is no kioslaverc to write";
        return std::nullopt;
    }
    const std::optional<FileText> user = readFile(userPath);
    if (!user) {
        return std::nullopt;
    }
    userText = user->text;
    std::vector<KConfigFile> cascade;
    for (const std::string& dir : systemConfigDirs()) {
        const std::string path = dir + "/" + std::string(KioProxySettings::FileName);
        // KConfig passes over a system file it cannot read; so does the store.
        const std::string kept = m_error;
        const std::optional<FileText> system = path == userPath ? std::nullopt : readFile(path);
        m_error = kept;
        if (system && system->exists) {
            cascade.push_back({path, system->text});
        }
    }
    cascade.push_back({userPath, user->text});
    return ReadKConfigGroup(cascade, KioProxySettings::Group);
}

namespace {

// The group as KDE uses it, as the text of a file that holds only that group.
std::string effectiveText(const KConfigGroupView& view)
{
    std::vector<KConfigEntry> entries;
    for (const auto& [key, value] : view.values) {
        entries.push_back({key, value});
    }
    return SetKConfigGroupEntries("", KioProxySettings::Group, entries);
}

} // namespace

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
    std::string userText;
    const std::optional<KConfigGroupView> view = readCascade(path, userText);
    if (!view) {
        return false;
    }
    // The bypass entries join the list KDE uses now, the administrator's included.
    const std::optional<std::vector<KConfigEntry>> entries =
        KioProxySettings::Entries(effectiveText(*view), list);
    if (!entries) {
        m_error = "the proxy text is not a plain IPv4 address and port";
        return false;
    }
    // KDE ignores the user's value of a key the administrator locked: writing it would change nothing.
    for (const KConfigEntry& entry : *entries) {
        if (const std::string where = view->lockedIn(entry.key); !where.empty()) {
            m_error = "KDE's proxy settings are locked against changes (marked [$i]: [" +
                      std::string(KioProxySettings::Group) + "] " +
                      (view->groupLockedIn.empty() ? entry.key + " " : std::string()) + "in " + where + ")";
            return false;
        }
    }
    return writeFile(path, SetKConfigGroupEntries(userText, KioProxySettings::Group, *entries));
}

void KdeProxyStore::settingsChanged()
{
    m_warning.clear();
    const std::string address = m_bus == SignalBus::Session ? sessionBusAddress() : std::string();
    if (address.empty()) {
        return;
    }
    // A bus that accepts and never answers would hold every call below for good: each call gets the
    // one cancellable, which the deadline cancels.
    Deadline deadline(BusTimeLimit);
    GError* error = nullptr;
    GDBusConnection* bus = g_dbus_connection_new_for_address_sync(
        address.c_str(),
        static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                          G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, deadline.cancellable(), &error);
    bool sent = bus != nullptr;
    if (bus != nullptr) {
        sent = g_dbus_connection_emit_signal(bus, nullptr, ReparsePath, ReparseInterface, ReparseMember,
                                             g_variant_new("(s)", ""), &error);
        // The connection is closed right after: the signal must be on the wire first.
        sent = sent && g_dbus_connection_flush_sync(bus, deadline.cancellable(), &error);
        g_dbus_connection_close_sync(bus, deadline.cancellable(), nullptr);
        g_object_unref(bus);
    }
    if (!sent) {
        m_warning =
            "running KDE programs were not told to reread kioslaverc: the session bus " +
            std::string(deadline.passed() ? "did not answer in time"
                                          : "refused (" + std::string(error ? error->message : "") + ")");
    }
    g_clear_error(&error);
}

std::optional<ProxyReading> KdeProxyStore::read()
{
    m_error.clear();
    std::string userText;
    const std::optional<KConfigGroupView> view = readCascade(filePath(), userText);
    if (!view) {
        return std::nullopt;
    }
    return KioProxySettings::Read(effectiveText(*view));
}

SystemProxyStore::Rollback KdeProxyStore::saveForRollback()
{
    const std::string path = filePath();
    if (path.empty()) {
        return {};
    }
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
