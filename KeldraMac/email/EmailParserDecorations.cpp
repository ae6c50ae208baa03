#include "email/EmailParser.h"

#include <algorithm>

namespace keldra {

namespace {

// Disjoint ranges by start; an overlap test looks at the one neighbour that could reach in.
class TakenRanges {
public:
    bool overlaps(EmailRange range) const
    {
        if (range.isEmpty())
            return false;
        auto it = taken_.lower_bound(range.upper);
        if (it == taken_.begin())
            return false;
        --it;
        return it->second > range.lower;
    }
    void take(EmailRange range)
    {
        if (!range.isEmpty())
            taken_.emplace(range.lower, range.upper);
    }

private:
    std::map<qsizetype, qsizetype> taken_;
};

EmailRange rangeOf(const EmailSpan& span)
{
    return {span.start, span.end};
}

} // namespace

EmailParser::EmailParser(const QString& body, const std::optional<EmailFormat>& format)
    : text(body)
    , units(body)
    , hasFormat(format.has_value())
{
    if (format) {
        spans = EmailFormat::validSpans(format->spans, units);
        if (format->layout)
            maxWidth = format->layout->maxWidth;
    }
}

void EmailParser::collectLinksAndDecorations()
{
    std::vector<EmailSpan> candidates;
    for (const EmailSpan& span : spans)
        if (span.kind == EmailSpan::Kind::link)
            candidates.push_back(span);
    const std::size_t serverLinks = candidates.size();
    for (EmailSpan& found : EmailDetectors::links(units)) {
        const bool covered = std::any_of(candidates.begin(), candidates.begin() + qsizetype(serverLinks),
                                         [&](const EmailSpan& server) { return rangeOf(server).overlaps(rangeOf(found)); });
        if (!covered)
            candidates.push_back(std::move(found));
    }
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const EmailSpan& a, const EmailSpan& b) { return a.start < b.start; });

    for (const EmailSpan& anchor : candidates) {
        if (anchor.start != anchor.end)
            continue;
        links.emplace_back(QString(), anchor.url.value_or(QString()));
        anchorLinks[anchor.start] = qsizetype(links.size()) - 1;
    }

    TakenRanges linked;
    for (const EmailSpan& candidate : candidates) {
        const EmailRange range = rangeOf(candidate);
        if (range.isEmpty() || linked.overlaps(range))
            continue;
        linked.take(range);
        const QString shown = bodyText(range);
        links.emplace_back(shown, candidate.url.value_or(shown));
        const qsizetype index = qsizetype(links.size()) - 1;
        if (links.back().chip == shown)
            styleDecorations.push_back({range, std::nullopt, {}, index});
        else
            replacements.push_back({range, links.back().chip, {}, index});
    }

    for (const EmailSpan& span : spans) {
        const EmailRange range = rangeOf(span);
        switch (span.kind) {
        case EmailSpan::Kind::strong:
            styleDecorations.push_back({range, std::nullopt, {EmailInline::Style::strong}, std::nullopt});
            break;
        case EmailSpan::Kind::emphasis:
            styleDecorations.push_back({range, std::nullopt, {EmailInline::Style::emphasis}, std::nullopt});
            break;
        case EmailSpan::Kind::image:
            if (range.isEmpty())
                break;
            styleDecorations.push_back({range, std::nullopt, {EmailInline::Style::image}, std::nullopt});
            if (span.url)
                pictures[range] = span;
            break;
        default:
            break;
        }
    }

    if (!hasFormat) {
        // Linked ranges and replacements are disjoint, and so stay the marks taken among them.
        TakenRanges taken = linked;
        for (const EmailDetectors::Marked& mark : EmailDetectors::markers(units)) {
            if (taken.overlaps(mark.whole))
                continue;
            if (mark.kind == EmailSpan::Kind::image) {
                replacements.push_back({mark.whole, bodyText(mark.inner), {EmailInline::Style::image}, std::nullopt});
                taken.take(mark.whole);
                continue;
            }
            const EmailRange opening{mark.whole.lower, mark.inner.lower};
            const EmailRange closing{mark.inner.upper, mark.whole.upper};
            replacements.push_back({opening, QString(), {}, std::nullopt});
            replacements.push_back({closing, QString(), {}, std::nullopt});
            taken.take(opening);
            taken.take(closing);
            const EmailInline::Style style =
                mark.kind == EmailSpan::Kind::strong ? EmailInline::Style::strong : EmailInline::Style::emphasis;
            styleDecorations.push_back({mark.inner, std::nullopt, {style}, std::nullopt});
        }
    }

    std::stable_sort(replacements.begin(), replacements.end(),
                     [](const Decoration& a, const Decoration& b) { return a.range.lower < b.range.lower; });
    replacementIndex_ = indexOf(replacements);
    styleIndex_ = indexOf(styleDecorations);
}

EmailParser::DecorationIndex EmailParser::indexOf(const std::vector<Decoration>& list)
{
    DecorationIndex index;
    index.order.resize(list.size());
    for (std::size_t i = 0; i < list.size(); ++i)
        index.order[i] = qsizetype(i);
    std::stable_sort(index.order.begin(), index.order.end(),
                     [&](qsizetype a, qsizetype b) { return list[a].range.lower < list[b].range.lower; });
    index.reach.reserve(list.size());
    qsizetype reach = 0;
    for (qsizetype i : index.order) {
        reach = std::max(reach, list[i].range.upper);
        index.reach.push_back(reach);
    }
    return index;
}

std::vector<qsizetype> EmailParser::near(const std::vector<Decoration>& list, const DecorationIndex& index,
                                         qsizetype lo, qsizetype hi)
{
    std::vector<qsizetype> found;
    if (index.order.size() != list.size())
        return found;
    // Everything that starts before hi, walked back until nothing earlier reaches past lo.
    auto after = std::partition_point(index.order.begin(), index.order.end(),
                                      [&](qsizetype i) { return list[i].range.lower < hi; });
    for (auto k = after - index.order.begin(); k > 0; --k) {
        if (index.reach[k - 1] <= lo)
            break;
        const Decoration& decoration = list[index.order[k - 1]];
        if (!decoration.range.isEmpty() && decoration.range.overlaps({lo, hi}))
            found.push_back(index.order[k - 1]);
    }
    std::sort(found.begin(), found.end());
    return found;
}

std::vector<EmailInline> EmailParser::runs(qsizetype lo, qsizetype hi) const
{
    std::vector<EmailInline> result;
    if (lo >= hi)
        return result;
    const std::vector<qsizetype> nearReplacements = near(replacements, replacementIndex_, lo, hi);
    const std::vector<qsizetype> nearStyles = near(styleDecorations, styleIndex_, lo, hi);

    std::vector<qsizetype> cuts{lo, hi};
    for (qsizetype i : nearReplacements) {
        cuts.push_back(std::max(lo, replacements[i].range.lower));
        cuts.push_back(std::min(hi, replacements[i].range.upper));
    }
    for (qsizetype i : nearStyles) {
        cuts.push_back(std::max(lo, styleDecorations[i].range.lower));
        cuts.push_back(std::min(hi, styleDecorations[i].range.upper));
    }
    std::sort(cuts.begin(), cuts.end());
    cuts.erase(std::unique(cuts.begin(), cuts.end()), cuts.end());

    qsizetype p = lo;
    while (true) {
        const auto s = std::lower_bound(cuts.begin(), cuts.end(), p);
        if (s == cuts.end() || s + 1 == cuts.end())
            break;
        const qsizetype start = *s;
        const qsizetype next = *(s + 1);

        std::set<EmailInline::Style> styles;
        std::optional<qsizetype> styleLink;
        for (qsizetype i : nearStyles) {
            const Decoration& decoration = styleDecorations[i];
            if (!decoration.range.contains(start))
                continue;
            styles.insert(decoration.styles.begin(), decoration.styles.end());
            if (!styleLink && decoration.link)
                styleLink = decoration.link;
        }

        const Decoration* replacement = nullptr;
        for (qsizetype i : nearReplacements) {
            if (replacements[i].range.contains(start)) {
                replacement = &replacements[i];
                break;
            }
        }

        EmailInline run;
        if (replacement) {
            const qsizetype end = std::min(replacement->range.upper, hi);
            run.source = {start, end};
            // A replacement shows once, on the line where it begins.
            if (replacement->range.lower >= lo && replacement->replacement)
                run.display = *replacement->replacement;
            run.verbatim = false;
            styles.insert(replacement->styles.begin(), replacement->styles.end());
            run.link = replacement->link;
            p = end;
        } else {
            run.source = {start, next};
            run.display = bodyText(run.source);
            run.link = styleLink;
            p = next;
        }
        run.styles = std::move(styles);
        result.push_back(std::move(run));
    }
    return result;
}

} // namespace keldra
