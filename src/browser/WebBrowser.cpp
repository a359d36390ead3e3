#include "browser/WebBrowser.h"

#include "browser/BrowserPage.h"
#include "browser/ForwardingProxy.h"
#include "browser/FrameRequestWatch.h"

#include <QResizeEvent>
#include <QUrl>
#include <QWebEngineHistory>
#include <QWebEngineLoadingInfo>
#include <QWebEngineView>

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
    return (shown.isEmpty() ? m_page->requestedUrl() : shown).toString();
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

bool WebBrowser::beforeNavigate(const QUrl& url)
{
    bool cancel = false;
    emit BeforeNavigate2(url.toString(), cancel);
    return !cancel;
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
