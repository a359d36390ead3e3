#pragma once

#include "window/HealthCommands.h"
#include "window/ProxyTable.h"

#include <cstddef>
#include <memory>

namespace veltrane::window {
class CheckResultsStore;
class SharedProxyList;
class WindowLoop;
class WindowTimer;
} // namespace veltrane::window

namespace win32 {

// What one main window keeps for the health check: the table its list view shows (the check's
// columns over the shared results) and the window logic's health commands, which the table follows.
class frmMainHealth final
{
public:
    frmMainHealth(veltrane::window::SharedProxyList& list, veltrane::window::CheckResultsStore& results,
                  veltrane::window::WindowLoop& loop);
    ~frmMainHealth();
    frmMainHealth(const frmMainHealth&) = delete;
    frmMainHealth& operator=(const frmMainHealth&) = delete;

    veltrane::window::ProxyTable& table() { return m_table; }
    // Made once the window's logic exists; null before.
    std::unique_ptr<veltrane::window::HealthCommands> commands;

private:
    veltrane::window::CheckResultsStore& m_results;
    veltrane::window::ProxyTable m_table;
    std::size_t m_resultsListener = 0;
    // "5 min ago" grows older on its own: the rows on screen are drawn again once a minute.
    std::unique_ptr<veltrane::window::WindowTimer> m_minutes;
};

} // namespace win32
