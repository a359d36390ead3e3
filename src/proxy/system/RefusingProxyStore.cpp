#include "proxy/system/RefusingProxyStore.h"

namespace veltrane {

bool RefusingProxyStore::apply(const ProxyOptionList& /*list*/)
{
    ++m_applies;
    return false;
}

QString RefusingProxyStore::lastError() const
{
    return m_applies > 0 ? QStringLiteral("the store refuses every change") : QString();
}

} // namespace veltrane
