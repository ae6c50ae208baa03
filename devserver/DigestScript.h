#pragma once

#include <chrono>
#include <functional>
#include <mutex>
#include <optional>
#include <string>

namespace keldra::devserver {

// How the digest's spoken parts come: ready and unsigned, still being made, ready behind signed
// addresses (a "sig" that no log may show; a part without one answers 404), or ready with addresses a
// client must refuse (file:, smb:) beside one good part.
enum class DigestAudio { ready, pending, signedParts, unsafeParts };

// What the stand-in's digest reads like from now on.
struct DigestScript {
    // The reply carries "digest": null with this reason.
    std::optional<std::string> missingReason;
    bool quiet = false;
    // All five sections, with changes and unlinked work; else the newest Threads' owed and waiting.
    bool fullSections = false;
    DigestAudio audio = DigestAudio::ready;
    // Each revision bumps the version and moves "revisedAt" a minute on.
    int revision = 1;
};

// "none", "quiet", "full", "pending", "signed" or "unsafe", for the command line.
std::optional<DigestScript> digestScriptNamed(const std::string& name);

// The digest's script and the clock its current day is read on, shared by the routes and the
// server's controls.
class DigestState {
public:
    explicit DigestState(std::function<std::chrono::system_clock::time_point()> clock) : clock_(std::move(clock)) {}

    DigestScript script() const;
    void setScript(DigestScript script);
    std::chrono::system_clock::time_point now() const;
    // Signs the audio parts' addresses; made fresh for each server before it serves.
    const std::string& secret() const { return secret_; }
    void setSecret(std::string secret) { secret_ = std::move(secret); }

private:
    mutable std::mutex mutex_;
    DigestScript script_;
    std::function<std::chrono::system_clock::time_point()> clock_;
    std::string secret_;
};

} // namespace keldra::devserver
