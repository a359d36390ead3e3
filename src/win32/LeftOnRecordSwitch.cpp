/*
 * Wraps another proxy switch and keeps a file on disk in step with what that switch did. Both
 * calls go to the inner switch first, and the file is touched only once that has succeeded.
 * Trouble with the file goes to stderr and does not change the result returned.
 */
#include "win32/LeftOnRecordSwitch.h"

#include "proxy/system/LeftOnRecord.h"
#include "proxy/system/ProxyEndpoint.h"

#include <cstdio>

namespace win32 {

LeftOnRecordSwitch::LeftOnRecordSwitch(veltrane::window::SystemProxySwitch& inner,
                                       std::filesystem::path record, std::filesystem::path lockFile)
    : m_inner(inner), m_record(std::move(record)), m_lockFile(std::move(lockFile))
{}

bool LeftOnRecordSwitch::SetConnectionOptions(const std::string& proxyText)
{
    if (!m_inner.SetConnectionOptions(proxyText))
        return false;
    if (!m_inner.HasDesktopStore())
        return true; // only the program's own browser follows: nothing outlives the process
    // The record holds the proxy as the setting holds it.
    const auto endpoint = veltrane::ProxyEndpoint::fromProxyText(proxyText);
    // Text that does not parse as an endpoint is recorded just as it was given.
    const auto written =
        veltrane::LeftOnRecord::ForThisProcess(endpoint ? endpoint->text() : proxyText, m_lockFile)
            .write(m_record);
    if (!written.ok)
        std::fprintf(stderr, "The proxy in use could not be recorded for a repair after a crash: %s\n",
                     written.error.c_str());
    return true;
}

bool LeftOnRecordSwitch::DisableConnectionProxy()
{
    // A failed switch-off keeps the record, so the repair at the next login still finds the proxy.
    if (!m_inner.DisableConnectionProxy())
        return false;
    std::string error;
    if (!veltrane::LeftOnRecord::Remove(m_record, error))
        std::fprintf(stderr, "%s\n", error.c_str());
    return true;
}

} // namespace win32
