#pragma once

#include <mutex>

#include "account/services.hpp"

namespace marlowen {

// The system's preferred generator; should it fail, the older RtlGenRandom.
class Win32Random final : public RandomSource {
  public:
    bool fill(std::span<std::uint8_t> out) override;

    // Each source on its own, so that both can be proven to work.
    static bool fill_preferred(std::span<std::uint8_t> out);
    static bool fill_legacy(std::span<std::uint8_t> out);
};

// SHA-256 from the system's cryptography primitives. Safe to use from several threads at once.
class Win32Sha256 final : public Sha256 {
  public:
    Win32Sha256() = default;
    Win32Sha256(const Win32Sha256&) = delete;
    Win32Sha256& operator=(const Win32Sha256&) = delete;
    ~Win32Sha256() override;

    std::optional<std::array<std::uint8_t, 32>> digest(std::string_view bytes) override;

  private:
    // The algorithm provider, opened on first use and kept: opening it is the costly part.
    void* provider();

    std::mutex m_mutex;
    void* m_provider = nullptr;  // BCRYPT_ALG_HANDLE
};

}  // namespace marlowen
