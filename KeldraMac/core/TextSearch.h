#pragma once

#include <QList>
#include <QLocale>
#include <QString>
#include <QStringMatcher>

#include <memory>

namespace keldra {

// A stretch of text in UTF-16 units, as QString indexes it: ready for highlighting.
struct TextRange {
    qsizetype start = 0;
    qsizetype length = 0;

    bool operator==(const TextRange&) const = default;
};

// One query matched as a reader expects: case and accents ignored ("cafe" finds "Café" and
// "CAFÉ", "strasse" finds "Straße"), by the locale's collation at primary strength. The query is
// trimmed; a blank query matches every text and marks nothing. Build one per query and reuse it
// across texts; it is not shared between threads.
class TextSearch {
public:
    explicit TextSearch(const QString& query, const QLocale& locale = QLocale());
    ~TextSearch();
    TextSearch(const TextSearch&) = delete;
    TextSearch& operator=(const TextSearch&) = delete;

    const QString& query() const { return query_; }
    bool isBlank() const { return query_.isEmpty(); }

    bool matches(const QString& text) const;
    // Every occurrence, left to right, each search resuming after the previous one (no overlaps).
    QList<TextRange> ranges(const QString& text) const;

private:
    struct Searcher;

    bool aim(const QString& text) const;
    bool foldsAsAscii(const QString& text) const;
    QList<TextRange> asciiRanges(const QString& text, bool firstOnly) const;

    QString query_;
    // The locale collates ASCII as the root order does and the query is plain ASCII: over plain
    // ASCII text, primary strength is then ASCII case folding, which QString does much faster.
    bool asciiQuery_ = false;
    QStringMatcher asciiMatcher_;
    std::unique_ptr<Searcher> searcher_;
};

} // namespace keldra
