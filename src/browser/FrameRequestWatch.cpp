/*
 * Pairs the page's subframe requests with the forwarding point's reports, which name only a host
 * and port. An intercepted http or https frame request is stored under that key with a deadline; a
 * report then takes out all the requests under its key, and a failure signals each of their URLs.
 * The mutex guards the list between interception and reports.
 */
#include "browser/FrameRequestWatch.h"

#include "browser/ForwardingProxy.h"

#include <QMutexLocker>
#include <QWebEngineUrlRequestInfo>

namespace {

// The point answers within its connect limit; a frame request older than this has been settled
// in some way the point did not see (the engine's cache, say).
constexpr int FrameRequestLifetimeMs = 30'000;

int defaultPort(const QUrl& url)
{
    const QString scheme = url.scheme();
    return scheme == QLatin1String("https") || scheme == QLatin1String("wss") ? 443 : 80;
}

} // namespace

FrameRequestWatch::FrameRequestWatch(QObject* parent) : QWebEngineUrlRequestInterceptor(parent)
{
    ForwardingProxy& point = ForwardingProxy::instance();
    connect(&point, &ForwardingProxy::targetReached, this, &FrameRequestWatch::reached);
    connect(&point, &ForwardingProxy::targetFailed, this, &FrameRequestWatch::failed);
}

void FrameRequestWatch::interceptRequest(QWebEngineUrlRequestInfo& info)
{
    if (info.resourceType() != QWebEngineUrlRequestInfo::ResourceTypeSubFrame)
        return;
    const QUrl url = info.requestUrl();
    if (url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https"))
        return;
    QMutexLocker lock(&m_mutex);
    // Requests that no report settles would pile up, so expired ones go before each addition.
    m_requests.removeIf([](const FrameRequest& request) { return request.expires.hasExpired(); });
    // An https frame with no port in its URL is kept under 443 with its host lowercased, so that a
    // report's host and port can match it.
    m_requests.append({url, url.host(QUrl::FullyEncoded).toLower(), url.port(defaultPort(url)),
                       QDeadlineTimer(FrameRequestLifetimeMs)});
}

QList<FrameRequestWatch::FrameRequest> FrameRequestWatch::takeRequestsFor(const QString& host, int port)
{
    QMutexLocker lock(&m_mutex);
    QList<FrameRequest> taken;
    const QString name = host.toLower();
    m_requests.removeIf([&](const FrameRequest& request) {
        if (request.expires.hasExpired())
            return true;
        if (request.host != name || request.port != port)
            return false;
        taken.append(request);
        return true;
    });
    return taken;
}

void FrameRequestWatch::reached(const QString& host, int port)
{
    takeRequestsFor(host, port);
}

void FrameRequestWatch::failed(const QString& host, int port, const QString& why)
{
    // The lock is already released here, so a slot that leads back into interceptRequest does not
    // deadlock.
    for (const FrameRequest& request : takeRequestsFor(host, port))
        emit frameFailed(request.url, why);
}
