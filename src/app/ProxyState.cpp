/*
 * Stores the flag and text before emitting changed, so listeners read the new state.
 */
#include "app/ProxyState.h"

void ProxyState::setInUse(const QString& proxyText)
{
    m_inUse = true;
    m_proxyText = proxyText;
    emit changed();
}

void ProxyState::setOff()
{
    m_inUse = false;
    m_proxyText.clear();
    emit changed();
}

void ProxyState::noteOff()
{
    if (m_inUse)
        setOff();
}
