/*
 * Keeps two newest-first lists of at most 200 addresses each; a repeated address moves to the
 * front instead of appearing twice, and a blank one is ignored.
 */
#include "browser/AddressHistory.h"

namespace {

constexpr int MaxEntries = 200;

} // namespace

void AddressHistory::addTyped(const QString& address)
{
    addTo(m_typed, address);
}

void AddressHistory::addVisited(const QString& address)
{
    addTo(m_visited, address);
}

void AddressHistory::addTo(QStringList& list, const QString& address)
{
    if (address.trimmed().isEmpty())
        return;
    list.removeAll(address);
    list.prepend(address);
    while (list.size() > MaxEntries)
        list.removeLast();
}
