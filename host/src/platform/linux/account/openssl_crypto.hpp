#pragma once

#include "account/services.hpp"

namespace marlowen {

// Random bytes from OpenSSL's generator, seeded by the system.
class OpenSslRandom final : public RandomSource {
  public:
    bool fill(std::span<std::uint8_t> out) override;
};

class OpenSslSha256 final : public Sha256 {
  public:
    std::optional<std::array<std::uint8_t, 32>> digest(std::string_view bytes) override;
};

}  // namespace marlowen
