/*
 * Keeps the process-wide state the windows share: flags that let a step happen once, and a list of
 * non-owning window pointers. The two queries call into every listed window they reach, so a
 * window must unregister before it is destroyed.
 */
#include "window/WindowSession.h"

#include "window/WindowLogic.h"

#include <algorithm>
#include <utility>

namespace veltrane::window {

// m_options is built from the member, not the moved-from parameter, which relies on
// m_applicationName being declared first.
WindowSession::WindowSession(std::string applicationName, SharedProxyList& list, ListFileKeeper& keeper,
                             CheckResultsStore& results)
    : m_applicationName(std::move(applicationName)), m_options(SettingsFile::For(m_applicationName)),
      m_list(list), m_keeper(keeper), m_results(results)
{}

bool WindowSession::takeBackupRead()
{
    // exchange sets the flag and hands back its old value: true on the first call, false
    // afterwards.
    return !std::exchange(m_backupRead, true);
}

bool WindowSession::takeStoreNotice()
{
    return !std::exchange(m_storeNoticeGiven, true);
}

bool WindowSession::takeFirstProxyReset()
{
    return !std::exchange(m_firstProxyResetDone, true);
}

void WindowSession::registerWindow(WindowLogic* window)
{
    m_windows.push_back(window);
}

void WindowSession::unregisterWindow(WindowLogic* window)
{
    std::erase(m_windows, window);
}

bool WindowSession::isLastOpenWindow(const WindowLogic* window) const
{
    return std::none_of(m_windows.begin(), m_windows.end(), [window](const WindowLogic* other) {
        // A window that is unloaded but still registered does not count as open.
        return other != window && !other->isUnloaded();
    });
}

bool WindowSession::anyWindowOpen() const
{
    return std::any_of(m_windows.begin(), m_windows.end(),
                       [](const WindowLogic* window) { return !window->isUnloaded(); });
}

} // namespace veltrane::window
