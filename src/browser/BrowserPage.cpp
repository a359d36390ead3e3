#include "browser/BrowserPage.h"

#include "browser/WebBrowser.h"

BrowserPage::BrowserPage(WebBrowser* browser, QObject* parent) : QWebEnginePage(parent), m_browser(browser) {}

bool BrowserPage::acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame)
{
    Q_UNUSED(type);
    return m_browser->beforeNavigate(url, isMainFrame);
}

QWebEnginePage* BrowserPage::createWindow(WebWindowType type)
{
    Q_UNUSED(type);
    return m_browser->newWindow();
}

void BrowserPage::javaScriptAlert(const QUrl& securityOrigin, const QString& msg)
{
    if (!m_browser->Silent())
        QWebEnginePage::javaScriptAlert(securityOrigin, msg);
}

bool BrowserPage::javaScriptConfirm(const QUrl& securityOrigin, const QString& msg)
{
    return !m_browser->Silent() && QWebEnginePage::javaScriptConfirm(securityOrigin, msg);
}

bool BrowserPage::javaScriptPrompt(const QUrl& securityOrigin, const QString& msg,
                                   const QString& defaultValue, QString* result)
{
    return !m_browser->Silent() &&
           QWebEnginePage::javaScriptPrompt(securityOrigin, msg, defaultValue, result);
}
