#pragma once

namespace veltrane {

// The progress bar's range as the browser's progress reports drive it: the minimum stays 0, values
// are single-precision, and a refused value leaves the earlier one in place.
class ProgressRange
{
public:
    ProgressRange() = default;
    // Starts from what a bar shows; the value is pulled into the range if needed.
    ProgressRange(float max, float value);

    float max() const { return m_max; }
    float value() const { return m_value; }

    // Refused when not above the minimum. A new maximum below the position pulls the position
    // down to it, so the bar never shows more than full.
    bool setMax(float max);
    // Refused outside minimum..maximum (the -1 that marks the end of a download, for one).
    bool setValue(float value);

    // One progress report: the maximum first, then the position, each step on its own.
    void report(int progress, int progressMax);

private:
    float m_max = 100.0f;
    float m_value = 0.0f;
};

} // namespace veltrane
