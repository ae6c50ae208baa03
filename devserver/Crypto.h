#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace keldra::devserver::crypto {

// Lower-case hex SHA-256 of the bytes.
std::string sha256Hex(std::string_view bytes);

// SHA-256 of bytes given piece by piece, for bodies too large to hold.
class Sha256 {
public:
    Sha256();
    ~Sha256();
    void add(std::string_view bytes);
    // Lower-case hex; once only.
    std::string hex();

private:
    struct Context;
    std::unique_ptr<Context> context_;
};
// The prefix and 16 random lower-case hex digits.
std::string newId(const std::string& prefix);
// Lower-case hex HMAC-SHA256 of the message under the key.
std::string hmacSha256Hex(std::string_view key, std::string_view message);
// Bytes from the system's cryptographic generator. Throws std::runtime_error.
std::string randomBytes(std::size_t count);
// Comparison whose time does not depend on where the texts differ.
bool constantTimeEquals(std::string_view a, std::string_view b);

} // namespace keldra::devserver::crypto
