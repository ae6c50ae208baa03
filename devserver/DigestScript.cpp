/*
 * Turns a script name into the settings that shape the digest, and guards the script in use with a
 * mutex so that it can be replaced while requests read it.
 */
#include "devserver/DigestScript.h"

namespace keldra::devserver {

std::optional<DigestScript> digestScriptNamed(const std::string& name)
{
    // Each name changes one field of the defaults; "ready" is accepted too and leaves them as they
    // are.
    DigestScript script;
    if (name == "none")
        script.missingReason = "no_digest_day";
    else if (name == "quiet")
        script.quiet = true;
    else if (name == "full")
        script.fullSections = true;
    else if (name == "pending")
        script.audio = DigestAudio::pending;
    else if (name == "signed")
        script.audio = DigestAudio::signedParts;
    else if (name == "unsafe")
        script.audio = DigestAudio::unsafeParts;
    else if (name != "ready")
        return std::nullopt;
    return script;
}

DigestScript DigestState::script() const
{
    std::lock_guard lock(mutex_);
    // Returns a copy, so the caller keeps a steady script after the lock is gone.
    return script_;
}

void DigestState::setScript(DigestScript script)
{
    std::lock_guard lock(mutex_);
    script_ = std::move(script);
}

std::chrono::system_clock::time_point DigestState::now() const
{
    // An empty clock function means real time; calling it would throw.
    return clock_ ? clock_() : std::chrono::system_clock::now();
}

} // namespace keldra::devserver
