#include "core/TextSearch.h"

#include <unicode/ucol.h>
#include <unicode/usearch.h>
#include <unicode/uset.h>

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

// Printable ASCII and the white-space controls, all of which have primary weights of their own;
// the other controls are ignorable and need the collator.
bool isPlainAsciiText(const QString& text)
{
    for (const QChar c : text) {
        const char16_t unit = c.unicode();
        if (unit > 0x7E || (unit < 0x20 && (unit < 0x09 || unit > 0x0D)))
            return false;
    }
    return true;
}

// Whether the locale's tailoring leaves every ASCII character as the root order has it (Czech "ch"
// or Danish "aa" do not).
bool collatesAsciiAsRoot(const UCollator* collator)
{
    UErrorCode status = U_ZERO_ERROR;
    USet* tailored = ucol_getTailoredSet(collator, &status);
    if (U_FAILURE(status))
        return false;
    // Its items are ranges of code points and strings (contractions such as "ch").
    bool untouched = true;
    for (int32_t item = 0; item < uset_getItemCount(tailored) && untouched; ++item) {
        UChar32 start = 0;
        UChar32 end = 0;
        UChar text[16];
        const int32_t length = uset_getItem(tailored, item, &start, &end, text, 16, &status);
        if (length == 0)
            untouched = start > 0x7F;
        for (int32_t unit = 0; unit < std::min(length, int32_t(16)) && untouched; ++unit)
            untouched = text[unit] > 0x7F;
        status = U_ZERO_ERROR;
    }
    uset_close(tailored);
    return untouched;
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
    asciiQuery_ = isPlainAsciiText(query_) && collatesAsciiAsRoot(searcher->collator);
    if (asciiQuery_)
        asciiMatcher_ = QStringMatcher(query_, Qt::CaseInsensitive);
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

bool TextSearch::foldsAsAscii(const QString& text) const
{
    return asciiQuery_ && isPlainAsciiText(text);
}

QList<TextRange> TextSearch::asciiRanges(const QString& text, bool firstOnly) const
{
    QList<TextRange> found;
    for (qsizetype at = asciiMatcher_.indexIn(text); at >= 0; at = asciiMatcher_.indexIn(text, at + query_.size())) {
        found.append({at, query_.size()});
        if (firstOnly)
            break;
    }
    return found;
}

bool TextSearch::matches(const QString& text) const
{
    if (isBlank())
        return true;
    if (foldsAsAscii(text))
        return !asciiRanges(text, true).isEmpty();
    if (!aim(text))
        return false;
    UErrorCode status = U_ZERO_ERROR;
    return usearch_first(searcher_->search, &status) != USEARCH_DONE && U_SUCCESS(status);
}

QList<TextRange> TextSearch::ranges(const QString& text) const
{
    if (foldsAsAscii(text))
        return asciiRanges(text, false);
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
