#include "core/TextSearch.h"

#include <unicode/ucol.h>
#include <unicode/usearch.h>

namespace keldra {

// ICU's C interface searches the QString's own UTF-16 buffer, without copying it per text.
struct TextSearch::Searcher {
    UCollator* collator = nullptr;
    UStringSearch* search = nullptr;

    ~Searcher()
    {
        if (search)
            usearch_close(search);
        if (collator)
            ucol_close(collator);
    }
};

namespace {

const UChar* textSearchUnits(const QString& text)
{
    return reinterpret_cast<const UChar*>(text.utf16());
}

int32_t textSearchLength(const QString& text)
{
    return static_cast<int32_t>(std::min<qsizetype>(text.size(), INT32_MAX));
}

} // namespace

TextSearch::TextSearch(const QString& query, const QLocale& locale)
    : query_(query.trimmed())
{
    if (query_.isEmpty())
        return;
    auto searcher = std::make_unique<Searcher>();
    UErrorCode status = U_ZERO_ERROR;
    searcher->collator = ucol_open(locale.name().toUtf8().constData(), &status);
    if (U_FAILURE(status))
        return;
    ucol_setStrength(searcher->collator, UCOL_PRIMARY);
    // ICU refuses an empty text when opening: start on a placeholder, each search sets its own.
    static const UChar placeholder[] = {u' '};
    searcher->search = usearch_openFromCollator(textSearchUnits(query_), textSearchLength(query_),
        placeholder, 1, searcher->collator, nullptr, &status);
    if (U_FAILURE(status))
        return;
    searcher_ = std::move(searcher);
}

TextSearch::~TextSearch() = default;

bool TextSearch::aim(const QString& text) const
{
    if (!searcher_ || text.isEmpty())
        return false;
    UErrorCode status = U_ZERO_ERROR;
    usearch_setText(searcher_->search, textSearchUnits(text), textSearchLength(text), &status);
    return U_SUCCESS(status);
}

bool TextSearch::matches(const QString& text) const
{
    if (isBlank())
        return true;
    if (!aim(text))
        return false;
    UErrorCode status = U_ZERO_ERROR;
    return usearch_first(searcher_->search, &status) != USEARCH_DONE && U_SUCCESS(status);
}

QList<TextRange> TextSearch::ranges(const QString& text) const
{
    QList<TextRange> found;
    if (isBlank() || !aim(text))
        return found;
    UErrorCode status = U_ZERO_ERROR;
    for (int32_t start = usearch_first(searcher_->search, &status);
         start != USEARCH_DONE && U_SUCCESS(status);
         start = usearch_next(searcher_->search, &status))
        found.append({start, usearch_getMatchedLength(searcher_->search)});
    return found;
}

} // namespace keldra
