#pragma once

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace keldra::ThreeWayMerge {

// One change between two lists of lines: the old lines [lower, upper) give way to `replacement`.
// An empty range at p inserts before old line p (p may be the old line count: at the end).
struct Hunk {
    qsizetype lower = 0;
    qsizetype upper = 0;
    QStringList replacement;

    bool operator==(const Hunk&) const = default;
};

// Whether two texts are canonically equivalent (equal once both are in NFC), as texts and lines
// are compared here: a composed "é" and "e" with a combining accent are one line.
bool equivalent(const QString& a, const QString& b);

// The hunks that turn the old lines into the new ones, by position; none when the product of the
// two line counts exceeds 4,000,000 (the table would be too large).
std::optional<std::vector<Hunk>> hunks(const QStringList& from, const QStringList& to);

// Combines the local and the server edits of base, line by line; none when they touch the same
// lines differently or a diff is too large. Texts are lines joined by "\n".
std::optional<QString> merge(const QString& base, const QString& local, const QString& server);

} // namespace keldra::ThreeWayMerge
