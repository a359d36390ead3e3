/*
 * Hands each request of the window logic to modProxy, converting the proxy text from UTF-8, and
 * returns modProxy's answer unchanged.
 */
#include "app/QtSystemProxy.h"

#include "app/modProxy.h"

bool QtSystemProxy::SetConnectionOptions(const std::string& proxyText)
{
    return modProxy::SetConnectionOptions(QString(), QString::fromStdString(proxyText));
}

bool QtSystemProxy::DisableConnectionProxy()
{
    return modProxy::DisableConnectionProxy(QString());
}

bool QtSystemProxy::HasDesktopStore() const
{
    return modProxy::HasDesktopStore();
}
