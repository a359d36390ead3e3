#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QObject>

class ForwardingServer;
class QTcpSocket;
class QTimer;

// One connection of the browser engine to the forwarding proxy. The route is taken when the first
// request head has arrived: to the upstream proxy, or straight to the server the request names.
// A plain request goes up with "Connection: close" and its answer comes back with one, so each
// plain request gets a connection and a route of its own; a tunnel (CONNECT) lives on until it is
// retired by a switch.
class ForwardingTunnel final : public QObject
{
    Q_OBJECT

public:
    explicit ForwardingTunnel(ForwardingServer* server);

    void start(qintptr socketDescriptor);
    // Called on a switch: a connection that may carry further requests closes once it is quiet.
    void retire();

private:
    void readClient();
    void route();
    void connected();
    void readUpstream();
    void passResponseHeads();
    void failBeforeConnected();
    void clientClosed();
    void upstreamClosed();
    void noteTraffic();
    void finish();

    ForwardingServer* m_server;
    QTcpSocket* m_client;
    QTcpSocket* m_upstream;
    QTimer* m_quiet;
    QByteArray m_pending;      // what the client sent before the upstream was connected
    QByteArray m_firstBytes;   // what goes first to the upstream once connected
    QByteArray m_clientReply;  // what goes first to the client once connected (a tunnel's "200")
    QByteArray m_responseHead; // a plain request's answer until its head is complete
    QElapsedTimer m_lastTraffic;
    bool m_routed = false;
    bool m_connected = false;
    bool m_reusable = false; // a tunnel, which the engine may reuse for later requests
    bool m_retiring = false;
    bool m_tunnelRequest = false;
    bool m_responseHeadSent = false;
};
