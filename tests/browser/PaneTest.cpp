// The browser pane of a main window with the real engine, its pages served on loopback by the
// test: routing through the proxy, GO and the toolbar, the address follow-up, the progress bar,
// the address filter, new windows and the reactions to completed and failed navigations.
#include "../app/MainWindowFixture.h"
#include "LoopbackHttpServer.h"

#include "app/ProxyListView.h"
#include "browser/ForwardingProxy.h"
#include "browser/WebBrowser.h"
#include "desktop/modSystray.h"

#include <QApplication>
#include <QLineEdit>
#include <QProgressBar>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QWebEnginePage>

namespace {

constexpr int PageMs = 20000; // a generous bound for one page load on a busy machine

// Drives real windows against the local site. Documents completed by a watched window are noted in
// a list per window, and the tests wait on that list while the event loop runs, so a page that
// completes before the wait begins is not missed.
class Pane : public MainWindowFixture
{
protected:
    void SetUp() override
    {
        // The base fixture comes first, then the page and the addresses, all before a test opens a
        // window: Form_Load starts loading the start page, and openLoadedWindow() expects that
        // page at site.url().
        MainWindowFixture::SetUp();
        site.setPage("/", "<html><head><title>counter</title></head><body>counter</body></html>");
        WebAddresses::SetHosts(QStringLiteral("VeltraneTest"), site.hostAndPort(),
                               site.hostAndPort() + QStringLiteral("/product"));
    }

    void TearDown() override
    {
        MainWindowFixture::TearDown();
        // The forwarding point is one instance for the whole process, so a route left set here
        // would carry over into the next test.
        ForwardingProxy::instance().setUpstream(std::nullopt);
    }

    // A window whose pane reports its completed documents to the test.
    frmMain* openWatchedWindow()
    {
        // The order matters: the window is watched before Form_Load, because that call starts the
        // first load and its completion has to land in the list.
        auto* window = new frmMain(&appContext());
        windows.append(window);
        watch(window);
        window->Form_Load();
        return window;
    }

    // A window whose start page has completed.
    frmMain* openLoadedWindow()
    {
        frmMain* window = openWatchedWindow();
        EXPECT_TRUE(waitForDocument(window, site.url()));
        return window;
    }

    // The window is the context object, so the connection ends with it. Entries are kept under the
    // window's pointer, which keeps the documents of two open windows apart.
    void watch(frmMain* window)
    {
        QObject::connect(window->webBrowser1(), &WebBrowser::DocumentComplete, window,
                         [this, window](const QString& url) { completed[window].append(url); });
    }

    // Waits for the pane's next completed document of that address, and for the browser to show it.
    bool waitForDocument(frmMain* window, const QString& url)
    {
        // An address already in the list ends the wait at once. Removing it afterwards makes a
        // second wait for the same address need a new completion, as when a test loads /alert
        // twice. On a timeout the result is false, whatever the browser shows.
        const bool done = QTest::qWaitFor([&] { return completed[window].contains(url); }, PageMs);
        completed[window].removeAll(url);
        return done && window->webBrowser1()->LocationURL() == url;
    }

    // Goes through the text box and the button as a user would. That differs from calling Navigate
    // directly: GO also writes the log line and makes the browser silent.
    static void go(frmMain* window, const QString& address)
    {
        child<QLineEdit>(window, "Text1")->setText(address);
        QTest::mouseClick(child<vbButton>(window, "cmdGo"), Qt::LeftButton);
    }

    // The script runs asynchronously in the page, so this returns before the click has happened
    // and callers must wait for its effect. The id is pasted between single quotes and so may not
    // contain one.
    static void clickInPage(frmMain* window, const char* elementId)
    {
        window->webBrowser1()->page()->runJavaScript(
            QStringLiteral("document.getElementById('%1').click();").arg(QLatin1String(elementId)));
    }

    static QStringList logLines(frmMain* window) { return window->log()->lines(); }

    // "Use Selected Proxy" on a list entry.
    static void useEntry(frmMain* window, int row)
    {
        // The row becomes both the current and the only selected one, so an earlier choice cannot
        // linger when a test moves from row 0 to row 1. Rows count from 0 in list order.
        ProxyListView* view = window->lstView();
        view->selectionModel()->setCurrentIndex(
            view->model()->index(row, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        window->UseSelectedProxy();
    }

    // Watches a navigation error's reaction: what the tray held when the Stop command began (its
    // first log line), and what every place shows once it has run.
    class StopWatch
    {
    public:
        explicit StopWatch(frmMain* window) : m_window(window)
        {
            // rowsInserted fires while the log line is being added, in the middle of the Stop
            // command. Reading the tray right there catches the error balloon before the command
            // replaces it with its own. The flag keeps the first snapshot from being overwritten
            // by later log lines.
            QObject::connect(window->log()->model(), &QAbstractItemModel::rowsInserted, window, [this] {
                if (!m_stopped && logLines(m_window).contains(QStringLiteral("=> Disable proxy.."))) {
                    m_stopped = true;
                    m_balloonAtStop = m_window->tray()->balloon();
                    m_tipAtStop = m_window->tray()->TrayTipText();
                }
            });
        }

        bool stopped() const { return m_stopped; }

        // Checks two moments: the saved balloon and tip belong to the error itself, while the
        // tray, status bar and buttons are read now, after the Stop command. Call it only once
        // stopped() is true or an error has been waited for; the failed assertion otherwise leaves
        // this method but not the test.
        void expectTheErrorReaction() const
        {
            ASSERT_TRUE(m_stopped) << "the Stop command ran";
            EXPECT_EQ(m_balloonAtStop.title, QStringLiteral("Proxy Error"));
            EXPECT_EQ(m_balloonAtStop.text, QStringLiteral("Veltrane - Internet Connection Error"));
            EXPECT_EQ(m_balloonAtStop.iconFlags, modSystray::NIIF_INFO);
            EXPECT_EQ(m_tipAtStop, QStringLiteral("Veltrane - Navigation Error"));
            // The Stop command's own reports follow once it has turned the proxy off.
            EXPECT_EQ(m_window->tray()->balloon().title, QStringLiteral("Proxy Disabled"));
            EXPECT_EQ(m_window->statusBar()->panelText(1), QStringLiteral("Current Proxy: Disabled"));
            EXPECT_FALSE(TestStores::MemoryStoreState().usesProxy());
            EXPECT_TRUE(m_window->command1()->isEnabled());
            EXPECT_FALSE(m_window->command4()->isEnabled());
        }

    private:
        frmMain* m_window;
        bool m_stopped = false;
        modSystray::Balloon m_balloonAtStop;
        QString m_tipAtStop;
    };

    LoopbackHttpServer site;
    QHash<frmMain*, QStringList> completed;
};

TEST_F(Pane, ThePageAfterASwitchGoesThroughTheNewProxyAndAfterTurningOffGoesDirectAndFails)
{
    // Both listen on the same address and differ by port alone. They are appended in this order,
    // so row 0 is the first proxy and row 1 the other.
    LoopbackHttpServer proxy(LoopbackHttpServer::proxyAddress()), other(LoopbackHttpServer::proxyAddress());
    proxy.setPage("/", "<html><body>through the proxy</body></html>");
    other.setPage("/next", "<html><body>through the other proxy</body></html>");
    appContext().proxyList()->append(proxy.host(), QString::number(proxy.port()));
    appContext().proxyList()->append(other.host(), QString::number(other.port()));
    frmMain* window = openLoadedWindow();
    QSignalSpy errors(window->webBrowser1(), &WebBrowser::NavigateError);

    useEntry(window, 0);
    go(window, QStringLiteral("http://veltrane.test/"));
    ASSERT_TRUE(waitForDocument(window, QStringLiteral("http://veltrane.test/")));
    // A request line with the full address is the form sent to a proxy; a direct request would
    // carry just the path. The match therefore shows the route as well as the page.
    EXPECT_EQ(proxy.requestsFor("GET http://veltrane.test/ HTTP/1.1"), 1);
    EXPECT_TRUE(errors.isEmpty());

    // The other proxy right away: the very next page goes there, not to the first one.
    useEntry(window, 1);
    go(window, QStringLiteral("http://veltrane.test/next"));
    ASSERT_TRUE(waitForDocument(window, QStringLiteral("http://veltrane.test/next")));
    EXPECT_EQ(other.requestsFor("GET http://veltrane.test/next HTTP/1.1"), 1);
    // The two pages have different paths, so a request that still took the old route would show up
    // here by its path.
    EXPECT_EQ(proxy.requestsFor("/next"), 0);

    window->TurnProxyOff();
    const StopWatch stop(window);
    // A name that never names a machine: going direct, it fails without asking the network.
    go(window, QStringLiteral("http://veltrane.invalid/again"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !errors.isEmpty(); }, PageMs));
    // Neither proxy may have seen the path. The sum is 0 only if both counts are 0, as counts
    // cannot be negative.
    EXPECT_EQ(proxy.requestsFor("/again") + other.requestsFor("/again"), 0)
        << "the request after turning off went direct";
    stop.expectTheErrorReaction();
}

TEST_F(Pane, APageThatCannotBeReachedThroughTheProxyTurnsItOff)
{
    // The server gets a free port from the system and gives it up at the end of the block. Nothing
    // of the test listens there afterwards, so connecting through this entry fails quickly instead
    // of hanging.
    quint16 closedPort = 0;
    {
        LoopbackHttpServer gone(LoopbackHttpServer::proxyAddress());
        closedPort = gone.port();
    }
    const QString host = LoopbackHttpServer::proxyAddress().toString();
    appContext().proxyList()->append(host, QString::number(closedPort));
    frmMain* window = openLoadedWindow();
    useEntry(window, 0);
    // Establishes that the proxy is on before the failure; without this the later check that it is
    // off could pass with nothing having happened.
    ASSERT_TRUE(TestStores::MemoryStoreState().usesProxy());
    ASSERT_EQ(window->statusBar()->panelText(1),
              QStringLiteral("Current Proxy: %1:%2").arg(host).arg(closedPort));

    // Created before GO so that the log line of the Stop command cannot slip by before the watch
    // is connected.
    const StopWatch stop(window);
    go(window, QStringLiteral("http://veltrane.test/"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return stop.stopped(); }, PageMs));
    stop.expectTheErrorReaction();
    EXPECT_FALSE(TestStores::MemoryStoreState().usesProxy());
}

TEST_F(Pane, GoLogsTheTextAsTypedAndTheAddressBoxFollowsTheBrowser)
{
    // This test needs the window before its first page completes: the text checked next stands in
    // the box only until the browser reports its location.
    frmMain* window = openWatchedWindow();
    auto* box = child<QLineEdit>(window, "Text1");
    EXPECT_EQ(box->text(), QStringLiteral("=> Checking connection to host.."));
    ASSERT_TRUE(QTest::qWaitFor([&] { return box->text() == site.url(); }, PageMs));

    // An empty address is logged too: the line is then the bare prefix with its trailing space,
    // which shows that the log takes the typed text and not the resolved address.
    go(window, QString());
    EXPECT_TRUE(logLines(window).contains(QStringLiteral("=> Browsing ")));
    EXPECT_TRUE(window->webBrowser1()->Silent());

    // Typed text is replaced by the location at the browser's next command-state change.
    site.setPage("/two", "<html><body>two</body></html>");
    // Navigate only starts the load. The box is overwritten before the event loop runs again, so
    // the half typed text is in place when the browser's next state change arrives.
    window->webBrowser1()->Navigate(site.url(QStringLiteral("/two")));
    box->setText(QStringLiteral("half typed"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return box->text() == site.url(QStringLiteral("/two")); }, PageMs));
}

TEST_F(Pane, PageDialogsShowUntilTheFirstGoAndNeverAfter)
{
    site.setPage("/alert", "<html><body><script>alert('from the page');</script>alerting</body></html>");
    frmMain* window = openLoadedWindow();
    // Any dialog of the page is modal: note it and close it.
    int pageDialogs = 0;
    // An alert blocks its caller in an event loop of its own, and the timer keeps ticking inside
    // that loop. That is what lets the test close the dialog while the page's script is still
    // waiting for it.
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            ++pageDialogs;
            modal->close();
        }
    });
    closer.start(50);

    window->webBrowser1()->Navigate(site.url(QStringLiteral("/alert")));
    ASSERT_TRUE(waitForDocument(window, site.url(QStringLiteral("/alert"))));
    ASSERT_TRUE(QTest::qWaitFor([&] { return pageDialogs == 1; }, PageMs)) << "not silent before GO";

    go(window, site.url(QStringLiteral("/alert")));
    ASSERT_TRUE(waitForDocument(window, site.url(QStringLiteral("/alert"))));
    // Ten ticks of the 50 ms timer: a dialog that came up late would still be found and counted,
    // making the total 2.
    QTest::qWait(500);
    EXPECT_EQ(pageDialogs, 1) << "silent from the first GO on";
}

TEST_F(Pane, ToolbarStumbleLoadsTheCounterPageAndBackReturnsOnlyWhereThereIsAPage)
{
    frmMain* window = openLoadedWindow();
    const QStringList logBefore = logLines(window);
    auto button = [&](const char* key) {
        child<QToolButton>(window, key)->click();
    };

    button("Back"); // no earlier page: nothing happens
    // There is no signal to wait for when nothing should happen, so the test gives a wrong
    // navigation time to show itself.
    QTest::qWait(200);
    EXPECT_EQ(window->webBrowser1()->LocationURL(), site.url());

    site.setPage("/two", "<html><body>two</body></html>");
    window->webBrowser1()->Navigate(site.url(QStringLiteral("/two")));
    ASSERT_TRUE(waitForDocument(window, site.url(QStringLiteral("/two"))));
    // The space after the slash limits the match to the root page: "GET / HTTP/1.1" counts, "GET
    // /two HTTP/1.1" does not. The count is taken just before the click, so exactly one more
    // request belongs to Stumble.
    const int counterRequests = site.requestsFor("GET / ");
    button("Stumble");
    ASSERT_TRUE(waitForDocument(window, site.url()));
    EXPECT_EQ(site.requestsFor("GET / "), counterRequests + 1);
    button("Back");
    EXPECT_TRUE(waitForDocument(window, site.url(QStringLiteral("/two"))));
    EXPECT_EQ(logLines(window), logBefore) << "toolbar commands write nothing to the log";
}

TEST_F(Pane, CheckLatestVersionLoadsTheProductPage)
{
    // The server looks up the whole target, query included, so the page has to be stored under
    // this exact text. Any other address would complete as the 404 page under another URL and the
    // wait would time out.
    site.setPage("/product/?page=veltrane", "<html><body>product</body></html>");
    frmMain* window = openLoadedWindow();
    action(window, "chk")->trigger();
    EXPECT_TRUE(waitForDocument(window, site.url(QStringLiteral("/product/?page=veltrane"))));
}

TEST_F(Pane, TheProgressBarRefusesOutOfRangeValuesAndKeepsTheOtherStep)
{
    frmMain* window = openWindow();
    auto* bar = child<QProgressBar>(window, "ProgressBar1");
    ASSERT_EQ(bar->maximum(), 100);
    ASSERT_EQ(bar->value(), 100);
    // Reports as the engine gives them, in the order of the worked example.
    emit window->webBrowser1()->ProgressChange(-1, 500);
    EXPECT_EQ(bar->maximum(), 500);
    EXPECT_EQ(bar->value(), 100);
    emit window->webBrowser1()->ProgressChange(0, 0);
    EXPECT_EQ(bar->maximum(), 500);
    EXPECT_EQ(bar->value(), 0);
    emit window->webBrowser1()->ProgressChange(40, 20);
    EXPECT_EQ(bar->maximum(), 20);
    EXPECT_EQ(bar->value(), 0);
}

TEST_F(Pane, BlockedAddressesAreLoggedShownAndRefusedInPagesFramesAndLinksButNotInCapitals)
{
    site.setPage("/links", "<html><body><a id='blocked' href='/clip.wmv'>b</a>"
                           "<a id='capitals' href='/CLIP.WMV'>c</a></body></html>");
    // The server's paths are case-sensitive as well, so this page is separate from /clip.wmv and
    // completes only if the filter let the capitals through.
    site.setPage("/CLIP.WMV", "<html><body>capitals pass</body></html>");
    site.setPage("/framed", "<html><body><iframe src='/watch?v=youtube'></iframe>framed</body></html>");
    frmMain* window = openLoadedWindow();
    // Counts whole log lines equal to this text. The tally runs through the test next to the
    // number of boxes: 1 after the typed address, 2 after the frame, 3 after the link.
    const auto refusals = [&] {
        return logLines(window).count(QStringLiteral("=> Could not find this page!"));
    };

    go(window, site.url(QStringLiteral("/clip.avi")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return boxes.size() == 1u; }, PageMs));
    EXPECT_EQ(boxes[0].text, QStringLiteral("Can not view this page"));
    EXPECT_EQ(boxes[0].title, QStringLiteral("Veltrane - Anonymous Web Surfing v1.0"));
    EXPECT_EQ(boxes[0].icon, MessageBox::Icon::None);
    EXPECT_EQ(boxes[0].buttons, MessageBox::Buttons::Ok);
    EXPECT_EQ(refusals(), 1);
    QTest::qWait(300);
    EXPECT_EQ(window->webBrowser1()->page()->url(), QUrl(site.url())) << "the browser stays where it was";

    // The outer page is allowed and must complete although its frame is refused. The frame's
    // address is caught by the word in its query, not by a file ending.
    window->webBrowser1()->Navigate(site.url(QStringLiteral("/framed")));
    ASSERT_TRUE(waitForDocument(window, site.url(QStringLiteral("/framed"))));
    EXPECT_EQ(boxes.size(), 2u) << "one box for the frame";
    EXPECT_EQ(refusals(), 2);

    window->webBrowser1()->Navigate(site.url(QStringLiteral("/links")));
    ASSERT_TRUE(waitForDocument(window, site.url(QStringLiteral("/links"))));
    clickInPage(window, "blocked");
    ASSERT_TRUE(QTest::qWaitFor([&] { return boxes.size() == 3u; }, PageMs));
    clickInPage(window, "capitals");
    // The allowed link comes after the refused one, so its completed page also shows that a
    // refusal does not leave the pane stuck. Both tallies must still be 3.
    EXPECT_TRUE(waitForDocument(window, site.url(QStringLiteral("/CLIP.WMV"))));
    EXPECT_EQ(boxes.size(), 3u);
    EXPECT_EQ(refusals(), 3);
    // Request lines are matched by substring, so "youtube" covers the frame's /watch?v=youtube. A
    // refusal has to come before the request: the site must not have seen one of them.
    for (const char* never : {"/clip.avi", "/clip.wmv", "youtube"})
        EXPECT_EQ(site.requestsFor(never), 0) << never;
}

// The engine writes host names in small letters; the filter still sees the typed text's own.
TEST_F(Pane, TheFilterSeesTheTypedHostAsWrittenSoCapitalsEscapeIt)
{
    LoopbackHttpServer proxy(LoopbackHttpServer::proxyAddress());
    proxy.setPage("/", "<html><body>through the proxy</body></html>");
    appContext().proxyList()->append(proxy.host(), QString::number(proxy.port()));
    frmMain* window = openLoadedWindow();
    useEntry(window, 0);
    const auto refusals = [&] {
        return logLines(window).count(QStringLiteral("=> Could not find this page!"));
    };

    go(window, QStringLiteral("http://www.YouTube.test/"));
    // The document completes under the small-letter host, and the proxy sees that form too. Only
    // the text given to the browser still had the capitals when the filter judged it.
    EXPECT_TRUE(waitForDocument(window, QStringLiteral("http://www.youtube.test/")));
    EXPECT_EQ(proxy.requestsFor("GET http://www.youtube.test/ "), 1);
    window->webBrowser1()->Navigate(QStringLiteral("WWW.YOUTUBE.TEST/"));
    // This address is the one already shown, so the location cannot tell the second load from the
    // first. The proxy's count can: it goes from 1 to 2.
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return proxy.requestsFor("GET http://www.youtube.test/ ") == 2; }, PageMs));
    EXPECT_EQ(refusals(), 0);
    EXPECT_TRUE(boxes.empty());

    // The same host in small letters is refused, typed or from the page's own script.
    go(window, QStringLiteral("www.youtube.test"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return boxes.size() == 1u; }, PageMs));
    EXPECT_EQ(refusals(), 1);
    window->webBrowser1()->page()->runJavaScript(QStringLiteral("location.href = 'http://youtube.test/';"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return boxes.size() == 2u; }, PageMs));
    EXPECT_EQ(proxy.requestsFor("GET http://www.youtube.test/ "), 2);
    EXPECT_EQ(proxy.requestsFor("GET http://youtube.test/ "), 0);
}

// A link's host name as the page wrote it: capitals let it through, small letters do not.
TEST_F(Pane, TheFilterSeesALinksHostAsThePageWroteIt)
{
    LoopbackHttpServer proxy(LoopbackHttpServer::proxyAddress());
    proxy.setPage("/", "<html><body>through the proxy</body></html>");
    // The two links lead to different paths on the same host. The count for "/" then belongs to
    // the capital link and the count for "/small" to the other, though the engine sends both hosts
    // in small letters.
    proxy.setPage("/links", "<html><body><a id='capital' href='http://www.YouTube.test/'>c</a>"
                            "<a id='small' href='http://www.youtube.test/small'>s</a></body></html>");
    appContext().proxyList()->append(proxy.host(), QString::number(proxy.port()));
    frmMain* window = openLoadedWindow();
    useEntry(window, 0);
    window->webBrowser1()->Navigate(QStringLiteral("http://links.test/links"));
    ASSERT_TRUE(waitForDocument(window, QStringLiteral("http://links.test/links")));

    clickInPage(window, "capital");
    EXPECT_TRUE(waitForDocument(window, QStringLiteral("http://www.youtube.test/")));
    EXPECT_TRUE(boxes.empty());

    // The first click left this page, so it is loaded again before the second link can be clicked.
    // Waiting for it also makes sure the element exists when the script looks it up.
    window->webBrowser1()->Navigate(QStringLiteral("http://links.test/links"));
    ASSERT_TRUE(waitForDocument(window, QStringLiteral("http://links.test/links")));
    clickInPage(window, "small");
    ASSERT_TRUE(QTest::qWaitFor([&] { return boxes.size() == 1u; }, PageMs));
    EXPECT_EQ(proxy.requestsFor("/small"), 0);
    EXPECT_EQ(proxy.requestsFor("GET http://www.youtube.test/ "), 1);
}

TEST_F(Pane, ANewWindowWhoseAddressIsRefusedShowsInItsBoxWhatItShows)
{
    site.setPage("/opener", "<html><body><a id='out' target='_blank' href='/clip.avi'>x</a></body></html>");
    frmMain* first = openLoadedWindow();
    first->webBrowser1()->Navigate(site.url(QStringLiteral("/opener")));
    ASSERT_TRUE(waitForDocument(first, site.url(QStringLiteral("/opener"))));

    clickInPage(first, "out");
    ASSERT_TRUE(QTest::qWaitFor([&] { return appContext().windows().size() == 2; }, PageMs));
    // The window was opened by the program, not by the test, so it is taken from the context's
    // list, where the opener stands first. It is then added to the fixture's own list like the
    // windows the test makes.
    frmMain* second = appContext().windows().at(1);
    windows.append(second);
    ASSERT_TRUE(QTest::qWaitFor([&] { return boxes.size() == 1u; }, PageMs));
    EXPECT_EQ(boxes[0].text, QStringLiteral("Can not view this page"));
    auto* box = child<QLineEdit>(second, "Text1");
    // Whatever the window goes on to show (an empty page is about:blank), its box names that.
    const auto shown = [&] {
        const QUrl url = second->webBrowser1()->page()->url();
        return url.isEmpty() ? QStringLiteral("about:blank") : url.toString();
    };
    // Both conditions are needed together: the page can finish loading before the box has been
    // updated, and the box can match for a moment while a load is still running.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return !second->webBrowser1()->page()->isLoading() && box->text() == shown(); }, PageMs))
        << box->text().toStdString() << " / " << shown().toStdString();
    // Looks once more after a pause, so that a late event putting the refused address into the box
    // would be caught.
    QTest::qWait(300);
    EXPECT_EQ(box->text(), shown());
    EXPECT_FALSE(box->text().contains(QStringLiteral("clip.avi"))) << box->text().toStdString();
    EXPECT_EQ(site.requestsFor("clip.avi"), 0);
}

TEST_F(Pane, TheRefusalWaitsForTheModalBoxWhichFollowsTheLogLine)
{
    frmMain* window = openLoadedWindow();
    bool loggedFirst = false;
    // -1 means the handler has not yet got past its pause. Any count is 0 or more, so the later
    // wait ends exactly when the handler has stored its result, even if that result is 0.
    int blockedRequestsWhileOpen = -1;
    // A box that stays open a while, running its own event loop as a modal box does.
    MessageBox::setHandler([&](const MessageBox::Call& call) {
        boxes.push_back(call);
        loggedFirst = logLines(window).contains(QStringLiteral("=> Could not find this page!"));
        // The wait turns the event loop inside the open box. The site runs in the same thread, so
        // a request let through early would be received during this half second and counted on the
        // next line.
        QTest::qWait(500);
        blockedRequestsWhileOpen = site.requestsFor("youtube");
        return MessageBox::Answer::Ok;
    });
    go(window, site.url(QStringLiteral("/youtube")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return blockedRequestsWhileOpen >= 0; }, PageMs));
    EXPECT_TRUE(loggedFirst);
    EXPECT_EQ(blockedRequestsWhileOpen, 0) << "the navigation stays pending while the box is open";
    QTest::qWait(300);
    EXPECT_EQ(site.requestsFor("youtube"), 0);
    EXPECT_EQ(window->webBrowser1()->page()->url(), QUrl(site.url()));
    EXPECT_EQ(boxes.size(), 1u);
}

// The hidden browser: Use Selected Proxy sends it to the counter page, Set Random Proxy leaves it,
// Stop sends it to about:blank; the pane and the window do not notice any of it.
TEST_F(Pane, TheHiddenBrowserLoadsTheCounterPageOnUseSelectedAndBlankOnStopOnly)
{
    LoopbackHttpServer proxy(LoopbackHttpServer::proxyAddress());
    appContext().proxyList()->append(proxy.host(), QString::number(proxy.port()));
    frmMain* window = openLoadedWindow();
    WebBrowser* wb = window->wb();
    const QString paneAt = window->webBrowser1()->LocationURL();
    // Taken after the pane's own start page has loaded, so that later growth can only come from
    // what the test does next.
    const int counterLoads = site.requestsFor("GET / ");

    useEntry(window, 0);
    // The requested address changes as soon as a load is asked for, the shown one only when the
    // page arrives. The first is therefore checked at once and the second is waited for.
    EXPECT_EQ(wb->page()->requestedUrl(), QUrl(site.url()));
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return wb->page()->url() == QUrl(site.url()) && !wb->page()->isLoading(); }, PageMs));
    EXPECT_EQ(site.requestsFor("GET / "), counterLoads + 1) << "one load, by the hidden browser";

    // A page of its own in the hidden browser, so that a load the random pick started would show.
    site.setPage("/elsewhere", "<html><body>elsewhere</body></html>");
    wb->Navigate(site.url(QStringLiteral("/elsewhere")));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return wb->page()->url() == QUrl(site.url(QStringLiteral("/elsewhere"))) &&
                   !wb->page()->isLoading();
        },
        PageMs));
    window->Command5_Click();
    // Had the random pick started a load, the requested address would have changed already, so no
    // wait is needed to see that it did not.
    EXPECT_EQ(wb->page()->requestedUrl(), QUrl(site.url(QStringLiteral("/elsewhere"))))
        << "Set Random Proxy loads nothing";
    EXPECT_FALSE(wb->page()->isLoading());

    window->Command4_Click();
    EXPECT_EQ(wb->page()->requestedUrl(), QUrl(QStringLiteral("about:blank")));
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return wb->page()->url() == QUrl(QStringLiteral("about:blank")); }, PageMs));
    // Still one load more than at the start: neither the random pick nor Stop fetched the counter
    // page again.
    EXPECT_EQ(site.requestsFor("GET / "), counterLoads + 1);
    EXPECT_EQ(window->webBrowser1()->LocationURL(), paneAt) << "the pane stays where it was";
    EXPECT_EQ(child<QLineEdit>(window, "Text1")->text(), paneAt);
}

TEST_F(Pane, AFailedLoadOfTheHiddenBrowserChangesNothing)
{
    LoopbackHttpServer proxy(LoopbackHttpServer::proxyAddress());
    appContext().proxyList()->append(proxy.host(), QString::number(proxy.port()));
    frmMain* window = openLoadedWindow();
    // From now on the counter page cannot be reached.
    quint16 closedPort = 0;
    {
        LoopbackHttpServer gone;
        closedPort = gone.port();
    }
    // Changed only after the pane has loaded its start page, so the pane stays in order and the
    // next load of the counter page, the hidden browser's, is the one that fails.
    WebAddresses::SetHosts(QStringLiteral("VeltraneTest"), QStringLiteral("127.0.0.1:%1").arg(closedPort),
                           site.hostAndPort());
    int failed = 0, paneFailed = 0;
    // The two browsers are counted apart: the test waits for the hidden one to fail and then
    // requires that the pane reported nothing.
    QObject::connect(window->wb(), &WebBrowser::NavigateError, window, [&] { ++failed; });
    QObject::connect(window->webBrowser1(), &WebBrowser::NavigateError, window, [&] { ++paneFailed; });

    useEntry(window, 0);
    const QString inUse = QStringLiteral("Current Proxy: ") + proxy.hostAndPort();
    ASSERT_EQ(window->statusBar()->panelText(1), inUse);
    // Everything is noted after the proxy was chosen and before the event loop runs again. The
    // failure is handled in that loop, so a difference found later would come from the failure and
    // not from the choice.
    const QStringList logBefore = logLines(window);
    const modSystray::Balloon balloonBefore = window->tray()->balloon();
    const bool startBefore = window->command1()->isEnabled(), stopBefore = window->command4()->isEnabled();
    ASSERT_TRUE(QTest::qWaitFor([&] { return failed > 0; }, PageMs)) << "the hidden load failed";
    // Let every queued reaction run.
    QTest::qWait(300);

    EXPECT_EQ(paneFailed, 0);
    EXPECT_EQ(logLines(window), logBefore);
    EXPECT_FALSE(logLines(window).contains(QStringLiteral("=> Disable proxy..")));
    EXPECT_TRUE(TestStores::MemoryStoreState().usesProxy());
    EXPECT_EQ(window->statusBar()->panelText(1), inUse);
    EXPECT_EQ(window->tray()->balloon().title, balloonBefore.title);
    EXPECT_EQ(window->tray()->TrayTipText(), QStringLiteral("Proxy - ") + proxy.hostAndPort());
    EXPECT_EQ(window->command1()->isEnabled(), startBefore);
    EXPECT_EQ(window->command4()->isEnabled(), stopBefore);
}

TEST_F(Pane, StartAndRandomWaitForACompletedDocumentAndTheErrorPageIsOne)
{
    // Replaces the fixture's addresses before the window opens, so its very first load fails and
    // the document that completes is the engine's error page.
    WebAddresses::SetHosts(QStringLiteral("VeltraneTest"), QStringLiteral("127.0.0.1:9"),
                           QStringLiteral("127.0.0.1:9"));
    frmMain* window = openWindow();
    auto* start = child<vbButton>(window, "Command1");
    auto* random = child<vbButton>(window, "Command5");
    EXPECT_FALSE(start->isEnabled());
    ASSERT_TRUE(QTest::qWaitFor([&] { return start->isEnabled(); }, PageMs)) << "the error enables Start";
    // Offline, the error page is the document that completes: the random pick is there too.
    EXPECT_TRUE(random->isEnabled());
    EXPECT_FALSE(window->command4()->isEnabled()) << "the error reaction turned the proxy off";

    // Both buttons are switched off by hand. Without that the later checks would pass on what the
    // error page had already enabled, and say nothing of the second document.
    random->setEnabled(false);
    start->setEnabled(false);
    go(window, site.url());
    ASSERT_TRUE(QTest::qWaitFor([&] { return random->isEnabled(); }, PageMs));
    EXPECT_TRUE(start->isEnabled());
}

TEST_F(Pane, ALinkWithATargetOpensASecondMainWindowOverTheSameList)
{
    site.setPage("/opener", "<html><body><a id='out' target='_blank' href='/second'>x</a></body></html>");
    site.setPage("/second", "<html><body>second</body></html>");
    // Written before the first window opens, which reads it. That entry becomes row 0 and the
    // relay, appended later, row 1.
    writeBackup("10.1.2.1:80\r\n");
    frmMain* first = openLoadedWindow();
    first->webBrowser1()->Navigate(site.url(QStringLiteral("/opener")));
    ASSERT_TRUE(waitForDocument(first, site.url(QStringLiteral("/opener"))));

    LoopbackHttpServer relay(LoopbackHttpServer::proxyAddress());
    appContext().proxyList()->append(relay.host(), QString::number(relay.port()));
    const QString relayEntry = relay.hostAndPort();
    useEntry(first, 1); // a proxy in use while the page opens its window

    clickInPage(first, "out");
    ASSERT_TRUE(QTest::qWaitFor([&] { return appContext().windows().size() == 2; }, PageMs));
    frmMain* second = appContext().windows().at(1);
    windows.append(second);
    // The request alone would not do: the load must also have ended and the location have
    // followed. The count of 1 shows that the opener did not fetch the page as well.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            return site.requestsFor("GET /second ") == 1 && !second->webBrowser1()->page()->isLoading() &&
                   second->webBrowser1()->LocationURL() == site.url(QStringLiteral("/second"));
        },
        PageMs));
    EXPECT_TRUE(second->webBrowser1()->RegisterAsBrowser());
    EXPECT_TRUE(second->isVisible());
    // One entry from the backup and the relay. Reading the file again for the second window would
    // add to a list both windows share.
    EXPECT_EQ(appContext().proxyList()->count(), 2) << "the backup file is not read a second time";
    EXPECT_TRUE(TestStores::MemoryStoreState().usesProxy()) << "the second window's load leaves it on";
    EXPECT_EQ(second->statusBar()->panelText(1), QStringLiteral("Current Proxy: ") + relayEntry);
    EXPECT_TRUE(action(second, "mnuDisableProxy1")->isEnabled());
    EXPECT_TRUE(action(second, "mnuDisableProxy2")->isEnabled());

    // A change made in either window survives the other's close.
    appContext().proxyList()->append("10.1.2.2", "81");
    second->close();
    // Closing writes the whole shared list, not a window's own copy. The second window's close
    // saves three entries, including the relay added through the first; the entry added after that
    // makes four when the first closes.
    EXPECT_EQ(readBackup(), "10.1.2.1:80\r\n" + relayEntry.toLatin1() + "\r\n10.1.2.2:81\r\n");
    appContext().proxyList()->append("10.1.2.3", "82");
    first->close();
    EXPECT_EQ(readBackup(), "10.1.2.1:80\r\n" + relayEntry.toLatin1() + "\r\n10.1.2.2:81\r\n10.1.2.3:82\r\n");
}

TEST_F(Pane, OnlyTheLastWindowToCloseTurnsTheSystemProxyOff)
{
    frmMain* first = openWindow();
    // Set after the first window has opened, so that only the second window's load stands between
    // this call and the next check.
    ASSERT_TRUE(modProxy::SetConnectionOptions(QString(), QStringLiteral("127.1.1.1:3128")));
    frmMain* second = openWindow();
    EXPECT_TRUE(TestStores::MemoryStoreState().usesProxy()) << "a second window's load leaves it on";
    second->close();
    EXPECT_TRUE(TestStores::MemoryStoreState().usesProxy()) << "closing the second window leaves it on";
    first->close();
    EXPECT_FALSE(TestStores::MemoryStoreState().usesProxy());
}

// A frame whose address cannot be reached, and a site that cannot be reached with the proxy off:
// the error reaction runs for both, and the engine's page names what failed. (The engine goes
// straight to loopback addresses; a name under "invalid" goes through the forwarding point and
// fails there without asking the network.)
class PaneUnreachable : public Pane
{
protected:
    // The engine hands over the text through a callback. Turning the event loop until it has run
    // makes a plain return value of it, and so this method lets other events run as well.
    static QString pageText(frmMain* window)
    {
        QString text;
        bool done = false;
        window->webBrowser1()->page()->toPlainText([&](const QString& plain) {
            text = plain;
            done = true;
        });
        QTest::qWaitFor([&] { return done; }, PageMs);
        return text;
    }
};

TEST_F(PaneUnreachable, AFrameThatCannotBeReachedTurnsTheProxyOffThoughThePageAroundItLoaded)
{
    const QString frame = QStringLiteral("http://veltrane.invalid/frame");
    site.setPage("/framed",
                 "<html><body>outer<iframe src='" + frame.toLatin1() + "'></iframe></body></html>");
    frmMain* window = openLoadedWindow();
    QSignalSpy errors(window->webBrowser1(), &WebBrowser::NavigateError);
    const StopWatch stop(window);
    go(window, site.url(QStringLiteral("/framed")));
    // The outer page completes in its own right, whichever of the two comes first; the failure of
    // the frame is waited for separately.
    ASSERT_TRUE(waitForDocument(window, site.url(QStringLiteral("/framed"))));
    ASSERT_TRUE(QTest::qWaitFor([&] { return stop.stopped(); }, PageMs));
    stop.expectTheErrorReaction();
    // Exactly one error, and its first argument is the frame's address: the reaction must not be
    // reported for the page around it.
    ASSERT_EQ(errors.size(), 1);
    EXPECT_EQ(errors.at(0).at(0).toString(), frame);
}

TEST_F(PaneUnreachable, WithTheProxyOffTheErrorPageNamesTheFailureAndTheReactionRuns)
{
    frmMain* window = openLoadedWindow();
    const StopWatch stop(window);
    go(window, QStringLiteral("http://veltrane.invalid/"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return stop.stopped(); }, PageMs));
    stop.expectTheErrorReaction();
    const QString named = QStringLiteral("The name veltrane.invalid could not be resolved.");
    // The reaction can run before the error page is on display, so the text is fetched again on
    // each round until the sentence appears.
    EXPECT_TRUE(QTest::qWaitFor([&] { return pageText(window).contains(named); }, PageMs))
        << pageText(window).toStdString();
}

} // namespace
