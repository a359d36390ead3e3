#include "app/LastResort.h"

#include "app/AppContext.h"
#include "app/modProxy.h"
#include "browser/ForwardingProxy.h"

#include <QtGlobal>

#include <atomic>
#include <cstdlib>
#include <exception>

namespace {

std::atomic<AppContext*> g_context{nullptr};
std::atomic_flag g_ran = ATOMIC_FLAG_INIT;
QtMessageHandler g_previousHandler = nullptr;
std::terminate_handler g_previousTerminate = nullptr;

void runOnce()
{
    AppContext* context = g_context.load();
    if (!context || g_ran.test_and_set())
        return;
    context->endWithoutWindows();
}

void onExit()
{
    runOnce();
}

void onTerminate()
{
    runOnce();
    if (g_previousTerminate)
        g_previousTerminate();
    std::abort();
}

void onMessage(QtMsgType type, const QMessageLogContext& where, const QString& text)
{
    // A fatal message aborts the process right after its handler returns.
    if (type == QtFatalMsg)
        runOnce();
    if (g_previousHandler)
        g_previousHandler(type, where, text);
}

} // namespace

LastResort::LastResort(AppContext* context)
{
    // What the handler uses must outlive it: objects made before the handler is registered are
    // destroyed after it runs at exit.
    modProxy::HasDesktopStore();
    ForwardingProxy::instance();
    static const bool registered = [] {
        std::atexit(onExit);
        std::at_quick_exit(onExit);
        return true;
    }();
    Q_UNUSED(registered);
    g_ran.clear();
    g_context = context;
    g_previousTerminate = std::set_terminate(onTerminate);
    g_previousHandler = qInstallMessageHandler(onMessage);
}

void LastResort::comeFirstAtExit()
{
    std::atexit(onExit);
}

LastResort::~LastResort()
{
    disarm();
}

void LastResort::disarm()
{
    if (!g_context.exchange(nullptr))
        return;
    qInstallMessageHandler(g_previousHandler);
    std::set_terminate(g_previousTerminate);
}
