#pragma once

#include "window/ProxyStatus.h"
#include "window/WindowOptions.h"

#include <memory>
#include <string>
#include <vector>

namespace veltrane::window {

class CheckResultsStore;
class ListFileKeeper;
class SharedProxyList;
class WindowLogic;

// What every main window of the process shares: the one proxy list, where it is kept, the system
// proxy's state, the check results, the options, and the things that happen once per process however many
// windows open. The front-end makes one and keeps it for the whole run.
class WindowSession final
{
public:
    WindowSession(std::string applicationName, SharedProxyList& list, ListFileKeeper& keeper,
                  CheckResultsStore& results);

    const std::string& applicationName() const { return m_applicationName; }
    const WindowOptions& options() const { return m_options; }
    SharedProxyList& list() const { return m_list; }
    ListFileKeeper& keeper() const { return m_keeper; }
    // The last check of every entry.
    CheckResultsStore& results() const { return m_results; }
    ProxyStatus& proxyStatus() { return m_proxyStatus; }
    const ProxyStatus& proxyStatus() const { return m_proxyStatus; }

    // The list file is read by the first window only; later windows show the list.
    bool takeBackupRead();
    bool backupRead() const { return m_backupRead; }
    // The note that no desktop proxy store exists is written once per process.
    bool takeStoreNotice();
    // The system proxy is turned off at the load of the first window only: a window a page opens
    // later must not turn off a proxy the other window shows as in use.
    bool takeFirstProxyReset();

    // The open windows (WindowLogic registers itself while it lives).
    void registerWindow(WindowLogic* window);
    void unregisterWindow(WindowLogic* window);
    // True when no window but this one is still open (not yet through its shutdown steps): only the
    // last window's shutdown turns the system proxy off.
    bool isLastOpenWindow(const WindowLogic* window) const;
    // True while any window has not run its shutdown steps.
    bool anyWindowOpen() const;

    // Expires with the session (and the list it was given, which lives as long): a window that
    // outlives them leaves them alone.
    std::weak_ptr<const bool> lifetime() const { return m_lifetime; }

    // The program is ending through every window's shutdown: nothing new is shown.
    void setShuttingDown() { m_shuttingDown = true; }
    bool isShuttingDown() const { return m_shuttingDown; }

private:
    std::string m_applicationName;
    WindowOptions m_options;
    SharedProxyList& m_list;
    ListFileKeeper& m_keeper;
    CheckResultsStore& m_results;
    ProxyStatus m_proxyStatus;
    bool m_backupRead = false;
    bool m_storeNoticeGiven = false;
    bool m_firstProxyResetDone = false;
    bool m_shuttingDown = false;
    std::vector<WindowLogic*> m_windows;
    std::shared_ptr<const bool> m_lifetime = std::make_shared<const bool>(true);
};

} // namespace veltrane::window
