/*
 * Passes the engine's navigation, new-window and dialog callbacks on to the owning WebBrowser, and
 * picks link clicks out of the console stream. The script that watchLinks installs logs a clicked
 * link's raw href behind a marker; javaScriptConsoleMessage recognises the marker, cuts it off and
 * calls linkClicked, while other messages go on to the base class. The marker in the script and
 * the one in LinkMessage must therefore stay identical.
 */
#include "browser/BrowserPage.h"

#include "browser/WebBrowser.h"

#include <QWebEngineScript>
#include <QWebEngineScriptCollection>

namespace {

// Begins the message a frame sends with a clicked link's href; nothing a page logs looks like it.
const QString LinkMessage = QStringLiteral("\u0001veltrane-link ");

// Runs in a world of its own, apart from the page's scripts, and sees each click before the link
// is followed.
const char* const LinkWatcher = R"(
document.addEventListener('click', function (event) {
    var link = event.target && event.target.closest ? event.target.closest('a[href], area[href]') : null;
    if (link)
        console.debug('\u0001veltrane-link ' + link.getAttribute('href'));
}, true);
)";

} // namespace

BrowserPage::BrowserPage(WebBrowser* browser, QObject* parent) : QWebEnginePage(parent), m_browser(browser) {}

void BrowserPage::watchLinks(QWebEnginePage* page)
{
    QWebEngineScript script;
    script.setName(QStringLiteral("veltrane-links"));
    script.setSourceCode(QString::fromLatin1(LinkWatcher));
    // The listener must be in place before the page's own scripts run, so that none of them can
    // stop a click first.
    script.setInjectionPoint(QWebEngineScript::DocumentCreation);
    script.setWorldId(QWebEngineScript::ApplicationWorld);
    script.setRunsOnSubFrames(true);
    page->scripts().insert(script);
}

void BrowserPage::javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString& message,
                                           int lineNumber, const QString& sourceID)
{
    if (message.startsWith(LinkMessage)) {
        m_browser->linkClicked(message.mid(LinkMessage.size()));
        return;
    }
    QWebEnginePage::javaScriptConsoleMessage(level, message, lineNumber, sourceID);
}

bool BrowserPage::acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame)
{
    return m_browser->beforeNavigate(url, type == NavigationTypeLinkClicked, isMainFrame);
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
    // In silent mode the question is answered with a refusal and never shown, since && stops
    // before the base class is asked.
    return !m_browser->Silent() && QWebEnginePage::javaScriptConfirm(securityOrigin, msg);
}

bool BrowserPage::javaScriptPrompt(const QUrl& securityOrigin, const QString& msg,
                                   const QString& defaultValue, QString* result)
{
    // In silent mode the prompt counts as cancelled and result is left untouched.
    return !m_browser->Silent() &&
           QWebEnginePage::javaScriptPrompt(securityOrigin, msg, defaultValue, result);
}
