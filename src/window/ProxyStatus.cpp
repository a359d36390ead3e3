/*
 * Stores the new proxy state before announcing it through `changed`, so listeners already read the
 * new values.
 */
#include "window/ProxyStatus.h"

namespace veltrane::window {

void ProxyStatus::setInUse(const std::string& proxyText)
{
    m_inUse = true;
    m_proxyText = proxyText;
    changed();
}

void ProxyStatus::setOff()
{
    m_inUse = false;
    m_proxyText.clear();
    changed();
}

void ProxyStatus::noteOff()
{
    if (m_inUse)
        setOff();
}

} // namespace veltrane::window
