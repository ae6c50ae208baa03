#pragma once

#include <QByteArray>

#include <cstdint>

namespace keldra {

// The 64-bit FNV-1a hash of the bytes, as published; stable across runs and machines, so that
// colours and shapes derived from it never change.
inline std::uint64_t fnv1a64(const QByteArray& bytes)
{
    std::uint64_t hash = 0xcbf29ce484222325ULL;
    for (const char byte : bytes) {
        hash ^= static_cast<std::uint8_t>(byte);
        hash *= 0x100000001b3ULL;
    }
    return hash;
}

} // namespace keldra
