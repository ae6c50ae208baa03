#include "email/EmailParser.h"

#include <QHash>

#include <algorithm>
#include <utility>

namespace keldra {

namespace {

// Disjoint ranges, kept as runs each taken in increasing order (a body's links, then each kind of
// mark in text order): an overlap test looks in each run at the one neighbour that could reach in.
class TakenRanges {
public:
    bool overlaps(EmailRange range) const
    {
        if (range.isEmpty())
            return false;
        for (const std::vector<EmailRange>& run : runs_) {
            const auto after = std::partition_point(run.begin(), run.end(),
                                                    [&](const EmailRange& taken) { return taken.lower < range.upper; });
            if (after != run.begin() && std::prev(after)->upper > range.lower)
                return true;
        }
        return false;
    }
    // The range overlaps none taken before.
    void take(EmailRange range)
    {
        if (range.isEmpty())
            return;
        if (runs_.empty() || runs_.back().back().lower > range.lower)
            runs_.emplace_back();
        runs_.back().push_back(range);
    }

private:
    std::vector<std::vector<EmailRange>> runs_;
};

// A stable sort of a list that comes as a few runs already in order: the decorations hold one per
// source (links, then each kind of mark). Each run is merged into those before it; a list of many
// runs is sorted outright.
template <class Iterator, class Less>
void sortRuns(Iterator first, Iterator last, Less less)
{
    int merges = 0;
    for (Iterator runEnd = std::is_sorted_until(first, last, less); runEnd != last;) {
        if (++merges > 8) {
            std::stable_sort(first, last, less);
            return;
        }
        const Iterator next = std::is_sorted_until(runEnd, last, less);
        std::inplace_merge(first, runEnd, next, less);
        runEnd = next;
    }
}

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
    // The server's links by start, with the furthest end reached so far: a found link overlaps one
    // of them exactly when some link starting before its end reaches past its start.
    std::vector<std::pair<qsizetype, qsizetype>> serverReach;
    for (const EmailSpan& server : candidates)
        serverReach.emplace_back(server.start, server.end);
    std::sort(serverReach.begin(), serverReach.end());
    for (std::size_t i = 1; i < serverReach.size(); ++i)
        serverReach[i].second = std::max(serverReach[i].second, serverReach[i - 1].second);
    for (EmailSpan& found : EmailDetectors::links(units)) {
        const auto after = std::partition_point(serverReach.begin(), serverReach.end(),
                                                [&](const auto& server) { return server.first < found.end; });
        const bool covered = found.start < found.end && after != serverReach.begin() && std::prev(after)->second > found.start;
        if (!covered)
            candidates.push_back(std::move(found));
    }
    const auto byStart = [](const EmailSpan& a, const EmailSpan& b) { return a.start < b.start; };
    // Without a format the detected links come in order already.
    if (!std::is_sorted(candidates.begin(), candidates.end(), byStart))
        std::stable_sort(candidates.begin(), candidates.end(), byStart);

    for (const EmailSpan& anchor : candidates) {
        if (anchor.start != anchor.end)
            continue;
        links.emplace_back(QString(), anchor.url.value_or(QString()));
        anchorLinks[anchor.start] = qsizetype(links.size()) - 1;
    }

    TakenRanges linked;
    // A body repeats its links (a sender's address, a site's home): each one made is looked up by
    // its text and address rather than parsed and judged again.
    QHash<std::pair<QString, QString>, std::optional<qsizetype>> made;
    made.reserve(qsizetype(candidates.size()));
    for (const EmailSpan& candidate : candidates) {
        const EmailRange range = rangeOf(candidate);
        if (range.isEmpty() || linked.overlaps(range))
            continue;
        linked.take(range);
        const QString shown = bodyText(range);
        const std::pair<QString, QString> key(shown, candidate.url.value_or(shown));
        // Looked up once: a pair not seen before enters without an index until its link is made.
        std::optional<qsizetype>& earlier = made[key];
        if (earlier) {
            EmailLink copy = links[std::size_t(*earlier)];
            links.push_back(std::move(copy));
        } else {
            links.emplace_back(key.first, key.second);
            earlier = qsizetype(links.size()) - 1;
        }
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
        for (const EmailDetectors::Marked& mark : EmailDetectors::marks(units)) {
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

    sortRuns(replacements.begin(), replacements.end(),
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
    sortRuns(index.order.begin(), index.order.end(),
             [&](qsizetype a, qsizetype b) { return list[a].range.lower < list[b].range.lower; });
    index.lower.reserve(list.size());
    index.reach.reserve(list.size());
    qsizetype reach = 0;
    for (qsizetype i : index.order) {
        index.lower.push_back(list[i].range.lower);
        reach = std::max(reach, list[i].range.upper);
        index.reach.push_back(reach);
    }
    return index;
}

std::size_t EmailParser::firstStartFrom(const DecorationIndex& index, qsizetype from)
{
    // A few steps on from the last search settle the next line's; a search further off or back is
    // a binary one.
    const std::vector<qsizetype>& lower = index.lower;
    std::size_t k = index.hint;
    if (k > 0 && lower[k - 1] >= from) {
        k = std::size_t(std::lower_bound(lower.begin(), lower.end(), from) - lower.begin());
    } else {
        for (int steps = 0; k < lower.size() && lower[k] < from; ++k, ++steps) {
            if (steps == 8) {
                k = std::size_t(std::lower_bound(lower.begin() + std::ptrdiff_t(k), lower.end(), from) - lower.begin());
                break;
            }
        }
    }
    index.hint = k;
    return k;
}

void EmailParser::near(const std::vector<Decoration>& list, const DecorationIndex& index, qsizetype lo, qsizetype hi,
                       std::vector<qsizetype>& found)
{
    found.clear();
    if (index.order.size() != list.size())
        return;
    // Everything that starts before hi, walked back until nothing earlier reaches past lo.
    for (auto k = qsizetype(firstStartFrom(index, hi)); k > 0; --k) {
        if (index.reach[k - 1] <= lo)
            break;
        const Decoration& decoration = list[index.order[k - 1]];
        if (!decoration.range.isEmpty() && decoration.range.overlaps({lo, hi}))
            found.push_back(index.order[k - 1]);
    }
    std::sort(found.begin(), found.end());
}

void EmailParser::appendRuns(qsizetype lo, qsizetype hi, std::vector<EmailInline>& result) const
{
    if (lo >= hi)
        return;
    near(replacements, replacementIndex_, lo, hi, nearReplacements_);
    near(styleDecorations, styleIndex_, lo, hi, nearStyles_);
    const std::vector<qsizetype>& nearReplacements = nearReplacements_;
    const std::vector<qsizetype>& nearStyles = nearStyles_;

    std::vector<qsizetype>& cuts = cuts_;
    cuts.assign({lo, hi});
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

    // The cut points are swept in order, keeping the style decorations in effect as they start and
    // end, so that a long line with many decorations is not scanned once per cut. Replacements do
    // not overlap one another, so at most one holds a cut point.
    std::vector<qsizetype>& byStart = stylesByStart_;
    byStart.assign(nearStyles.begin(), nearStyles.end());
    std::sort(byStart.begin(), byStart.end(), [&](qsizetype a, qsizetype b) {
        return std::pair(styleDecorations[a].range.lower, a) < std::pair(styleDecorations[b].range.lower, b);
    });
    std::vector<qsizetype>& active = activeStyles_;
    active.clear();
    std::size_t nextStyle = 0;
    std::size_t nextReplacement = 0;

    qsizetype p = lo;
    while (true) {
        const auto s = std::lower_bound(cuts.begin(), cuts.end(), p);
        if (s == cuts.end() || s + 1 == cuts.end())
            break;
        const qsizetype start = *s;
        const qsizetype next = *(s + 1);

        for (; nextStyle < byStart.size() && styleDecorations[byStart[nextStyle]].range.lower <= start; ++nextStyle)
            active.insert(std::upper_bound(active.begin(), active.end(), byStart[nextStyle]), byStart[nextStyle]);
        std::erase_if(active, [&](qsizetype i) { return styleDecorations[i].range.upper <= start; });
        EmailInline::Styles styles;
        std::optional<qsizetype> styleLink;
        for (qsizetype i : active) {
            const Decoration& decoration = styleDecorations[i];
            styles.insert(decoration.styles);
            if (!styleLink && decoration.link)
                styleLink = decoration.link;
        }

        while (nextReplacement < nearReplacements.size()
               && replacements[nearReplacements[nextReplacement]].range.upper <= start)
            ++nextReplacement;
        const Decoration* replacement = nullptr;
        if (nextReplacement < nearReplacements.size()
            && replacements[nearReplacements[nextReplacement]].range.contains(start))
            replacement = &replacements[nearReplacements[nextReplacement]];

        EmailInline run;
        if (replacement) {
            const qsizetype end = std::min(replacement->range.upper, hi);
            run.source = {start, end};
            // A replacement shows once, on the line where it begins.
            if (replacement->range.lower >= lo && replacement->replacement)
                run.display = *replacement->replacement;
            run.verbatim = false;
            styles.insert(replacement->styles);
            run.link = replacement->link;
            p = end;
        } else {
            run.source = {start, next};
            run.link = styleLink;
            p = next;
        }
        run.styles = styles;
        result.push_back(std::move(run));
    }
}

} // namespace keldra
