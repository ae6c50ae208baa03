#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>

namespace keldra::devserver {

// Signs and checks the storage addresses handed out for uploads: an HMAC-SHA256, under a secret made
// fresh for each server, of the object path and the expiry time.
class UploadSigner {
public:
    using Clock = std::function<std::chrono::system_clock::time_point()>;

    static constexpr std::chrono::seconds lifetime{15 * 60};

    explicit UploadSigner(Clock clock);

    // A storage key: relative, segments separated by "/", none empty, "." or "..", no NUL or backslash.
    static bool isSafeObjectPath(const std::string& path);

    // "<encoded path>?expires=<unix seconds>&signature=<hex>", for an address under "/storage/".
    // Throws std::invalid_argument for an unsafe path.
    std::string signedTarget(const std::string& objectPath) const;
    // The same for an address handed out for reading (the audio of a memory), valid for the read
    // lifetime: `lifetime` until set.
    std::string signedReadTarget(const std::string& objectPath) const;
    void setReadLifetime(std::chrono::seconds lifetime);
    bool verify(const std::string& objectPath, const std::string& expires, const std::string& signature) const;

private:
    std::string signature(const std::string& objectPath, const std::string& expires) const;
    std::string signedTarget(const std::string& objectPath, std::chrono::seconds validFor) const;

    Clock clock_;
    std::string secret_;
    std::atomic<std::int64_t> readLifetimeSeconds_{lifetime.count()};
};

} // namespace keldra::devserver
