#include "documents/ThreeWayMerge.h"

namespace keldra::ThreeWayMerge {

namespace {

constexpr qsizetype maxTableCells = 4'000'000;

QStringList linesOf(const QString& text)
{
    return text.split(QLatin1Char('\n'));
}

bool isInsertion(const Hunk& hunk)
{
    return hunk.lower == hunk.upper;
}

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

std::optional<std::vector<Hunk>> hunks(const QStringList& from, const QStringList& to)
{
    const qsizetype n = from.size();
    const qsizetype m = to.size();
    if (n > 0 && m > maxTableCells / n)
        return std::nullopt;
    const qsizetype width = m + 1;
    // table[i * width + j]: the longest common subsequence of from[i...] and to[j...].
    std::vector<int> table(static_cast<std::size_t>((n + 1) * width), 0);
    const auto at = [&](qsizetype i, qsizetype j) -> int& { return table[static_cast<std::size_t>(i * width + j)]; };
    for (qsizetype i = n - 1; i >= 0; --i) {
        for (qsizetype j = m - 1; j >= 0; --j)
            at(i, j) = from[i] == to[j] ? at(i + 1, j + 1) + 1 : std::max(at(i + 1, j), at(i, j + 1));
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
        if (i < n && j < m && from[i] == to[j]) {
            close();
            ++i;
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
    if (local == server || base == server)
        return local;
    if (base == local)
        return server;

    const QStringList baseLines = linesOf(base);
    const std::optional<std::vector<Hunk>> localHunks = hunks(baseLines, linesOf(local));
    if (!localHunks)
        return std::nullopt;
    const std::optional<std::vector<Hunk>> serverHunks = hunks(baseLines, linesOf(server));
    if (!serverHunks)
        return std::nullopt;

    std::vector<const Hunk*> combined;
    auto l = localHunks->begin();
    auto s = serverHunks->begin();
    while (l != localHunks->end() || s != serverHunks->end()) {
        if (l == localHunks->end()) {
            combined.push_back(&*s++);
        } else if (s == serverHunks->end()) {
            combined.push_back(&*l++);
        } else if (*l == *s) {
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
