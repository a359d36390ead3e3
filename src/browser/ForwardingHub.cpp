/*
 * Keeps the route and its generation under one mutex, so a reader gets a matching pair, and counts
 * places without a lock.
 */
#include "browser/ForwardingHub.h"

ForwardingHub::Route ForwardingHub::route() const
{
    std::lock_guard lock(m_routeMutex);
    return m_route;
}

void ForwardingHub::setUpstream(std::optional<veltrane::ProxyEndpoint> upstream)
{
    std::lock_guard lock(m_routeMutex);
    m_route.upstream = std::move(upstream);
    ++m_route.generation;
}

void ForwardingHub::report(const Outcome& outcome) const
{
    if (m_outcomeHandler)
        m_outcomeHandler(outcome);
}

bool ForwardingHub::takePlace()
{
    // A failed exchange reloads the count, so the limit is checked again before each new try.
    std::size_t taken = m_places.load();
    do {
        if (taken >= m_limits.maxConnections)
            return false;
    } while (!m_places.compare_exchange_weak(taken, taken + 1));
    return true;
}
