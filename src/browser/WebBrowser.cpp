#include "browser/WebBrowser.h"

#include "browser/BrowserPage.h"
#include "browser/ForwardingProxy.h"
#include "browser/FrameRequestWatch.h"

#include <QResizeEvent>
#include <QUrl>
#include <QWebEngineHistory>
#include <QWebEngineLoadingInfo>
#include <QWebEngineView>

#include <utility>

WebBrowser::WebBrowser(QWidget* parent) : QWidget(parent) {}

WebBrowser::~WebBrowser()
{
    // The page goes before the view that shows it.
    if (m_view)
        m_view->setPage(nullptr);
    delete m_page;
}

QWebEnginePage* WebBrowser::page()
{
    if (!m_page)
        createEngine();
    return m_page;
}

void WebBrowser::createEngine()
{
    // The engine takes its proxy once, at its start: the forwarding point must be there first.
    ForwardingProxy::instance();

    m_view = new QWebEngineView(this);
    m_view->setGeometry(rect());
    m_page = new BrowserPage(this, nullptr);
    BrowserPage::watchLinks(m_page);
    m_view->setPage(m_page);
    // A frame that cannot be reached is a navigation error too; the engine reports only the page's.
    auto* frames = new FrameRequestWatch(m_page);
    m_page->setUrlRequestInterceptor(frames);
    connect(frames, &FrameRequestWatch::frameFailed, this, [this](const QUrl& url) {
        bool cancel = false;
        emit NavigateError(url.toString(), 502, cancel);
    });
    if (isVisible())
        m_view->show(); // made after its parent was shown

    connect(m_page, &QWebEnginePage::loadStarted, this,
            [this] { emit CommandStateChange(CSC_UPDATECOMMANDS, true); });
    connect(m_page, &QWebEnginePage::urlChanged, this, &WebBrowser::reportCommandStates);
    connect(m_page, &QWebEnginePage::loadProgress, this,
            [this](int progress) { emit ProgressChange(progress, 100); });
    connect(m_page, &QWebEnginePage::loadingChanged, this, [this](const QWebEngineLoadingInfo& info) {
        loadingChanged(info.status(), info.url().toString(), info.errorCode());
    });
}

void WebBrowser::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (m_view)
        m_view->setGeometry(rect());
}

void WebBrowser::Navigate(const QString& url)
{
    // The text is the user's, as typed: the engine makes what it can of it, like a browser's
    // address box; an empty text goes nowhere.
    const QUrl target = QUrl::fromUserInput(url);
    if (target.isEmpty() || !target.isValid())
        return;
    m_givenText = url;
    m_givenHost = target.host();
    page()->load(target);
}

void WebBrowser::Navigate2(const QString& url)
{
    Navigate(url);
}

void WebBrowser::GoBack()
{
    if (m_page && m_page->history()->canGoBack())
        m_page->triggerAction(QWebEnginePage::Back);
}

void WebBrowser::GoForward()
{
    if (m_page && m_page->history()->canGoForward())
        m_page->triggerAction(QWebEnginePage::Forward);
}

void WebBrowser::Refresh()
{
    if (m_page)
        m_page->triggerAction(QWebEnginePage::Reload);
}

void WebBrowser::Stop()
{
    if (m_page)
        m_page->triggerAction(QWebEnginePage::Stop);
}

QString WebBrowser::LocationURL() const
{
    if (!m_page)
        return QString();
    const QUrl shown = m_page->url();
    if (!shown.isEmpty())
        return shown.toString();
    const QUrl requested = m_page->requestedUrl();
    // A refused address is never shown: the browser stays empty.
    if (requested.isEmpty() || requested == m_refused)
        return QStringLiteral("about:blank");
    return requested.toString();
}

void WebBrowser::reportCommandStates()
{
    emit CommandStateChange(CSC_NAVIGATEBACK, m_page->history()->canGoBack());
    emit CommandStateChange(CSC_NAVIGATEFORWARD, m_page->history()->canGoForward());
}

void WebBrowser::loadingChanged(int status, const QString& url, int errorCode)
{
    switch (status) {
    case QWebEngineLoadingInfo::LoadSucceededStatus:
        emit ProgressChange(-1, 100);
        emit DocumentComplete(url);
        break;
    case QWebEngineLoadingInfo::LoadFailedStatus: {
        emit ProgressChange(-1, 100);
        bool cancel = false;
        emit NavigateError(url, errorCode, cancel);
        break;
    }
    case QWebEngineLoadingInfo::LoadStoppedStatus:
        emit ProgressChange(-1, 100);
        break;
    default:
        break;
    }
}

namespace {

// The address with its host name as the given text writes it, when the text names that host.
QString withHostAsWritten(const QUrl& url, const QString& given, const QString& givenHost)
{
    QString address = url.toString();
    const QString host = url.host();
    if (host.isEmpty() || host != givenHost)
        return address;
    const qsizetype inText = given.indexOf(host, 0, Qt::CaseInsensitive);
    const qsizetype inAddress = address.indexOf(host);
    if (inText >= 0 && inAddress >= 0)
        address.replace(inAddress, host.size(), given.mid(inText, host.size()));
    return address;
}

} // namespace

bool WebBrowser::beforeNavigate(const QUrl& url, bool isLink, bool isMainFrame)
{
    bool cancel = false;
    emit BeforeNavigate2(addressAsGiven(url, isLink, isMainFrame), cancel);
    if (cancel && isMainFrame) {
        m_refused = url;
        // The location may have named the refused address while it was pending.
        emit CommandStateChange(CSC_UPDATECOMMANDS, false);
    }
    return !cancel;
}

QString WebBrowser::addressAsGiven(const QUrl& url, bool isLink, bool isMainFrame)
{
    // Only the first request after Navigate, or after a click on a link, is the one its text asked for.
    if (isLink) {
        const QString href = std::exchange(m_linkText, QString());
        return withHostAsWritten(url, href, QUrl(href).host());
    }
    if (!isMainFrame)
        return url.toString();
    const QString given = std::exchange(m_givenText, QString());
    return withHostAsWritten(url, given, std::exchange(m_givenHost, QString()));
}

QWebEnginePage* WebBrowser::newWindow()
{
    WebBrowser* browser = nullptr;
    bool cancel = false;
    emit NewWindow2(browser, cancel);
    if (cancel || !browser)
        return nullptr;
    return browser->page();
}
