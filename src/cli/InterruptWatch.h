#pragma once

namespace veltrane {

// While alive, an interrupt (SIGINT, SIGTERM, SIGHUP; Ctrl+C or Ctrl+Break on Windows) only sets a
// flag, so that a write in progress can stop at a safe point and clean up after itself. When it ends,
// an interrupt that came is delivered again as the process's own death, as if it had never been held.
class InterruptWatch final
{
public:
    InterruptWatch();
    ~InterruptWatch();
    InterruptWatch(const InterruptWatch&) = delete;
    InterruptWatch& operator=(const InterruptWatch&) = delete;

    bool interrupted() const;
};

} // namespace veltrane
