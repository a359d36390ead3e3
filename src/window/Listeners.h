#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <utility>

namespace veltrane::window {

// Callbacks of several windows on one shared object. A listener may remove itself (or another) while
// being called: each call goes over a copy of the set taken when the call began.
template <typename... Args> class Listeners final
{
public:
    using Id = std::size_t;

    Id add(std::function<void(Args...)> listener)
    {
        m_listeners.emplace(++m_last, std::move(listener));
        return m_last;
    }
    void remove(Id id) { m_listeners.erase(id); }

    void operator()(Args... args) const
    {
        const auto listeners = m_listeners;
        for (const auto& [id, listener] : listeners) {
            if (m_listeners.count(id))
                listener(args...);
        }
    }

private:
    std::map<Id, std::function<void(Args...)>> m_listeners;
    Id m_last = 0;
};

} // namespace veltrane::window
