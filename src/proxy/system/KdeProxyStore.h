#pragma once

#include "proxy/system/SystemProxyStore.h"

#include <optional>
#include <string>

namespace veltrane {

// KDE Plasma's proxy settings: the "Proxy Settings" group of kioslaverc, written as KDE's own
// settings page writes it, then KIO's reparse signal on the session bus so that running KDE
// programs reread it. Plasma 5 and 6 read the same file and listen to the same signal.
class KdeProxyStore final : public SystemProxyStore
{
public:
    enum class SignalBus { Session, None };

    // configDir: the folder of kioslaverc; empty means $XDG_CONFIG_HOME, else ~/.config, at the
    // time of each change. bus: where the reparse signal goes.
    explicit KdeProxyStore(std::string configDir = {}, SignalBus bus = SignalBus::Session);

    static std::string defaultConfigDir();
    std::string filePath() const;

    // Rewrites kioslaverc atomically, keeping every other group, key and comment as it was.
    bool apply(const ProxyOptionList& list) override;
    // Sends KIO's reparse signal when there is a session bus; nothing happens without one.
    void settingsChanged() override;
    void refresh() override {}
    std::optional<ProxyReading> read() override;
    // The whole file as it was (or that there was none).
    Rollback saveForRollback() override;

    std::string name() const override { return "KDE"; }
    bool isDesktopStore() const override { return true; }
    std::string lastError() const override { return m_error; }

    // KIO's scheduler in every KDE program connects to this signal (any sender) and rereads its
    // configuration: path /KIO/Scheduler, interface org.kde.KIO.Scheduler, member
    // reparseSlaveConfiguration, one string argument (empty: every protocol).
    static constexpr const char* ReparsePath = "/KIO/Scheduler";
    static constexpr const char* ReparseInterface = "org.kde.KIO.Scheduler";
    static constexpr const char* ReparseMember = "reparseSlaveConfiguration";

private:
    struct FileText
    {
        bool exists = false;
        std::string text;
    };
    // Nothing, with m_error set, when the file exists but cannot be read.
    std::optional<FileText> readFile(const std::string& path);
    bool writeFile(const std::string& path, const std::string& text);

    std::string m_configDir;
    SignalBus m_bus;
    std::string m_error;
};

} // namespace veltrane
