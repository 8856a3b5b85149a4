/*
 * Fills buffers with random bytes and computes SHA-256 digests through the system's cryptography
 * calls. Both paths hand the data over in pieces no longer than a ULONG can count. Random filling
 * tries the system-preferred generator first and falls back to RtlGenRandom. The SHA-256 object
 * opens its algorithm provider once, under a mutex, keeps it until it is destroyed, and makes a
 * fresh hash object for each digest.
 */
#include "platform/windows/win32/win32_crypto.hpp"

#include <windows.h>
// After windows.h: these headers rely on its types.
#include <bcrypt.h>
#include <ntsecapi.h>

#include <algorithm>
#include <limits>

namespace marlowen {
namespace {

// The most one call accepts: with a 32-bit ULONG, a 5 GiB buffer goes in two calls, 4294967295
// bytes and then 1073741825.
constexpr std::size_t kMaxChunk = std::numeric_limits<ULONG>::max();

// NTSTATUS errors have the high bit set, so they are negative; success and informational codes are
// zero or positive.
bool succeeded(NTSTATUS status) { return status >= 0; }

// The system calls take a ULONG length; larger buffers go in pieces.
template <typename Call>
bool fill_in_chunks(std::span<std::uint8_t> out, Call call) {
    // An empty span makes no call and counts as success; the first failed piece stops the loop and
    // leaves the rest unfilled.
    while (!out.empty()) {
        const std::size_t chunk = std::min(out.size(), kMaxChunk);
        if (!call(out.data(), static_cast<ULONG>(chunk))) return false;
        out = out.subspan(chunk);
    }
    return true;
}

}  // namespace

bool Win32Random::fill_preferred(std::span<std::uint8_t> out) {
    return fill_in_chunks(out, [](std::uint8_t* data, ULONG size) {
        return succeeded(BCryptGenRandom(nullptr, data, size, BCRYPT_USE_SYSTEM_PREFERRED_RNG));
    });
}

bool Win32Random::fill_legacy(std::span<std::uint8_t> out) {
    return fill_in_chunks(
        out, [](std::uint8_t* data, ULONG size) { return RtlGenRandom(data, size) != FALSE; });
}

bool Win32Random::fill(std::span<std::uint8_t> out) {
    // The legacy source refills the whole buffer, not only the pieces the preferred one left.
    return fill_preferred(out) || fill_legacy(out);
}

Win32Sha256::~Win32Sha256() {
    if (m_provider != nullptr) {
        BCryptCloseAlgorithmProvider(static_cast<BCRYPT_ALG_HANDLE>(m_provider), 0);
    }
}

void* Win32Sha256::provider() {
    const std::lock_guard lock(m_mutex);
    // A failed open leaves the pointer null, so the next call tries again.
    if (m_provider == nullptr) {
        BCRYPT_ALG_HANDLE opened = nullptr;
        if (succeeded(BCryptOpenAlgorithmProvider(&opened, BCRYPT_SHA256_ALGORITHM, nullptr, 0))) {
            m_provider = opened;
        }
    }
    return m_provider;
}

std::optional<std::array<std::uint8_t, 32>> Win32Sha256::digest(std::string_view bytes) {
    auto* algorithm = static_cast<BCRYPT_ALG_HANDLE>(provider());
    if (algorithm == nullptr) return std::nullopt;
    // The system keeps the hash object's memory itself when given none.
    BCRYPT_HASH_HANDLE hash = nullptr;
    if (!succeeded(BCryptCreateHash(algorithm, &hash, nullptr, 0, nullptr, 0, 0))) {
        return std::nullopt;
    }
    std::string_view rest = bytes;
    bool hashed = true;
    // Stops at the first failed piece; empty input feeds nothing and still finishes to the digest
    // of no bytes.
    while (hashed && !rest.empty()) {
        const std::size_t chunk = std::min(rest.size(), kMaxChunk);
        // BCryptHashData only reads its input; the parameter lacks const.
        auto* data = reinterpret_cast<PUCHAR>(const_cast<char*>(rest.data()));
        hashed = succeeded(BCryptHashData(hash, data, static_cast<ULONG>(chunk), 0));
        rest.remove_prefix(chunk);
    }
    std::array<std::uint8_t, 32> digest{};
    hashed = hashed &&
             succeeded(BCryptFinishHash(hash, digest.data(), static_cast<ULONG>(digest.size()), 0));
    // Once created, the hash object is destroyed on every path, failed or not.
    BCryptDestroyHash(hash);
    if (!hashed) return std::nullopt;
    return digest;
}

}  // namespace marlowen
