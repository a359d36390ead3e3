// From a proxy switch to the browser engine's first request through the new proxy: two proxies
// on loopback take turns; each round switches to the other one and navigates the pane's browser
// object at once, and times the switch call until that proxy has the request. Prints the median.
// With --gnome the switch writes the GNOME settings first, as on a GNOME desktop (run it under
// tests/support/run-isolated.sh for a keyfile store of its own); the switch call alone is timed too.
#include "LoopbackHttpServer.h"

#include "app/modProxy.h"
#include "browser/EngineProxyStore.h"
#include "browser/WebBrowser.h"
#include "proxy/system/GnomeProxyStore.h"
#include "proxy/system/ProxyStoreSet.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace {

double median(std::vector<double> ms)
{
    std::sort(ms.begin(), ms.end());
    return ms[ms.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    int rounds = 40;
    bool gnome = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--gnome") == 0)
            gnome = true;
        else
            rounds = std::max(4, atoi(argv[i]));
    }
    // Only the engine's route is switched unless --gnome asks for the desktop's settings too.
    auto stores = std::make_unique<veltrane::ProxyStoreSet>();
    if (gnome) {
        if (!veltrane::GnomeProxyStore::available()) {
            std::fprintf(stderr, "--gnome: the GNOME settings cannot be written here\n");
            return 1;
        }
        stores->add(std::make_unique<veltrane::GnomeProxyStore>());
    }
    stores->add(std::make_unique<veltrane::EngineProxyStore>());
    modProxy::UseStores(std::move(stores));
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);

    LoopbackHttpServer proxies[2] = {LoopbackHttpServer(LoopbackHttpServer::proxyAddress()),
                                     LoopbackHttpServer(LoopbackHttpServer::proxyAddress())};
    for (LoopbackHttpServer& proxy : proxies)
        proxy.setPage("/", "<html><body>ok</body></html>");
    WebBrowser browser;
    browser.resize(800, 600);
    browser.show();

    // A first page warms the engine up; it is not timed.
    modProxy::SetConnectionOptions(QString(), proxies[1].hostAndPort());
    browser.Navigate(QStringLiteral("http://veltrane.test/warm-up"));
    if (!QTest::qWaitFor([&] { return proxies[1].requestsFor("warm-up") == 1; }, 30000)) {
        std::fprintf(stderr, "the warm-up page never reached the proxy\n");
        return 1;
    }

    std::vector<double> ms;
    std::vector<double> switchMs; // the switch call alone
    for (int round = 0; round < rounds; ++round) {
        LoopbackHttpServer& next = proxies[round % 2];
        const QByteArray path = "/round-" + QByteArray::number(round);
        // A plain event loop, so the engine's own tasks run without delay while we wait.
        QEventLoop loop;
        QElapsedTimer timer;
        double elapsed = -1;
        next.setRequestHandler([&](const QByteArray& line) {
            if (line.contains(path)) {
                elapsed = static_cast<double>(timer.nsecsElapsed()) / 1e6;
                loop.quit();
            }
        });
        QTimer::singleShot(10000, &loop, &QEventLoop::quit);
        timer.start();
        if (!modProxy::SetConnectionOptions(QString(), next.hostAndPort())) {
            std::fprintf(stderr, "round %d: the switch failed\n", round);
            return 1;
        }
        switchMs.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
        browser.Navigate(QStringLiteral("http://veltrane.test") + QString::fromLatin1(path));
        loop.exec();
        next.setRequestHandler({});
        if (elapsed < 0) {
            std::fprintf(stderr, "round %d: the request never reached the proxy switched to\n", round);
            return 1;
        }
        ms.push_back(elapsed);
        QTest::qWait(50);
    }
    modProxy::DisableConnectionProxy(QString());

    std::sort(ms.begin(), ms.end());
    const double middle = median(ms);
    std::printf("switch to first request through the new proxy: median %.1f ms, min %.1f ms, max %.1f ms "
                "(%zu rounds; goal: median under 50 ms) %s\n",
                middle, ms.front(), ms.back(), ms.size(), middle < 50.0 ? "MET" : "MISSED");
    std::printf("the switch call alone%s: median %.2f ms\n", gnome ? " (GNOME settings and engine)" : "",
                median(switchMs));
    return 0;
}
