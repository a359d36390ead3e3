#pragma once

#include <QWebEnginePage>

class WebBrowser;

// The engine's page under a browser object: hands navigation requests, new-window requests and
// the page's own dialogs to the browser object.
class BrowserPage final : public QWebEnginePage
{
    Q_OBJECT

public:
    BrowserPage(WebBrowser* browser, QObject* parent);

    // Has every frame of the page tell the browser the href of a link as written before the link
    // is followed: the engine itself hands links over with their host names in small letters.
    static void watchLinks(QWebEnginePage* page);

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override;
    QWebEnginePage* createWindow(WebWindowType type) override;
    void javaScriptAlert(const QUrl& securityOrigin, const QString& msg) override;
    bool javaScriptConfirm(const QUrl& securityOrigin, const QString& msg) override;
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString& message, int lineNumber,
                                  const QString& sourceID) override;
    bool javaScriptPrompt(const QUrl& securityOrigin, const QString& msg, const QString& defaultValue,
                          QString* result) override;

private:
    WebBrowser* m_browser;
};
