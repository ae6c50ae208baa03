/*
 * Merges two edited versions of a text with the base they share. The base is compared with the
 * local and the server text through a longest-common-subsequence table, which gives two
 * position-ordered lists of hunks. These are walked together into one list without overlaps, which
 * is then applied to the base lines. Lines count as equal by their NFC form throughout, and a
 * conflict or an oversized table gives no result instead of a partial merge.
 */
#include "documents/ThreeWayMerge.h"

#include <QHash>

namespace keldra::ThreeWayMerge {

namespace {

constexpr qsizetype maxTableCells = 4'000'000;

// Empty parts are kept, so "a\n" becomes "a" and "" and joining restores the final newline; an
// empty text is one empty line.
QStringList linesOf(const QString& text)
{
    return text.split(QLatin1Char('\n'));
}

QString nfc(const QString& text)
{
    return text.normalized(QString::NormalizationForm_C);
}

// Each line as a number, equal numbers for equivalent lines, so the table compares integers.
class LineNumbers {
public:
    std::vector<int> of(const QStringList& lines)
    {
        std::vector<int> numbers;
        numbers.reserve(static_cast<std::size_t>(lines.size()));
        for (const QString& line : lines) {
            const QString key = nfc(line);
            auto found = numbers_.constFind(key);
            // The map's size before the insertion is the next free number: 0, 1, 2 and so on.
            if (found == numbers_.cend())
                found = numbers_.insert(key, static_cast<int>(numbers_.size()));
            numbers.push_back(*found);
        }
        return numbers;
    }

private:
    QHash<QString, int> numbers_;
};

// Compares replacements by equivalence, where Hunk's own == would tell a composed "é" from a
// decomposed one.
bool sameHunk(const Hunk& a, const Hunk& b)
{
    if (a.lower != b.lower || a.upper != b.upper || a.replacement.size() != b.replacement.size())
        return false;
    for (qsizetype i = 0; i < a.replacement.size(); ++i) {
        if (!equivalent(a.replacement[i], b.replacement[i]))
            return false;
    }
    return true;
}

bool isInsertion(const Hunk& hunk)
{
    return hunk.lower == hunk.upper;
}

// Ranges that merely touch do not conflict: [1, 2) and [2, 3) both apply, as does an insertion at
// either edge of a replaced range. Two insertions at one point do, since nothing says which comes
// first.
bool conflicts(const Hunk& a, const Hunk& b)
{
    if (isInsertion(a) && isInsertion(b))
        return a.lower == b.lower;
    if (isInsertion(a))
        return b.lower < a.lower && a.lower < b.upper;
    if (isInsertion(b))
        return a.lower < b.lower && b.lower < a.upper;
    return a.lower < b.upper && b.lower < a.upper;
}

// Whether a goes before b in the combined list: the earlier start, an insertion first at a tie.
bool goesFirst(const Hunk& a, const Hunk& b)
{
    if (a.lower != b.lower)
        return a.lower < b.lower;
    return isInsertion(a);
}

} // namespace

bool equivalent(const QString& a, const QString& b)
{
    return a == b || nfc(a) == nfc(b);
}

std::optional<std::vector<Hunk>> hunks(const QStringList& fromLines, const QStringList& to)
{
    const qsizetype n = fromLines.size();
    const qsizetype m = to.size();
    // Dividing avoids overflow in n * m: with 3000 old lines the limit is 1333 new ones.
    if (n > 0 && m > maxTableCells / n)
        return std::nullopt;
    // One numbering serves both lists; separate ones would make their numbers incomparable.
    LineNumbers numbers;
    const std::vector<int> from = numbers.of(fromLines);
    const std::vector<int> target = numbers.of(to);
    const qsizetype width = m + 1;
    // table[i * width + j]: the longest common subsequence of from[i...] and to[j...].
    std::vector<int> table(static_cast<std::size_t>((n + 1) * width), 0);
    const auto at = [&](qsizetype i, qsizetype j) -> int& { return table[static_cast<std::size_t>(i * width + j)]; };
    // Filled from the end, because a cell needs its neighbours below and to the right; the extra
    // row and column stay 0.
    for (qsizetype i = n - 1; i >= 0; --i) {
        for (qsizetype j = m - 1; j >= 0; --j)
            at(i, j) = from[std::size_t(i)] == target[std::size_t(j)] ? at(i + 1, j + 1) + 1
                                                                       : std::max(at(i + 1, j), at(i, j + 1));
    }

    std::vector<Hunk> result;
    std::optional<Hunk> open;
    const auto close = [&] {
        if (open)
            result.push_back(std::move(*std::exchange(open, std::nullopt)));
    };
    qsizetype i = 0;
    qsizetype j = 0;
    while (i < n || j < m) {
        if (i < n && j < m && from[std::size_t(i)] == target[std::size_t(j)]) {
            close();
            ++i;
            // Follows the longer remaining subsequence, taking the new line on a tie. From a, b, c
            // to a, x, c, this adds x to a hunk at 1, then b extends it to [1, 2) before c closes
            // it.
            ++j;
        } else if (j < m && (i == n || at(i, j + 1) >= at(i + 1, j))) {
            if (!open)
                open = Hunk{i, i, {}};
            open->replacement.append(to[j]);
            ++j;
        } else {
            if (!open)
                open = Hunk{i, i, {}};
            ++i;
            open->upper = i;
        }
    }
    close();
    return result;
}

std::optional<QString> merge(const QString& base, const QString& local, const QString& server)
{
    // These shortcuts also settle texts too large for the table, and return the chosen side
    // unchanged.
    if (equivalent(local, server))
        return local;
    if (equivalent(base, local))
        return server;
    if (equivalent(base, server))
        return local;

    const QStringList baseLines = linesOf(base);
    const std::optional<std::vector<Hunk>> localHunks = hunks(baseLines, linesOf(local));
    if (!localHunks)
        return std::nullopt;
    const std::optional<std::vector<Hunk>> serverHunks = hunks(baseLines, linesOf(server));
    if (!serverHunks)
        return std::nullopt;

    // Points into the two hunk lists above, which must outlive it.
    std::vector<const Hunk*> combined;
    auto l = localHunks->begin();
    auto s = serverHunks->begin();
    while (l != localHunks->end() || s != serverHunks->end()) {
        if (l == localHunks->end()) {
            combined.push_back(&*s++);
        } else if (s == serverHunks->end()) {
            combined.push_back(&*l++);
        } else if (sameHunk(*l, *s)) {
            combined.push_back(&*l++);
            ++s;
        } else if (conflicts(*l, *s)) {
            return std::nullopt;
        } else if (goesFirst(*l, *s)) {
            combined.push_back(&*l++);
        } else {
            combined.push_back(&*s++);
        }
    }

    // Copies the base up to a hunk, then its replacement, and skips the old range. Base a, b, c
    // with local [1, 2) to x and server inserting d at 3 gives a, x, c, d.
    QStringList merged;
    qsizetype cursor = 0;
    for (const Hunk* hunk : combined) {
        merged.append(baseLines.mid(cursor, hunk->lower - cursor));
        merged.append(hunk->replacement);
        cursor = hunk->upper;
    }
    merged.append(baseLines.mid(cursor));
    return merged.join(QLatin1Char('\n'));
}

} // namespace keldra::ThreeWayMerge
