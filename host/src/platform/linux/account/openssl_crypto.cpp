/*
 * Supplies random bytes and SHA-256 digests through OpenSSL for the account code.
 */
#include "platform/linux/account/openssl_crypto.hpp"

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <climits>

namespace marlowen {

bool OpenSslRandom::fill(std::span<std::uint8_t> out) {
    // RAND_bytes takes an int length, so larger requests are refused and not truncated.
    if (out.size() > static_cast<std::size_t>(INT_MAX)) return false;
    return RAND_bytes(out.data(), static_cast<int>(out.size())) == 1;
}

std::optional<std::array<std::uint8_t, 32>> OpenSslSha256::digest(std::string_view bytes) {
    std::array<std::uint8_t, 32> digest{};
    unsigned int length = 0;
    if (EVP_Digest(bytes.data(), bytes.size(), digest.data(), &length, EVP_sha256(), nullptr) !=
            1 ||
        length != digest.size()) {
        return std::nullopt;
    }
    return digest;
}

}  // namespace marlowen
