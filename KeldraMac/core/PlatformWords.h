#pragma once

#include <QString>

#include <span>

namespace keldra::PlatformWords {

// A phrase the program's texts are written with and the words a user on this desktop reads instead.
struct Mapping {
    const char* written;
    const char* shown;
};

// Every mapping, longer phrases before the shorter ones they contain.
std::span<const Mapping> table();

// The text as shown here: every written phrase of the table replaced by its shown words. Texts that
// go over the wire or into stored files never pass through here.
QString local(const QString& text);

// A folder as a user here writes it: below the home folder as "~/…".
QString folder(const QString& path);

} // namespace keldra::PlatformWords
