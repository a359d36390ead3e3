#pragma once

#include "proxy/system/KConfigText.h"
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
    // time of each change (no file, and a refusal, when no home is known). The administrator's
    // kioslaverc files in $XDG_CONFIG_DIRS (default /etc/xdg) come before it, as in KDE. bus: where
    // the reparse signal goes.
    explicit KdeProxyStore(std::string configDir = {}, SignalBus bus = SignalBus::Session);

    static std::string defaultConfigDir();
    std::string filePath() const;

    // Rewrites kioslaverc atomically, keeping every other group, key and comment as it was. Refused,
    // with nothing written, when the administrator locked the group or a key it sets ("[$i]" in a
    // system file or the user's own), or when the user's file is read-only.
    bool apply(const ProxyOptionList& list) override;
    // Sends KIO's reparse signal when there is a session bus; nothing happens without one. A bus that
    // does not answer within two seconds is given up (lastWarning() says so): the file is written
    // already and the program goes on.
    void settingsChanged() override;
    void refresh() override {}
    // What KDE uses: the system files and the user's, read as KConfig reads them.
    std::optional<ProxyReading> read() override;
    // The whole file as it was (or that there was none).
    Rollback saveForRollback() override;

    std::string name() const override { return "KDE"; }
    bool isDesktopStore() const override { return true; }
    std::string lastError() const override { return m_error; }
    std::string lastWarning() const override { return m_warning; }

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
    // The proxy group across the system files and the user's file at userPath, whose text goes to
    // userText; nothing, with m_error set, when there is no user file to use or it cannot be read.
    std::optional<KConfigGroupView> readCascade(const std::string& userPath, std::string& userText);

    std::string m_configDir;
    SignalBus m_bus;
    std::string m_error;
    std::string m_warning;
};

} // namespace veltrane
