/*
 * Issues storage addresses that carry their own proof and checks them later without a record of
 * what was handed out. Both public signing calls meet in the private signedTarget, which refuses
 * unsafe paths, adds the validity to the clock and signs the path with the expiry text. verify
 * recomputes that HMAC, so it needs the path as it was before encodePath.
 */
#include "devserver/UploadSigner.h"

#include "devserver/Crypto.h"

#include <charconv>
#include <stdexcept>

namespace keldra::devserver {

namespace {

bool isUnreserved(unsigned char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.'
        || c == '_' || c == '~';
}

// Percent-encodes everything but unreserved characters and the "/" between segments.
std::string encodePath(const std::string& path)
{
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string encoded;
    for (const char ch : path) {
        const auto c = static_cast<unsigned char>(ch);
        if (isUnreserved(c) || c == '/') {
            encoded.push_back(ch);
        } else {
            encoded.push_back('%');
            // The high four bits give the first digit and the low four the second, so a space
            // (0x20) becomes "%20".
            encoded.push_back(digits[c >> 4]);
            encoded.push_back(digits[c & 0x0f]);
        }
    }
    return encoded;
}

std::int64_t unixSeconds(std::chrono::system_clock::time_point time)
{
    return std::chrono::duration_cast<std::chrono::seconds>(time.time_since_epoch()).count();
}

} // namespace

// An empty clock falls back to the system clock. Addresses signed by one instance fail in another,
// as each draws its own secret.
UploadSigner::UploadSigner(Clock clock)
    : clock_(clock ? std::move(clock) : Clock([] { return std::chrono::system_clock::now(); }))
    , secret_(crypto::randomBytes(32))
{
}

bool UploadSigner::isSafeObjectPath(const std::string& path)
{
    if (path.empty() || path.find('\0') != std::string::npos || path.find('\\') != std::string::npos)
        return false;
    std::size_t start = 0;
    while (true) {
        const std::size_t slash = path.find('/', start);
        // For the last segment slash is npos, and substr cuts the huge length to the rest of the
        // path.
        const std::string segment = path.substr(start, slash - start);
        if (segment.empty() || segment == "." || segment == "..")
            return false;
        if (slash == std::string::npos)
            return true;
        start = slash + 1;
    }
}

std::string UploadSigner::signedTarget(const std::string& objectPath) const
{
    return signedTarget(objectPath, lifetime);
}

std::string UploadSigner::signedReadTarget(const std::string& objectPath) const
{
    return signedTarget(objectPath, std::chrono::seconds(readLifetimeSeconds_.load()));
}

void UploadSigner::setReadLifetime(std::chrono::seconds lifetime)
{
    readLifetimeSeconds_ = lifetime.count();
}

std::string UploadSigner::signedTarget(const std::string& objectPath, std::chrono::seconds validFor) const
{
    if (!isSafeObjectPath(objectPath))
        throw std::invalid_argument("unsafe storage object path");
    const std::string expires = std::to_string(unixSeconds(clock_() + validFor));
    // The signature covers the raw path; encoding is applied to the address alone.
    return encodePath(objectPath) + "?expires=" + expires + "&signature=" + signature(objectPath, expires);
}

bool UploadSigner::verify(const std::string& objectPath, const std::string& expires, const std::string& signature) const
{
    std::int64_t expiry = 0;
    const auto [end, error] = std::from_chars(expires.data(), expires.data() + expires.size(), expiry);
    // The whole text must be a number, so "123x" is refused.
    if (error != std::errc() || end != expires.data() + expires.size())
        return false;
    // An address is already expired in the very second it names.
    if (unixSeconds(clock_()) >= expiry)
        return false;
    return crypto::constantTimeEquals(signature, this->signature(objectPath, expires));
}

std::string UploadSigner::signature(const std::string& objectPath, const std::string& expires) const
{
    // NUL cannot occur in a safe path, so the message splits back into exactly one (path, expiry).
    return crypto::hmacSha256Hex(secret_, objectPath + '\0' + expires);
}

} // namespace keldra::devserver
