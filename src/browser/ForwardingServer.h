#pragma once

#include "proxy/system/ProxyEndpoint.h"

#include <QMutex>
#include <QTcpServer>

#include <optional>

class ForwardingTunnel;

// The listening side of the forwarding proxy, living on its own thread. Each accepted connection
// becomes a tunnel that asks for the route when its request arrives.
class ForwardingServer final : public QTcpServer
{
    Q_OBJECT

public:
    explicit ForwardingServer(QObject* parent = nullptr);

    // Thread-safe: read by the tunnels, written by the switch.
    std::optional<veltrane::ProxyEndpoint> upstream() const;
    void setUpstream(std::optional<veltrane::ProxyEndpoint> upstream);

    // On the server's thread: closes the tunnels that could carry a further request through the
    // old route (idle ones at once, busy ones once their transfer pauses).
    Q_INVOKABLE void retireTunnels();

protected:
    void incomingConnection(qintptr socketDescriptor) override;

private:
    mutable QMutex m_mutex;
    std::optional<veltrane::ProxyEndpoint> m_upstream;
};
