#pragma once

#include <QString>
#include <QUrl>
#include <QWidget>

class BrowserPage;
class QWebEnginePage;
class QWebEngineView;

// The browser object of the main window over the engine, with the members and events the window
// uses: navigation, history, the Silent flag, the location, and the notifications of a navigation's
// life. The engine's page is made on first use, so a browser that never navigates costs nothing.
class WebBrowser final : public QWidget
{
    Q_OBJECT

public:
    // Arguments of CommandStateChange.
    static constexpr int CSC_UPDATECOMMANDS = -1;
    static constexpr int CSC_NAVIGATEFORWARD = 1;
    static constexpr int CSC_NAVIGATEBACK = 2;

    explicit WebBrowser(QWidget* parent = nullptr);
    ~WebBrowser() override;

    void Navigate(const QString& url);
    void Navigate2(const QString& url);
    void GoBack();
    void GoForward();
    void Refresh();
    void Stop();

    // While true the page shows no dialog boxes of its own (script alerts, confirmations, prompts).
    bool Silent() const { return m_silent; }
    void setSilent(bool silent) { m_silent = silent; }
    // The address of the page shown, or of the one being loaded when none is shown yet.
    QString LocationURL() const;
    bool RegisterAsBrowser() const { return m_registerAsBrowser; }
    void setRegisterAsBrowser(bool registered) { m_registerAsBrowser = registered; }

    // The engine's page, made on first call.
    QWebEnginePage* page();
    bool hasPage() const { return m_page != nullptr; }

signals:
    // Before every navigation of the page or of a frame in it; setting cancel refuses it.
    void BeforeNavigate2(const QString& url, bool& cancel);
    // A page asks for a new window; the handler sets ppDisp to the browser that will show it, or
    // leaves it empty to let the request fall.
    void NewWindow2(WebBrowser*& ppDisp, bool& cancel);
    void DocumentComplete(const QString& url);
    void NavigateError(const QString& url, int statusCode, bool& cancel);
    void CommandStateChange(int command, bool enable);
    // Progress of the current load; -1 once the load has ended.
    void ProgressChange(int progress, int progressMax);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    friend class BrowserPage;

    void createEngine();
    void reportCommandStates();
    void loadingChanged(int status, const QString& url, int errorCode);
    bool beforeNavigate(const QUrl& url, bool isLink, bool isMainFrame);
    QString addressAsGiven(const QUrl& url, bool isLink, bool isMainFrame);
    // The href of a link being clicked, as its page wrote it.
    void linkClicked(const QString& href) { m_linkText = href; }
    QWebEnginePage* newWindow();

    QWebEngineView* m_view = nullptr;
    BrowserPage* m_page = nullptr;
    // The text of the last Navigate and the href of the last link clicked, until the navigation they
    // start asks to go: the engine gives host names in small letters, the filter wants them as they
    // were written.
    QString m_givenText;
    QString m_givenHost;
    QString m_linkText;
    // The last main-frame address refused: the engine keeps it as the requested one, though the
    // browser never shows it.
    QUrl m_refused;
    bool m_silent = false;
    bool m_registerAsBrowser = false;
};
