#pragma once

#include <QString>

// The hosts of the two fixed web addresses, per-user settings (section "WebAddresses", keys
// "CounterPageHost" and "ProductPageHost"; a host may carry a port, "127.0.0.1:8080"), as the
// window logic's WindowOptions reads them.
namespace WebAddresses {

void SetHosts(const QString& applicationName, const QString& counterHost, const QString& productHost);

} // namespace WebAddresses
