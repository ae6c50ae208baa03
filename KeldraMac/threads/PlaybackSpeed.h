#pragma once

#include <array>

namespace keldra {

// The spoken briefing's speeds; the rate is what the player is given when playback starts or resumes.
enum class PlaybackSpeed { normal, fast, faster, slow };

namespace playback_speed {

inline constexpr std::array<PlaybackSpeed, 4> allCases{
    PlaybackSpeed::normal, PlaybackSpeed::fast, PlaybackSpeed::faster, PlaybackSpeed::slow};

constexpr float rate(PlaybackSpeed speed)
{
    switch (speed) {
    case PlaybackSpeed::normal:
        return 1.0f;
    case PlaybackSpeed::fast:
        return 1.25f;
    case PlaybackSpeed::faster:
        return 1.5f;
    case PlaybackSpeed::slow:
        return 0.75f;
    }
    return 1.0f;
}

} // namespace playback_speed

} // namespace keldra
