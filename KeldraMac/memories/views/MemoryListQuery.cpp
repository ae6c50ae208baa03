/*
 * Holds a search text in trimmed, lower-cased form and finds it in other texts, mapping each find
 * back to the positions of the original text.
 */
#include "memories/views/MemoryListQuery.h"

#include <vector>

namespace keldra {

MemoryListQuery::MemoryListQuery(const QString& searchText) : query_(searchText.trimmed().toLower())
{
}

bool MemoryListQuery::matches(const QString& text) const
{
    return query_.isEmpty() || text.toLower().contains(query_);
}

QList<TextRange> MemoryListQuery::ranges(const QString& text) const
{
    QList<TextRange> found;
    if (query_.isEmpty())
        return found;
    // Lowering one character may give more than one unit ("İ"): each lowered unit remembers the
    // character of the text it came from.
    QString lowered;
    std::vector<qsizetype> from;
    std::vector<qsizetype> to;
    for (qsizetype at = 0; at < text.size();) {
        const bool pair = text.at(at).isHighSurrogate() && at + 1 < text.size() && text.at(at + 1).isLowSurrogate();
        const qsizetype end = at + (pair ? 2 : 1);
        // A surrogate pair is lowered as one piece, since its halves mean nothing alone.
        const QString piece = text.mid(at, end - at).toLower();
        lowered += piece;
        from.insert(from.end(), piece.size(), at);
        to.insert(to.end(), piece.size(), end);
        at = end;
    }
    // With "İst" and the query "st", lowered has four units, from is 0,0,1,2 and to is 1,1,2,3.
    // The find at 2 starts at from[2] = 1 and ends at to[3] = 3, giving {1, 2}.
    for (qsizetype at = lowered.indexOf(query_); at >= 0; at = lowered.indexOf(query_, at + query_.size())) {
        const qsizetype start = from[std::size_t(at)];
        found.append({start, to[std::size_t(at + query_.size() - 1)] - start});
    }
    return found;
}

} // namespace keldra
