#pragma once

#include <QString>

#include <optional>

namespace keldra {

// A stable key over up to three texts: SHA-256 of the first text, a line break, the second text
// trimmed, a line break and the third text trimmed (absent texts as empty), as 64 lower-case hex
// digits. The first text is deliberately not trimmed.
QString contentDigest(const QString& first, const std::optional<QString>& second = std::nullopt,
                      const std::optional<QString>& third = std::nullopt);

// A folder key for a text (an account's key, say): the first 12 bytes of SHA-256 over its UTF-8
// bytes as 24 lower-case hex digits.
QString sha256Hex(const QString& text);

} // namespace keldra
