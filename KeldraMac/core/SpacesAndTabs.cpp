/*
 * Moves two indexes inward past the blanks; comparing them first keeps them from crossing, so
 * all-blank text gives an empty result.
 */
#include "core/SpacesAndTabs.h"

namespace keldra {

QString trimmedSpacesAndTabs(const QString& text)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    const auto blank = [](QChar c) { return c == u' ' || c == u'\t'; };
    while (start < end && blank(text.at(start)))
        ++start;
    while (end > start && blank(text.at(end - 1)))
        --end;
    return text.mid(start, end - start);
}

} // namespace keldra
