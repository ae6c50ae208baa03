#pragma once

#include <QString>
#include <QStringView>

#include <cstddef>

namespace keldra {

// A half-open range of UTF-16 offsets into an e-mail body.
struct EmailRange {
    qsizetype lower = 0;
    qsizetype upper = 0;

    qsizetype length() const { return upper - lower; }
    bool isEmpty() const { return lower == upper; }
    bool contains(qsizetype offset) const { return lower <= offset && offset < upper; }
    // Each starts before the other ends: an empty range overlaps only a range strictly around it.
    bool overlaps(const EmailRange& other) const { return lower < other.upper && other.lower < upper; }

    bool operator==(const EmailRange&) const = default;
    auto operator<=>(const EmailRange&) const = default;
};

std::size_t qHash(const EmailRange& range, std::size_t seed = 0);

// The range without the units at either end that `drop` holds for.
template <class Drop>
EmailRange trimmedRange(QStringView units, EmailRange range, Drop drop)
{
    while (range.lower < range.upper && drop(units[range.lower]))
        ++range.lower;
    while (range.upper > range.lower && drop(units[range.upper - 1]))
        --range.upper;
    return range;
}

// Whether any unit is a surrogate, paired or not; most texts hold none.
bool holdsSurrogate(QStringView units);

// The units of a range as text, every unpaired surrogate (also one cut off by the range's edges)
// replaced by U+FFFD.
QString emailText(QStringView units, EmailRange range);
QString emailText(QStringView units);

// Characters as a reader counts them (grapheme clusters), without the cost of a boundary search for
// printable ASCII, where every unit is one.
int characterCountOf(QStringView text);

} // namespace keldra
