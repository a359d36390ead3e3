#pragma once

#include <QString>

// The two fixed web addresses, whose hosts are per-user settings (section "WebAddresses", keys
// "CounterPageHost" and "ProductPageHost"). A host may carry a port ("127.0.0.1:8080"). The
// defaults are reserved example domains, so an unconfigured program reports to nobody.
namespace WebAddresses {

// "http://" and the counter page's host, no path: the start page and Stumble's target.
QString CounterPage(const QString& applicationName);
// "http://", the product page's host and "/?page=veltrane": "Check latest version".
QString ProductPage(const QString& applicationName);

void SetHosts(const QString& applicationName, const QString& counterHost, const QString& productHost);

} // namespace WebAddresses
