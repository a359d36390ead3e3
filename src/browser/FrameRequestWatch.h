#pragma once

#include <QDeadlineTimer>
#include <QList>
#include <QMutex>
#include <QUrl>
#include <QWebEngineUrlRequestInterceptor>

// Which frames of one page could not be reached. The engine reports failed loads of the main
// document only; the forwarding point sees every request that fails to reach its site (or the
// proxy carrying it). This watch, set on the page, keeps the frame requests the page makes and
// pairs each with the point's next word on its host and port.
class FrameRequestWatch final : public QWebEngineUrlRequestInterceptor
{
    Q_OBJECT

public:
    explicit FrameRequestWatch(QObject* parent = nullptr);

    void interceptRequest(QWebEngineUrlRequestInfo& info) override;

signals:
    void frameFailed(const QUrl& url, const QString& why);

private:
    struct FrameRequest
    {
        QUrl url;
        QString host;
        int port = 0;
        QDeadlineTimer expires;
    };

    void reached(const QString& host, int port);
    void failed(const QString& host, int port, const QString& why);
    QList<FrameRequest> takeRequestsFor(const QString& host, int port);

    QMutex m_mutex;
    QList<FrameRequest> m_requests;
};
