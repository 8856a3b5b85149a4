#pragma once

#include <windows.h>

#include <utility>

namespace marlowen {

// A kernel handle closed when it goes out of scope. Both null and INVALID_HANDLE_VALUE mean
// "none", because the system's calls use one or the other for failure.
class Handle {
  public:
    Handle() = default;
    explicit Handle(HANDLE handle) : m_handle(handle) {}
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    Handle(Handle&& other) noexcept : m_handle(std::exchange(other.m_handle, nullptr)) {}
    Handle& operator=(Handle&& other) noexcept {
        if (this != &other) reset(std::exchange(other.m_handle, nullptr));
        return *this;
    }
    ~Handle() { reset(); }

    bool valid() const { return m_handle != nullptr && m_handle != INVALID_HANDLE_VALUE; }
    HANDLE get() const { return m_handle; }
    void reset(HANDLE handle = nullptr) {
        if (valid()) CloseHandle(m_handle);
        m_handle = handle;
    }
    // Closes now and tells whether the system accepted it.
    bool close() {
        const bool ok = !valid() || CloseHandle(m_handle) != 0;
        m_handle = nullptr;
        return ok;
    }

  private:
    HANDLE m_handle = nullptr;
};

}  // namespace marlowen
