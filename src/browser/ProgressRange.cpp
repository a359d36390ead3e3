/*
 * Keeps a position between 0 and a positive maximum; a refused maximum or position leaves the
 * earlier one standing.
 */
#include "browser/ProgressRange.h"

#include <algorithm>

namespace veltrane {

ProgressRange::ProgressRange(float max, float value)
{
    setMax(max);
    if (!setValue(value))
        m_value = value < 0.0f ? 0.0f : m_max;
}

bool ProgressRange::setMax(float max)
{
    // Written as a negation so that NaN, which fails every comparison, is refused too.
    if (!(max > 0.0f))
        return false;
    m_max = max;
    m_value = std::min(m_value, m_max);
    return true;
}

bool ProgressRange::setValue(float value)
{
    if (!(value >= 0.0f && value <= m_max))
        return false;
    m_value = value;
    return true;
}

void ProgressRange::report(int progress, int progressMax)
{
    setMax(static_cast<float>(progressMax));
    setValue(static_cast<float>(progress));
}

} // namespace veltrane
