#pragma once

#include <utility>

#include <windows.h>

namespace win32 {

// A COM pointer: released when it goes, AddRef'd when copied.
template <typename T> class ComPtr final
{
public:
    ComPtr() = default;
    ComPtr(const ComPtr& other) : m_p(other.m_p) { AddRef(); }
    ComPtr& operator=(const ComPtr& other)
    {
        ComPtr copy(other);
        std::swap(m_p, copy.m_p);
        return *this;
    }
    ~ComPtr() { Reset(); }

    T* Get() const { return m_p; }
    T* operator->() const { return m_p; }
    explicit operator bool() const { return m_p != nullptr; }
    // For the calls that hand out a new reference.
    T** Put()
    {
        Reset();
        return &m_p;
    }
    void** PutVoid() { return reinterpret_cast<void**>(Put()); }
    void Reset()
    {
        if (m_p != nullptr)
            m_p->Release();
        m_p = nullptr;
    }

private:
    void AddRef()
    {
        if (m_p != nullptr)
            m_p->AddRef();
    }
    T* m_p = nullptr;
};

} // namespace win32
