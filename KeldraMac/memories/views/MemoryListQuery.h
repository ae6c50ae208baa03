#pragma once

#include "core/TextSearch.h"

#include <QList>
#include <QString>

namespace keldra {

// The memories list's search as the list filters by it: the text trimmed at both ends and
// lower-cased, found as it stands in a lower-cased text (accents count: "cafe" does not find
// "Café"). The rows mark the same finds, so a row is marked exactly where it matched.
class MemoryListQuery {
public:
    explicit MemoryListQuery(const QString& searchText = QString());

    bool isBlank() const { return query_.isEmpty(); }
    const QString& text() const { return query_; }
    // A blank query matches every text.
    bool matches(const QString& text) const;
    // Every find, left to right and without overlaps, in the text's own UTF-16 units; none for a
    // blank query.
    QList<TextRange> ranges(const QString& text) const;

private:
    QString query_;
};

} // namespace keldra
