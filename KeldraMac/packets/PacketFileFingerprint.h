#pragma once

#include <QString>

#include <array>
#include <map>

namespace keldra {

// What a push would change, in short: size and modification time of the watched files. Only
// attributes are read, never contents.
struct PacketFileFingerprint {
    static constexpr std::array<const char*, 2> watchedFiles{"tasks.md", "requirements.md"};

    // A file that is missing or unreadable has no entry.
    std::map<QString, std::array<double, 2>> parts;
    bool operator==(const PacketFileFingerprint&) const = default;

    static PacketFileFingerprint of(const QString& folder);
};

} // namespace keldra
