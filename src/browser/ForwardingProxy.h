#pragma once

#include "proxy/system/ProxyEndpoint.h"

#include <QObject>
#include <QString>

#include <memory>
#include <optional>

class ForwardingServer;

// The browser engine's one proxy: a forwarding point on 127.0.0.1 inside this process. The engine
// reads the application proxy once and late, so it is pointed here once, before its first page, and
// a switch only changes where this point forwards to, which takes effect before the switch returns.
class ForwardingProxy final : public QObject
{
    Q_OBJECT

public:
    // Started on first use; the application proxy then points at it.
    static ForwardingProxy& instance();

    // The port the engine is pointed at, as the server has it: 0 once stopped, or when the point
    // could not listen.
    quint16 port() const;
    bool isListening() const;

    // The route of every request that starts after this returns: through the given proxy, or
    // straight to the server when there is none.
    void setUpstream(std::optional<veltrane::ProxyEndpoint> upstream);
    std::optional<veltrane::ProxyEndpoint> upstream() const;

    // Ends the forwarding for good (before the application object goes); later switches do nothing.
    void stop();

signals:
    // On the application's thread, for each request the point forwarded: whether the next hop
    // towards host:port (the site, or the proxy that carries it) took it, and if not, why.
    void targetReached(const QString& host, int port);
    void targetFailed(const QString& host, int port, const QString& why);

private:
    ForwardingProxy();
    ~ForwardingProxy() override;

    std::unique_ptr<ForwardingServer> m_server;
};
