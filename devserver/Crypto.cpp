/*
 * Wraps OpenSSL's digest, keyed digest and random generator, turning a reported failure into
 * std::runtime_error and digests into lower-case hex. Sha256 takes any number of add() calls and
 * then one hex(), which ends the digest. New ids are built from the random bytes and the hash.
 */
#include "devserver/Crypto.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>

#include <array>
#include <stdexcept>

namespace keldra::devserver::crypto {

namespace {

// The high half goes first and zeros are kept: byte 0x0a gives "0a", and 32 bytes give 64 digits.
std::string toHex(const unsigned char* bytes, std::size_t size)
{
    static constexpr char digits[] = "0123456789abcdef";
    std::string hex;
    hex.reserve(size * 2);
    for (std::size_t i = 0; i < size; ++i) {
        hex.push_back(digits[bytes[i] >> 4]);
        hex.push_back(digits[bytes[i] & 0x0f]);
    }
    return hex;
}

} // namespace

std::string sha256Hex(std::string_view bytes)
{
    std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
    unsigned int size = 0;
    if (EVP_Digest(bytes.data(), bytes.size(), digest.data(), &size, EVP_sha256(), nullptr) != 1)
        throw std::runtime_error("SHA-256 failed");
    return toHex(digest.data(), size);
}

// Keeps the OpenSSL type out of the header. It is freed also when the constructor below throws,
// since context_ is already built by then.
struct Sha256::Context {
    EVP_MD_CTX* digest = EVP_MD_CTX_new();
    ~Context() { EVP_MD_CTX_free(digest); }
};

Sha256::Sha256() : context_(std::make_unique<Context>())
{
    if (context_->digest == nullptr || EVP_DigestInit_ex(context_->digest, EVP_sha256(), nullptr) != 1)
        throw std::runtime_error("SHA-256 failed");
}

// Defaulted here, where Context is complete, as unique_ptr needs for deleting it.
Sha256::~Sha256() = default;

void Sha256::add(std::string_view bytes)
{
    if (EVP_DigestUpdate(context_->digest, bytes.data(), bytes.size()) != 1)
        throw std::runtime_error("SHA-256 failed");
}

std::string Sha256::hex()
{
    std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
    unsigned int size = 0;
    if (EVP_DigestFinal_ex(context_->digest, digest.data(), &size) != 1)
        throw std::runtime_error("SHA-256 failed");
    return toHex(digest.data(), size);
}

std::string hmacSha256Hex(std::string_view key, std::string_view message)
{
    std::array<unsigned char, EVP_MAX_MD_SIZE> mac{};
    unsigned int size = 0;
    const auto* data = reinterpret_cast<const unsigned char*>(message.data());
    if (HMAC(EVP_sha256(), key.data(), static_cast<int>(key.size()), data, message.size(), mac.data(), &size)
        == nullptr)
        throw std::runtime_error("HMAC-SHA256 failed");
    return toHex(mac.data(), size);
}

std::string randomBytes(std::size_t count)
{
    std::string bytes(count, '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char*>(bytes.data()), static_cast<int>(count)) != 1)
        throw std::runtime_error("random generator failed");
    return bytes;
}

bool constantTimeEquals(std::string_view a, std::string_view b)
{
    // Texts of unequal length differ at once; the time is independent of the content, not of the
    // length.
    return a.size() == b.size() && CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

std::string newId(const std::string& prefix)
{
    // The 16 hex digits carry 64 bits; newId("task-") gives "task-" and those digits.
    return prefix + sha256Hex(randomBytes(16)).substr(0, 16);
}

} // namespace keldra::devserver::crypto
