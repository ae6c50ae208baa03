/*
 * Carries a failure as a kind for code to test and a message for people to read. The named
 * factories are the way to make one, which keeps each kind paired with its message prefix.
 */
#pragma once

#include <exception>
#include <string>

namespace keldra::whisper {

// A failure inside the engine; the C entries turn it into the thread's last error.
class EngineError : public std::exception {
public:
    enum class Kind { modelNotFound, contextInitFailed, stateInitFailed, transcriptionFailed };

    static EngineError modelNotFound(const std::string& path) { return {Kind::modelNotFound, "model not found: " + path}; }
    static EngineError contextInitFailed(const std::string& name) { return {Kind::contextInitFailed, "context init failed: " + name}; }
    static EngineError stateInitFailed() { return {Kind::stateInitFailed, "whisper_init_state failed"}; }
    static EngineError transcriptionFailed(const std::string& name) { return {Kind::transcriptionFailed, "transcription failed: " + name}; }

    Kind kind() const { return kind_; }
    const char* what() const noexcept override { return message_.c_str(); }

private:
    // Not explicit, because the factories return braced lists that convert through it.
    EngineError(Kind kind, std::string message) : kind_(kind), message_(std::move(message)) {}

    Kind kind_;
    std::string message_;
};

} // namespace keldra::whisper
