#pragma once

#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace keldra::devserver {

class Router;

// The program's update feed at "/macos/updates/appcast.xml", its detached Ed25519 signature at
// "….xml.sig" and the release archives beside them, signed with a key pair of the stand-in's own:
// made on first use and kept as "updates/ed25519.pem" in the data folder, so a fresh folder (each
// test) gets a new one and `scripts/run` keeps its own. Archive addresses use the https scheme and
// the host the request came to. Faults spoil what is served, never what is published.
class StandInUpdates {
public:
    enum class Fault {
        none,
        foreignKey,       // the feed signed by another key
        tamperedFeed,     // one byte of the feed changed after signing
        tamperedArchive,  // one byte of each archive changed after signing
        badArchiveSignature, // the feed gives each archive another archive's signature
        badArchiveLength,    // the feed gives each archive a length one byte short
    };

    struct Release {
        std::string version;      // the build number
        std::string shortVersion; // "2.0"
        std::optional<std::string> channel;
        // Files by path inside the archive; a path may be anything, "../x" included, for faults.
        std::vector<std::pair<std::string, std::string>> files;
        // An entry that is a symbolic link to this target, named "bin/link", for faults.
        std::optional<std::string> symlinkTarget;
        // Plain text the feed gives as the release's notes.
        std::optional<std::string> notes;
    };

    explicit StandInUpdates(std::filesystem::path dataDir);
    ~StandInUpdates();

    // The public key's 32 bytes in Base64, as a build compiles it in.
    std::string publicKeyBase64() const;
    // Builds the release's .tar.xz, signs it and lists it in the feed.
    void publish(const Release& release);
    void withdrawAll();
    void setFault(Fault fault);
    // How many times each archive was fetched.
    int downloads(const std::string& version) const;

    void addRoutes(Router& router);

    // A release of one small program, "bin/keldra", that prints its version, with release notes.
    static Release scriptRelease(const std::string& version, const std::string& shortVersion,
                                 std::optional<std::string> channel = std::nullopt);

private:
    struct Published {
        Release release;
        std::string archive;
        std::string signature; // raw 64 bytes
    };
    struct Keys;

    std::string feed(const std::string& host) const;

    std::unique_ptr<Keys> keys_;
    mutable std::mutex mutex_;
    std::vector<Published> releases_;
    std::map<std::string, int> downloads_;
    Fault fault_ = Fault::none;
};

} // namespace keldra::devserver
