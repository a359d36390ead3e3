// How smooth the window stays while it checks a huge list: a real main window (offscreen) over a list
// of fake proxies on loopback, checked with "Check All Proxies", then sorted by Speed as a header click
// does. A 10 ms timer on the window's thread measures the event loop: the largest gap between two of
// its ticks is the longest the window stood still.
//
//   check-window-stall [ENTRIES] [--timeout S] [--max-sockets N] [--delay MS]
//
// ENTRIES (default 100000) fake proxies on 127.60.1.1 and on, mixed by position: of every ten, five
// working, two refusing, two with a wrong answer, one slow (answers after MS, default 300). Everything runs
// in a throw-away home and state folder made here; the system proxy goes to an in-memory store. The fleet
// runs in child processes (one socket per entry is more than one process may open).
#include "FakeProxyFleet.h"
#include "TestStores.h"

#include "app/ActivityLog.h"
#include "app/AppContext.h"
#include "app/CheckResults.h"
#include "app/ProxyListModel.h"
#include "app/ProxyListView.h"
#include "app/ProxyTableModel.h"
#include "app/frmMain.h"
#include "browser/WebAddresses.h"
#include "check/CheckResultsFile.h"
#include "desktop/MessageBox.h"
#include "window/HealthCommands.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QHeaderView>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>

#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <numeric>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace {

const QString AppName = QStringLiteral("VeltraneBench");
const std::string PageText = "Veltrane check page";

constexpr std::array<FakeBehaviour, 10> Mix{
    FakeBehaviour::Working,     FakeBehaviour::Refusing, FakeBehaviour::WrongAnswer, FakeBehaviour::Working,
    FakeBehaviour::Slow,        FakeBehaviour::Working,  FakeBehaviour::Refusing,    FakeBehaviour::Working,
    FakeBehaviour::WrongAnswer, FakeBehaviour::Working};

veltrane::CheckOutcome expectedOutcome(FakeBehaviour b)
{
    switch (b) {
    case FakeBehaviour::Refusing:
        return veltrane::CheckOutcome::Refused;
    case FakeBehaviour::WrongAnswer:
        return veltrane::CheckOutcome::WrongAnswer;
    default:
        return veltrane::CheckOutcome::Working;
    }
}

struct Options
{
    std::size_t entries = 100000;
    QString timeoutSeconds = QStringLiteral("2");
    QString maxSockets = QStringLiteral("256");
    int slowDelayMs = 300;
};

Options parse(int argc, char** argv)
{
    Options o;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--timeout" && hasValue)
            o.timeoutSeconds = QString::fromLocal8Bit(argv[++i]);
        else if (arg == "--max-sockets" && hasValue)
            o.maxSockets = QString::fromLocal8Bit(argv[++i]);
        else if (arg == "--delay" && hasValue)
            o.slowDelayMs = std::atoi(argv[++i]);
        else if (!arg.empty() && arg[0] != '-')
            o.entries = std::strtoul(arg.c_str(), nullptr, 10);
        else {
            std::fprintf(
                stderr, "usage: check-window-stall [ENTRIES] [--timeout S] [--max-sockets N] [--delay MS]\n");
            std::exit(2);
        }
    }
    if (o.entries == 0 || o.entries > 3 * 65025) {
        std::fprintf(stderr, "ENTRIES must be 1..%d\n", 3 * 65025);
        std::exit(2);
    }
    return o;
}

// Every fleet entry holds a socket of its own, more than one process may open: the fleet is spread
// over child processes, each under its own open-file limit, started before this process has threads.
class FleetProcesses
{
public:
    // Each process writes its entries ("address:port", the port chosen when it binds) to a file in
    // `folder`, read here once it says it is ready.
    FleetProcesses(const std::vector<FakeProxySetup>& setups, int slowDelayMs, const QString& folder)
    {
        int ready[2], stop[2];
        if (::pipe(ready) != 0 || ::pipe(stop) != 0)
            throw std::runtime_error("no pipe for the fleet's processes");
        const std::size_t perProcess = std::max<std::size_t>(1, openFileLimit() * 3 / 4);
        for (std::size_t first = 0; first < setups.size(); first += perProcess) {
            const std::size_t last = std::min(setups.size(), first + perProcess);
            const pid_t pid = ::fork();
            if (pid < 0)
                throw std::runtime_error("cannot start a fleet process");
            if (pid == 0) {
                ::close(ready[0]);
                ::close(stop[1]);
                serve({setups.begin() + static_cast<std::ptrdiff_t>(first),
                       setups.begin() + static_cast<std::ptrdiff_t>(last)},
                      slowDelayMs, entriesFile(folder, m_children.size()), ready[1], stop[0]);
            }
            m_children.push_back(pid);
        }
        ::close(ready[1]);
        ::close(stop[0]);
        m_stop = stop[1];
        char answer = 0;
        for (std::size_t i = 0; i < m_children.size(); ++i) {
            if (::read(ready[0], &answer, 1) != 1 || answer != 'r')
                m_failed = true;
        }
        ::close(ready[0]);
        for (std::size_t i = 0; i < m_children.size() && !m_failed; ++i) {
            std::ifstream in(entriesFile(folder, i));
            for (std::string line; std::getline(in, line);)
                m_entries.push_back(line);
        }
        m_failed = m_failed || m_entries.size() != setups.size();
    }

    // Closing the pipe ends every fleet process; each closes its sockets on the way out.
    ~FleetProcesses()
    {
        ::close(m_stop);
        for (const pid_t pid : m_children)
            ::waitpid(pid, nullptr, 0);
    }

    bool failed() const { return m_failed; }
    const std::vector<std::string>& entries() const { return m_entries; }
    std::size_t processes() const { return m_children.size(); }

    static std::size_t openFileLimit()
    {
        rlimit limit{};
        if (::getrlimit(RLIMIT_NOFILE, &limit) != 0)
            return 1024;
        limit.rlim_cur = limit.rlim_max;
        ::setrlimit(RLIMIT_NOFILE, &limit);
        return static_cast<std::size_t>(limit.rlim_cur);
    }

private:
    static std::string entriesFile(const QString& folder, std::size_t process)
    {
        return QStringLiteral("%1/fleet-%2.txt").arg(folder).arg(process).toStdString();
    }

    [[noreturn]] static void serve(std::vector<FakeProxySetup> setups, int slowDelayMs,
                                   const std::string& file, int ready, int stop)
    {
        char answer = 'r';
        std::unique_ptr<FakeProxyFleet> fleet;
        try {
            fleet = std::make_unique<FakeProxyFleet>(std::move(setups), PageText,
                                                     std::chrono::milliseconds(slowDelayMs));
            std::ofstream out(file);
            for (const std::string& entry : fleet->entries())
                out << entry << '\n';
            if (!out.flush())
                throw std::runtime_error("cannot write " + file);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "fleet process: %s\n", e.what());
            answer = 'e';
        }
        if (::write(ready, &answer, 1) != 1)
            answer = 'e';
        char ignored = 0;
        while (answer == 'r' && ::read(stop, &ignored, 1) > 0) {
        }
        fleet.reset();
        ::_exit(0);
    }

    std::vector<pid_t> m_children;
    std::vector<std::string> m_entries;
    int m_stop = -1;
    bool m_failed = false;
};

double residentMb(const char* field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(field, 0) == 0)
            return std::strtod(line.c_str() + std::string(field).size(), nullptr) / 1024.0;
    }
    return 0;
}

// The scratch folders the window writes into, as the tests' isolation script makes them.
void useScratchHome(const QString& root)
{
    for (const char* name : {"home", "config", "data", "cache", "state", "runtime"})
        QDir(root).mkpath(QString::fromLatin1(name));
    QFile::setPermissions(root + QStringLiteral("/runtime"),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    const auto set = [&root](const char* variable, const char* folder) {
        qputenv(variable, (root + QLatin1Char('/') + QLatin1String(folder)).toLocal8Bit());
    };
    set("HOME", "home");
    set("XDG_CONFIG_HOME", "config");
    set("XDG_DATA_HOME", "data");
    set("XDG_CACHE_HOME", "cache");
    set("XDG_STATE_HOME", "state");
    set("XDG_RUNTIME_DIR", "runtime");
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("GSETTINGS_BACKEND", "keyfile");
    qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS",
            "--disable-gpu --disable-background-networking --disable-component-update --no-first-run");
    qunsetenv("XDG_CURRENT_DESKTOP");
    qunsetenv("XDG_SESSION_DESKTOP");
    qunsetenv("VELTRANE_PROXY_STORE");
}

QString describe(const QObject* receiver)
{
    if (!receiver)
        return QStringLiteral("?");
    QString text = QString::fromLatin1(receiver->metaObject()->className());
    if (!receiver->objectName().isEmpty())
        text += QStringLiteral(" '%1'").arg(receiver->objectName());
    if (const QObject* parent = receiver->parent())
        text += QStringLiteral(" in %1").arg(QString::fromLatin1(parent->metaObject()->className()));
    return text;
}

// Times every event the window's thread delivers from its loop, so that a long gap can be put down
// to the event that caused it.
class TimedApplication final : public QApplication
{
public:
    using QApplication::QApplication;

    struct Slow
    {
        double ms;
        double cpuMs; // of the window's thread: the rest went waiting for a core
        int type;
        QString receiver;
    };

    bool notify(QObject* receiver, QEvent* event) override
    {
        if (m_depth > 0 || !m_recording)
            return deliver(receiver, event);
        const int type = event->type(); // the event may be gone after delivery
        QElapsedTimer clock;
        clock.start();
        const double cpuBefore = threadCpuMs();
        const bool handled = deliver(receiver, event);
        const double ms = static_cast<double>(clock.nsecsElapsed()) / 1e6;
        const double cpuMs = threadCpuMs() - cpuBefore;
        m_busyMs += ms;
        m_busyCpuMs += cpuMs;
        if (ms >= 5)
            m_slow.push_back({ms, cpuMs, type, describe(receiver)});
        return handled;
    }

    static double threadCpuMs()
    {
        timespec t{};
        ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
    }

    // Time spent delivering events since the last call: wall clock and the thread's own CPU.
    std::pair<double, double> takeBusy()
    {
        const std::pair<double, double> busy{m_busyMs, m_busyCpuMs};
        m_busyMs = m_busyCpuMs = 0;
        return busy;
    }

    void record(bool on)
    {
        m_recording = on;
        if (on)
            m_slow.clear();
    }

    std::vector<Slow> slowest(std::size_t count)
    {
        std::sort(m_slow.begin(), m_slow.end(), [](const Slow& a, const Slow& b) { return a.ms > b.ms; });
        return {m_slow.begin(), m_slow.begin() + static_cast<std::ptrdiff_t>(std::min(count, m_slow.size()))};
    }

private:
    bool deliver(QObject* receiver, QEvent* event)
    {
        ++m_depth;
        const bool handled = QApplication::notify(receiver, event);
        --m_depth;
        return handled;
    }

    int m_depth = 0;
    bool m_recording = false;
    double m_busyMs = 0;
    double m_busyCpuMs = 0;
    std::vector<Slow> m_slow;
};

// A 10 ms timer on the window's thread; each tick notes the time.
class StallMeter
{
public:
    explicit StallMeter(TimedApplication& app) : m_app(app)
    {
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(10);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { tick(); });
        m_clock.start();
    }

    void start()
    {
        m_ticks.clear();
        m_busy.clear();
        m_app.takeBusy();
        m_ticks.push_back(m_clock.nsecsElapsed());
        m_timer.start();
    }

    // The gaps between ticks since start(), the last one closed now, in milliseconds.
    std::vector<double> stop()
    {
        m_timer.stop();
        tick();
        std::vector<double> gaps;
        for (std::size_t i = 1; i < m_ticks.size(); ++i)
            gaps.push_back(static_cast<double>(m_ticks[i] - m_ticks[i - 1]) / 1e6);
        return gaps;
    }

    // What the window's thread did inside gap i (wall, CPU), as the events it delivered tell.
    std::pair<double, double> busyIn(std::size_t gap) const { return m_busy[gap]; }

private:
    void tick()
    {
        m_ticks.push_back(m_clock.nsecsElapsed());
        m_busy.push_back(m_app.takeBusy());
    }

    TimedApplication& m_app;
    QTimer m_timer;
    QElapsedTimer m_clock;
    std::vector<qint64> m_ticks;
    std::vector<std::pair<double, double>> m_busy;
};

double percentile(std::vector<double> values, double p)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const auto at = static_cast<std::size_t>(p * static_cast<double>(values.size() - 1) + 0.5);
    return values[std::min(at, values.size() - 1)];
}

double largest(const std::vector<double>& values)
{
    return values.empty() ? 0 : *std::max_element(values.begin(), values.end());
}

std::size_t largestAt(const std::vector<double>& values)
{
    return static_cast<std::size_t>(std::max_element(values.begin(), values.end()) - values.begin());
}

// Runs the window's event loop for a while.
void runFor(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

bool runUntil(const std::function<bool()>& condition, int ms)
{
    QElapsedTimer clock;
    clock.start();
    while (!condition()) {
        if (clock.elapsed() > ms)
            return false;
        runFor(20);
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    const Options options = parse(argc, argv);
    QTemporaryDir scratch;
    if (!scratch.isValid()) {
        std::fprintf(stderr, "no scratch folder: %s\n", qUtf8Printable(scratch.errorString()));
        return 1;
    }
    useScratchHome(scratch.path());

    // The fleet: 127.(60+k).y.z, every part 1..255, each on a port of its own choosing (a fixed one may
    // still be held by the last run's closed connections).
    std::vector<FakeProxySetup> setups;
    setups.reserve(options.entries);
    for (std::size_t i = 0; i < options.entries; ++i) {
        const std::size_t z = i % 255 + 1, y = i / 255 % 255 + 1, x = 60 + i / 65025;
        setups.push_back({"127." + std::to_string(x) + "." + std::to_string(y) + "." + std::to_string(z), 0,
                          Mix[i % Mix.size()]});
    }
    const FleetProcesses fleet(setups, options.slowDelayMs, scratch.path());
    if (fleet.failed()) {
        std::fprintf(stderr, "the fleet did not start\n");
        return 1;
    }
    const std::vector<std::string>& entries = fleet.entries();

    TestStores::UseMemoryStore(); // the desktop's proxy stays as it is
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    TimedApplication app(argc, argv);
    QCoreApplication::setApplicationName(AppName);
    {
        QSettings settings(QSettings::IniFormat, QSettings::UserScope, AppName, AppName);
        settings.setValue(QStringLiteral("Check/CheckUrl"), QStringLiteral("http://veltrane.invalid/"));
        settings.setValue(QStringLiteral("Check/ExpectedText"), QString::fromStdString(PageText));
        settings.setValue(QStringLiteral("Check/TimeoutSeconds"), options.timeoutSeconds);
        settings.setValue(QStringLiteral("Check/MaxSockets"), options.maxSockets);
    }
    // The pane's pages stay on loopback, on a closed port.
    WebAddresses::SetHosts(AppName, QStringLiteral("127.0.0.1:9"), QStringLiteral("127.0.0.1:9"));
    MessageBox::setHandler([](const MessageBox::Call&) { return MessageBox::Answer::Ok; });

    BackupFile file;
    file.readPath = file.writePath = scratch.filePath(QStringLiteral("proxy_backup.txt"));
    file.fallbackPath = scratch.filePath(QStringLiteral("fallback/proxy_backup.txt"));
    file.setAsidePath = scratch.filePath(BackupFile::setAsideName());
    {
        QFile backup(file.readPath);
        if (!backup.open(QIODevice::WriteOnly))
            return 1;
        for (const std::string& entry : entries)
            backup.write(QByteArray::fromStdString(entry) + "\r\n");
    }
    auto context = std::make_unique<AppContext>(AppName, file);

    // Time spent by the views on each batch of results: from the first to the last receiver of the
    // results' signal (the window's table connects in between).
    QElapsedTimer viewClock;
    viewClock.start();
    qint64 viewStart = 0;
    double viewCpuStart = 0;
    std::vector<double> viewMs, viewCpuMs;
    QObject::connect(context->checkResults(), &CheckResults::changed, [&] {
        viewStart = viewClock.nsecsElapsed();
        viewCpuStart = TimedApplication::threadCpuMs();
    });

    auto* window = new frmMain(context.get());
    window->Form_Load();
    if (!window->isVisible())
        window->showMaximized();
    QObject::connect(context->checkResults(), &CheckResults::changed, [&] {
        viewMs.push_back(static_cast<double>(viewClock.nsecsElapsed() - viewStart) / 1e6);
        viewCpuMs.push_back(TimedApplication::threadCpuMs() - viewCpuStart);
    });
    // The pane's first page fails on its closed port and the error turns the proxy off: let that
    // happen before the measurement.
    if (!runUntil([&] { return window->log()->lines().contains(QStringLiteral("=> Disable proxy..")); },
                  60000))
        std::fprintf(stderr, "note: the pane's first page never failed; measuring anyway\n");
    runFor(1000);
    const double windowMb = residentMb("VmRSS:");
    const int rows = window->lstView()->model()->rowCount();

    // ---- The check ----
    StallMeter meter(app);
    QEventLoop checking;
    QAction* checkAll = window->findChild<QAction*>(QStringLiteral("mnuCheckAll"));
    // "Stop Checking" is enabled while the check runs and disabled when it has ended.
    QAction* stopCheck = window->findChild<QAction*>(QStringLiteral("mnuStopCheck"));
    QObject::connect(stopCheck, &QAction::enabledChanged, &checking, [&checking](bool on) {
        if (!on)
            checking.quit();
    });
    QElapsedTimer wall;
    app.record(true);
    meter.start();
    QTimer::singleShot(0, [&] {
        wall.start();
        checkAll->trigger();
    });
    QTimer::singleShot(10 * 60 * 1000, &checking, &QEventLoop::quit); // a bound, never reached
    checking.exec();
    const double wallSeconds = static_cast<double>(wall.nsecsElapsed()) / 1e9;
    const std::vector<double> checkGaps = meter.stop();
    const std::pair<double, double> checkStallBusy = meter.busyIn(largestAt(checkGaps));
    app.record(false);
    const std::vector<double> checkViewMs = viewMs, checkViewCpuMs = viewCpuMs;
    if (window->health()->isChecking()) {
        std::fprintf(stderr, "the check did not end within 10 minutes\n");
        return 1;
    }
    std::vector<TimedApplication::Slow> checkSlow = app.slowest(6);

    std::size_t working = 0, asExpected = 0;
    for (std::size_t i = 0; i < setups.size(); ++i) {
        const veltrane::CheckResult* r = context->checkResults()->find(entries[i]);
        working += r && r->working();
        asExpected += r && r->outcome == expectedOutcome(setups[i].behaviour);
    }
    std::size_t expectedWorking = 0;
    for (const FakeProxySetup& setup : setups)
        expectedWorking += expectedOutcome(setup.behaviour) == veltrane::CheckOutcome::Working;
    runFor(500);

    // ---- The sort by Speed, as header clicks: ascending, then descending ----
    QHeaderView* header = window->lstView()->header();
    std::vector<double> sortGaps, sortCallMs;
    std::pair<double, double> sortStallBusy{0, 0};
    QString firstSpeed;
    app.record(true);
    for (int click = 0; click < 2; ++click) {
        meter.start();
        QTimer::singleShot(0, [&] {
            QElapsedTimer call;
            call.start();
            emit header->sectionClicked(ProxyTableModel::SpeedColumn);
            sortCallMs.push_back(static_cast<double>(call.nsecsElapsed()) / 1e6);
        });
        runFor(400); // the repaint after the sort belongs to it
        const std::vector<double> gaps = meter.stop();
        if (largest(gaps) > largest(sortGaps))
            sortStallBusy = meter.busyIn(largestAt(gaps));
        if (click == 0)
            firstSpeed = window->lstView()->model()->index(0, ProxyTableModel::SpeedColumn).data().toString();
        sortGaps.insert(sortGaps.end(), gaps.begin(), gaps.end());
    }
    app.record(false);
    std::vector<TimedApplication::Slow> sortSlow = app.slowest(6);

    // Where the time goes, piece by piece, on the window's thread but outside its loop.
    // Wall clock and the thread's CPU: on a busy machine the two part ways.
    struct Took
    {
        double ms;
        double cpuMs;
    };
    const auto timed = [](const std::function<void()>& work) {
        QElapsedTimer clock;
        clock.start();
        const double cpu = TimedApplication::threadCpuMs();
        work();
        return Took{static_cast<double>(clock.nsecsElapsed()) / 1e6, TimedApplication::threadCpuMs() - cpu};
    };
    // The same sort in a table model no view shows: the model's own share of a click.
    ProxyTableModel bare(context->proxyList(), context->checkResults());
    const Took bareSort = timed([&] { bare.sort(ProxyTableModel::SpeedColumn, Qt::AscendingOrder); });
    // What the sort's keys cost: each entry's text made and looked up among the results.
    std::size_t found = 0;
    const Took lookup = timed([&] {
        const veltrane::ProxyList& list = context->proxyList()->list();
        for (std::size_t i = 0; i < list.size(); ++i)
            found += context->checkResults()->find(list.proxyText(i)) != nullptr;
    });
    // What the view does with a batch's signal: over every row, as the table sends it, and over the
    // rows on screen only (the signal sent from here, as the table would).
    QAbstractItemModel* table = window->lstView()->model();
    const QRect screen = window->lstView()->viewport()->rect();
    const int firstShown = std::max(0, window->lstView()->indexAt(screen.topLeft()).row());
    const QModelIndex lastIndex = window->lstView()->indexAt(QPoint(0, screen.bottom()));
    const int lastShown = lastIndex.isValid() ? lastIndex.row() : table->rowCount() - 1;
    const Took allRows = timed([&] {
        emit table->dataChanged(table->index(0, ProxyTableModel::StatusColumn),
                                table->index(table->rowCount() - 1, ProxyTableModel::CheckedColumn));
    });
    const Took shownRows = timed([&] {
        emit table->dataChanged(table->index(firstShown, ProxyTableModel::StatusColumn),
                                table->index(lastShown, ProxyTableModel::CheckedColumn));
    });
    // The sort with its keys at hand (one result per list row kept beside the list): what is left.
    std::vector<double> keys;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const veltrane::CheckResult* r = context->checkResults()->find(entries[i]);
        keys.push_back(r && r->ttfbMs ? *r->ttfbMs : 1e300);
    }
    const Took keyedSort = timed([&] {
        std::vector<int> order(keys.size());
        std::iota(order.begin(), order.end(), 0);
        std::stable_sort(order.begin(), order.end(), [&keys](int a, int b) {
            return keys[static_cast<std::size_t>(a)] < keys[static_cast<std::size_t>(b)];
        });
    });
    // The results file written as the end of a check writes it, here into a file of its own.
    std::vector<veltrane::CheckResult> all;
    for (const std::string& entry : entries) {
        if (const veltrane::CheckResult* r = context->checkResults()->find(entry))
            all.push_back(*r);
    }
    const veltrane::CheckResultsFile resultsFile(
        scratch.filePath(QStringLiteral("results-copy.tsv")).toStdString());
    const Took firstSave = timed([&] { resultsFile.merge(all); });
    // A later check's save reads the last one back first.
    const Took secondSave = timed([&] { resultsFile.merge(all); });

    window->closeQuietly();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    context.reset();
    MessageBox::setHandler({});

    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    const double peakMb = static_cast<double>(usage.ru_maxrss) / 1024.0;
    const auto verdict = [](double ms) {
        return ms < 50 ? "MET" : "MISSED";
    };
    const double checkStall = largest(checkGaps), sortStall = largest(sortGaps);

    std::printf("entries in the list               %d\n", rows);
    std::printf(
        "working found                     %zu (the fleet has %zu; %zu of %zu classified as it behaves)\n",
        working, expectedWorking, asExpected, setups.size());
    std::printf("check wall time                   %.1f s (timeout %s s, cap %s sockets)\n", wallSeconds,
                qUtf8Printable(options.timeoutSeconds), qUtf8Printable(options.maxSockets));
    std::printf("longest stall during the check    %.1f ms (goal: under 50 ms) %s; events in it: %.1f ms, "
                "%.1f ms of it on the CPU\n",
                checkStall, verdict(checkStall), checkStallBusy.first, checkStallBusy.second);
    std::printf("99th percentile gap, check        %.1f ms (%zu ticks)\n", percentile(checkGaps, 0.99),
                checkGaps.size());
    std::printf("longest stall during the sort     %.1f ms (goal: under 50 ms) %s; events in it: %.1f ms, "
                "%.1f ms of it on the CPU\n",
                sortStall, verdict(sortStall), sortStallBusy.first, sortStallBusy.second);
    std::printf("99th percentile gap, sort         %.1f ms (%zu ticks)\n", percentile(sortGaps, 0.99),
                sortGaps.size());
    std::printf("sort by Speed, the call itself    %.1f ms ascending, %.1f ms descending (fastest: %s)\n",
                sortCallMs.size() > 0 ? sortCallMs[0] : 0.0, sortCallMs.size() > 1 ? sortCallMs[1] : 0.0,
                qUtf8Printable(firstSpeed));
    std::printf(
        "  the model alone                 %.1f ms, CPU %.1f ms (the same sort in a table model no view "
        "shows); its keys' lookups %.1f ms, CPU %.1f ms (%zu found)\n",
        bareSort.ms, bareSort.cpuMs, lookup.ms, lookup.cpuMs, found);
    std::printf("  the order alone, keys at hand   %.1f ms, CPU %.1f ms (a stable sort of %zu numbers)\n",
                keyedSort.ms, keyedSort.cpuMs, keys.size());
    std::printf(
        "one batch's signal in the view    %.1f ms, CPU %.1f ms over every row; %.1f ms, CPU %.1f ms over "
        "the %d rows on screen\n",
        allRows.ms, allRows.cpuMs, shownRows.ms, shownRows.cpuMs, lastShown - firstShown + 1);
    std::printf(
        "results file save, %zu results   %.1f ms, CPU %.1f ms new; %.1f ms, CPU %.1f ms over the last "
        "one (done on a thread of its own at the check's end)\n",
        all.size(), firstSave.ms, firstSave.cpuMs, secondSave.ms, secondSave.cpuMs);
    std::printf(
        "views' share of each result batch %.1f ms at most (CPU %.1f ms), %.1f ms in all (CPU %.1f ms; "
        "%zu batches)\n",
        largest(checkViewMs), largest(checkViewCpuMs),
        std::accumulate(checkViewMs.begin(), checkViewMs.end(), 0.0),
        std::accumulate(checkViewCpuMs.begin(), checkViewCpuMs.end(), 0.0), checkViewMs.size());
    std::printf(
        "peak RSS of the window's process  %.0f MB (%.0f MB with the window loaded, before the check; "
        "the fleet runs in %zu processes of its own)\n",
        peakMb, windowMb, fleet.processes());
    const auto show = [](const std::vector<TimedApplication::Slow>& slow, const char* phase) {
        if (slow.empty())
            return;
        std::printf("slowest events %s (QEvent type, receiver):\n", phase);
        for (const TimedApplication::Slow& s : slow)
            std::printf("  %8.1f ms (CPU %6.1f ms)  %4d  %s\n", s.ms, s.cpuMs, s.type,
                        qUtf8Printable(s.receiver));
    };
    show(checkSlow, "during the check");
    show(sortSlow, "during the sort");
    return 0;
}
