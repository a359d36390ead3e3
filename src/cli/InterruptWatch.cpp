/*
 * Swaps the handlers of three signals for one that only records the number; the destructor puts
 * them back and raises what was recorded. The saved handlers and the caught number are shared by
 * the whole process. One watch at a time may therefore be alive: a second would save Catch as the
 * earlier handler.
 */
#include "cli/InterruptWatch.h"

#include <csignal>
#include <iterator>

namespace veltrane {

namespace {

volatile std::sig_atomic_t caught = 0;

extern "C" void Catch(int number)
{
    caught = number;
}

#ifdef SIGHUP
constexpr int Watched[] = {SIGINT, SIGTERM, SIGHUP};
#else
constexpr int Watched[] = {SIGINT, SIGTERM, SIGBREAK};
#endif

using Handler = void (*)(int);
Handler before[std::size(Watched)];

} // namespace

InterruptWatch::InterruptWatch()
{
    caught = 0;
    for (std::size_t i = 0; i < std::size(Watched); ++i) {
        before[i] = std::signal(Watched[i], Catch);
        // A signal the process was started to ignore stays ignored.
        if (before[i] == SIG_IGN)
            std::signal(Watched[i], SIG_IGN);
    }
}

InterruptWatch::~InterruptWatch()
{
    for (std::size_t i = 0; i < std::size(Watched); ++i)
        std::signal(Watched[i], before[i] == SIG_ERR ? SIG_DFL : before[i]);
    // Raised only after the handlers are back, so that the signal meets its earlier handling and
    // not Catch.
    if (caught != 0)
        std::raise(caught);
}

bool InterruptWatch::interrupted() const
{
    return caught != 0;
}

} // namespace veltrane
