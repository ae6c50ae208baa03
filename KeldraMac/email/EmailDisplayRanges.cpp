#include "email/EmailDocument.h"

#include <algorithm>

namespace keldra {

std::vector<EmailDocument::DisplayRange> EmailDocument::displayRanges(EmailRange body) const
{
    std::vector<DisplayRange> result;
    if (body.lower >= body.upper)
        return result;

    // Blocks begin in body order and their sources follow each other without overlapping, so only a
    // short run of them can meet the range: those that begin before its end, back to the last one
    // with text that ends at or before its start.
    const auto beginsBefore = [](const EmailBlock& block, qsizetype offset) { return block.source.lower < offset; };
    const auto end = std::lower_bound(blocks.begin(), blocks.end(), body.upper, beginsBefore);
    auto first = std::lower_bound(blocks.begin(), end, body.lower, beginsBefore);
    while (first != blocks.begin()) {
        const EmailRange& before = std::prev(first)->source;
        if (!before.isEmpty() && before.upper <= body.lower)
            break;
        --first;
    }

    for (auto block = first; block != end; ++block) {
        if (block->source.isEmpty() || !block->source.overlaps(body))
            continue;
        qsizetype start = 0; // where the current run begins in the block's displayed text
        for (const EmailInline& run : block->inlines) {
            const qsizetype shown = run.display.size();
            const EmailRange& source = run.source;
            if (shown > 0 && !source.isEmpty() && source.overlaps(body)) {
                const EmailRange piece = run.verbatim
                    ? EmailRange{start + std::max(body.lower, source.lower) - source.lower,
                                 start + std::min(source.upper, body.upper) - source.lower}
                    : EmailRange{start, start + shown};
                if (!result.empty() && result.back().block == block->id && result.back().range.upper == piece.lower)
                    result.back().range.upper = piece.upper;
                else
                    result.push_back({block->id, piece});
            }
            start += shown;
        }
    }
    return result;
}

std::vector<qsizetype> EmailDocument::regionIDs(EmailRange body) const
{
    std::vector<qsizetype> ids;
    if (body.lower == body.upper)
        return ids;
    for (const EmailRegion& region : regions)
        if (!region.source.isEmpty() && region.source.lower < body.upper && region.source.upper > body.lower)
            ids.push_back(region.id);
    return ids;
}

QString EmailDocument::textIn(EmailRange body) const
{
    const qsizetype count = units.size();
    const qsizetype start = std::clamp<qsizetype>(body.lower, 0, count);
    const qsizetype end = std::max(start, std::min(body.upper, count));
    return emailText(units, {start, end});
}

} // namespace keldra
