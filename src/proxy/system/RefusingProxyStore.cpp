/*
 * Fails each apply() while counting it; the error text stays empty until the first attempt.
 */
#include "proxy/system/RefusingProxyStore.h"

namespace veltrane {

bool RefusingProxyStore::apply(const ProxyOptionList& /*list*/)
{
    ++m_applies;
    return false;
}

std::string RefusingProxyStore::lastError() const
{
    return m_applies > 0 ? "the store refuses every change" : std::string();
}

} // namespace veltrane
