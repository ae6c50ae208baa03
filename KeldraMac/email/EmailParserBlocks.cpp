/*
 * Turns the lines and proto-blocks of a parsed body into the document's blocks and regions.
 * EmailDocument::parse() drives the parser's stages in order: inlines() gathers the runs of a
 * proto-block, chunks() cuts long ones, layout() finds alignment and indent, and
 * insertAnchorPictures() adds the pictures that cover no text. Blocks are numbered by their place
 * in the list, so the regions' ranges are settled only after those pictures are in. Run sources
 * are offsets into the parser's units, and a verbatim run is one whose display equals that stretch
 * of the body, which is what lets it be merged or cut.
 */
#include "email/EmailParser.h"

#include <algorithm>
#include <deque>
#include <iterator>
#include <limits>
#include <map>
#include <tuple>

namespace keldra {

namespace {

// Long blocks are cut so that no drawn paragraph grows without bound.
constexpr qsizetype chunkThreshold = 3000;
constexpr qsizetype chunkBudget = 2000;

EmailAlignment alignmentOf(EmailSpan::Align align)
{
    switch (align) {
    case EmailSpan::Align::left:
        return EmailAlignment::leading;
    case EmailSpan::Align::center:
        return EmailAlignment::center;
    case EmailSpan::Align::right:
        return EmailAlignment::trailing;
    }
    return EmailAlignment::leading;
}

// Where the text holds "://" from `from` on, or -1: colons are few, and found by a fast search.
qsizetype schemeSeparatorFrom(QStringView text, qsizetype from)
{
    for (qsizetype colon = text.indexOf(u':', from); colon >= 0; colon = text.indexOf(u':', colon + 1))
        if (text.sliced(colon + 1).startsWith(u"//"))
            return colon;
    return -1;
}

// Counts what is shown, not the source: a replaced or hidden range can differ widely in length
// from its body text.
qsizetype displayLength(const std::vector<EmailInline>& runs)
{
    qsizetype length = 0;
    for (const EmailInline& run : runs)
        length += run.display.size();
    return length;
}

} // namespace

EmailDocument EmailDocument::parse(const QString& text, const std::optional<EmailFormat>& format)
{
    return parse(EmailParser(text, format));
}

// The parser is taken by value because its stages fill it in and its links are moved out at the
// end.
EmailDocument EmailDocument::parse(EmailParser parser)
{
    EmailDocument document;
    document.text = parser.text;
    document.units = parser.units;
    if (parser.units.isEmpty())
        return document;

    parser.collectLinksAndDecorations();
    // Each stage reads the results of those before it, so the order is fixed. zones runs parallel
    // to lines: zones[i] is the zone of lines[i].
    const std::vector<EmailParser::LineInfo> lines = parser.lineInfos();
    const std::vector<EmailParser::Zone> zones = parser.zones(lines);
    const std::vector<EmailParser::ProtoBlock> protoBlocks = parser.protoBlocks(lines, zones);
    const EmailRegion::Kind footerKind = parser.footerKind(lines, zones);

    // A zone outside main gets a single region, made at its first proto-block. The region's id is
    // its index in `regions`.
    std::map<EmailParser::Zone, qsizetype> regionOfZone;
    std::vector<std::vector<EmailInline>> chunks;
    std::vector<EmailBlock> blocks;
    blocks.reserve(protoBlocks.size());
    std::vector<EmailRegion> regions;
    for (const EmailParser::ProtoBlock& proto : protoBlocks) {
        std::optional<qsizetype> region;
        if (proto.zone != EmailParser::Zone::main) {
            auto found = regionOfZone.find(proto.zone);
            if (found == regionOfZone.end()) {
                EmailRegion created;
                created.id = qsizetype(regions.size());
                created.kind = proto.zone == EmailParser::Zone::history ? EmailRegion::Kind::history : footerKind;
                // A placeholder: the range is set again below, once the anchor pictures have
                // shifted the block numbers.
                created.blocks = {qsizetype(blocks.size()), qsizetype(blocks.size())};
                // Counts the zone's lines over the whole body, not just this proto-block's. Blank
                // lines do not count, so a zone of two written lines starts open and one of three
                // starts collapsed.
                for (std::size_t i = 0; i < lines.size(); ++i)
                    if (zones[i] == proto.zone && !lines[i].isBlank())
                        ++created.lines;
                created.collapsedByDefault = created.lines > 2;
                regions.push_back(created);
                found = regionOfZone.emplace(proto.zone, created.id).first;
            }
            region = found->second;
        }

        std::vector<EmailInline> runs = parser.inlines(proto, lines);
        EmailBlock::Kind kind = proto.kind;
        if (proto.picture) {
            // When the address is refused, the block keeps its proto-block kind and its runs are
            // shown as they are.
            if (const std::optional<QUrl> url = EmailParser::pictureURL(proto.picture->url.value_or(QString()))) {
                EmailPicture picture{*url, proto.picture->width, proto.picture->height, {}, std::nullopt};
                // The runs of the picture's line become its alternative text, and the first link
                // among them becomes the picture's link.
                for (const EmailInline& run : runs) {
                    picture.alt += run.display;
                    if (!picture.link && run.link)
                        picture.link = run.link;
                }
                kind = EmailBlock::Kind::of(std::move(picture));
            }
        }
        // A picture line is never cut: each chunk gets a copy of the kind, so the picture would
        // appear once per chunk.
        if (proto.picture) {
            chunks.clear();
            chunks.push_back(std::move(runs));
        } else {
            parser.chunks(std::move(runs), chunks);
        }

        for (std::size_t j = 0; j < chunks.size(); ++j) {
            EmailBlock block;
            block.id = qsizetype(blocks.size());
            block.kind = kind;
            block.quoteDepth = proto.depth;
            block.region = region;
            block.quiet = proto.zone == EmailParser::Zone::footer;
            block.continuation = j > 0;
            // The source range must be read before the next line moves the runs away, and layout()
            // below needs its lower end.
            block.source = {chunks[j].front().source.lower, chunks[j].back().source.upper};
            block.inlines = std::move(chunks[j]);
            std::tie(block.alignment, block.indent) = parser.layout(block.source.lower, proto.picture);
            blocks.push_back(std::move(block));
        }
    }

    blocks = parser.insertAnchorPictures(std::move(blocks));
    // Block ids are final here. A region whose first and last blocks are 4 and 6 gets the range
    // {4, 7}, the end being exclusive.
    for (EmailRegion& region : regions) {
        const auto inRegion = [&](const EmailBlock& block) { return block.region == region.id; };
        const auto first = std::find_if(blocks.begin(), blocks.end(), inRegion);
        if (first == blocks.end())
            continue;
        const auto last = std::find_if(blocks.rbegin(), blocks.rend(), inRegion);
        region.blocks = {first->id, last->id + 1};
        region.source = {first->source.lower, last->source.upper};
    }

    document.blocks = std::move(blocks);
    document.regions = std::move(regions);
    document.links = std::move(parser.links);
    document.maxWidth = parser.maxWidth;
    return document;
}

// Joins the lines of a block into one list of runs: the list marker if there is one, then each
// line's text with a joiner between neighbours. mergeRuns() then fills in displays that
// appendRuns() left out.
std::vector<EmailInline> EmailParser::inlines(const ProtoBlock& block, const std::vector<LineInfo>& lines)
{
    // Runs are gathered in a list kept between blocks and handed on at their merged count.
    std::vector<EmailInline>& result = runScratch_;
    result.clear();
    // A bullet's or joiner's display holds no U+FFFD and no lone surrogate: it matches the body text
    // exactly when it matches the units themselves.
    const auto showsUnits = [&](const EmailInline& run) {
        return run.display == QStringView(units).sliced(run.source.lower, run.source.length());
    };
    for (qsizetype n = block.firstLine; n < block.endLine; ++n) {
        const LineInfo& line = lines[std::size_t(n)];
        qsizetype start = line.text.lower;
        if (n == block.firstLine && line.list) {
            // Held to the trimmed text's end, so a marker length that reaches into trailing white
            // space cannot push the start of the text past its end.
            const qsizetype markerEnd = std::min(line.body + line.list->length, line.text.upper);
            if (line.text.lower < markerEnd) {
                EmailInline bullet;
                bullet.display = line.list->ordered ? line.list->marker + u' ' : QStringLiteral("\u2022 ");
                bullet.source = {line.text.lower, markerEnd};
                bullet.verbatim = showsUnits(bullet);
                result.push_back(std::move(bullet));
                start = markerEnd;
            }
        }
        appendRuns(start, line.text.upper, result);
        if (n + 1 == block.endLine)
            continue;

        const LineInfo& next = lines[std::size_t(n + 1)];
        EmailInline joiner;
        // The joiner covers everything between the two trimmed texts: the break, surrounding
        // blanks and the next line's quote prefix. Sources thus stay adjacent, as mergeRuns()
        // requires. A line feed shown for a bare line feed is verbatim and can merge; one that
        // also stands for a "> " prefix cannot.
        joiner.source = {line.text.upper, next.text.lower};
        // With a width of 76, a line of 58 units or more after its quote prefix is joined to the
        // next by a space; for a width of 50 the floor of 40 applies. Without a width each break
        // is kept.
        const std::optional<int> wrap = wrapWidth();
        // A line that reaches the sender's wrap width was broken by the mail program, not by hand.
        const bool rewrapped = wrap && line.end - line.body >= std::max(40, *wrap - 18);
        joiner.display = rewrapped ? QStringLiteral(" ") : QStringLiteral("\n");
        joiner.verbatim = showsUnits(joiner);
        result.push_back(std::move(joiner));
    }
    mergeRuns(result);
    // The runs are moved out one by one rather than the list itself, so the scratch list keeps its
    // storage for the next block.
    return {std::make_move_iterator(result.begin()), std::make_move_iterator(result.end())};
}

std::optional<int> EmailParser::wrapWidth()
{
    // The outer optional says whether the width was worked out, the inner one whether there is
    // any. "No width" is thus remembered too.
    if (wrapWidth_)
        return *wrapWidth_;
    std::optional<int> width;
    // A body with a format gets no width, so its line breaks are kept as written.
    if (!hasFormat) {
        std::vector<qsizetype> lengths;
        // Lines holding "://" are left out. Few do: the next one is searched for in the whole body
        // once the lines pass it, and is -1 when there is none.
        qsizetype separator = -2;
        for (const EmailDetectors::Line& line : bodyLines()) {
            const qsizetype start = line.content.lower;
            const qsizetype end = line.content.upper;
            const qsizetype textStart = start + EmailDetectors::quoteDepth(units, start, end).length;
            if (separator != -1 && separator < textStart)
                separator = schemeSeparatorFrom(units, textStart);
            // For a line ending at 30, a separator at 25 leaves it out, while one at 40 belongs to
            // a later line and this one counts.
            if (separator < 0 || separator + 3 > end)
                lengths.push_back(end - textStart);
        }
        width = EmailDetectors::wrapWidth(std::move(lengths));
    }
    wrapWidth_ = width;
    return width;
}

void EmailParser::mergeRuns(std::vector<EmailInline>& runs) const
{
    // Runs are merged in place. A verbatim run's text is taken from the body once its extent is
    // known: cheaper than joining the pieces, and exact should a piece's edge fall inside a surrogate
    // pair. Its display matches its source in length exactly when it is already right.
    std::size_t kept = 0;
    for (std::size_t i = 0; i < runs.size(); ++i) {
        EmailInline& run = runs[i];
        if (kept > 0) {
            EmailInline& previous = runs[kept - 1];
            // Only verbatim runs can merge, since a widened source says nothing about the display
            // of a replaced one. Runs that touch but differ in style or link stay apart.
            if (previous.verbatim && run.verbatim && previous.styles == run.styles && previous.link == run.link
                && previous.source.upper == run.source.lower) {
                // Only the source grows here. Merging [0, 4) with [4, 9) leaves a display of 4
                // units for a source of 9, and that difference makes the last loop fetch the text.
                previous.source.upper = run.source.upper;
                continue;
            }
        }
        if (kept != i)
            runs[kept] = std::move(run);
        ++kept;
    }
    runs.resize(kept);
    for (EmailInline& run : runs)
        if (run.verbatim && run.display.size() != run.source.length())
            run.display = bodyText(run.source);
}

// Up to 3000 shown units stay in one chunk; beyond that, chunks aim at 2000. One verbatim run of
// 5000 units, with spaces at the cuts, becomes about 2000, 2000 and 1000.
void EmailParser::chunks(std::vector<EmailInline> runs, std::vector<std::vector<EmailInline>>& result) const
{
    result.clear();
    if (displayLength(runs) <= chunkThreshold) {
        result.push_back(std::move(runs));
        return;
    }
    result.emplace_back();
    qsizetype filled = 0;
    std::deque<EmailInline> pending(std::make_move_iterator(runs.begin()), std::make_move_iterator(runs.end()));
    while (!pending.empty()) {
        EmailInline run = std::move(pending.front());
        pending.pop_front();
        // Only a verbatim run can be cut, as its display matches its source unit for unit.
        // `filled` is below the budget here, because a full chunk is closed as soon as more runs
        // wait.
        if (filled + run.display.size() > chunkBudget && run.verbatim) {
            if (const std::optional<qsizetype> p = splitPoint(run, chunkBudget - filled)) {
                EmailInline head = run;
                head.source.upper = *p;
                head.display = bodyText(head.source);
                EmailInline tail = std::move(run);
                tail.source.lower = *p;
                tail.display = bodyText(tail.source);
                result.back().push_back(std::move(head));
                result.emplace_back();
                filled = 0;
                // The tail is measured again against an empty chunk and may be cut once more. This
                // ends because each cut leaves the tail shorter than the run it came from.
                pending.push_front(std::move(tail));
                continue;
            }
        }
        // A run that fits, or that cannot be cut, goes in whole, even if that takes the chunk over
        // its budget.
        filled += run.display.size();
        result.back().push_back(std::move(run));
        if (filled >= chunkBudget && !pending.empty()) {
            result.emplace_back();
            filled = 0;
        }
    }
    std::erase_if(result, [](const std::vector<EmailInline>& chunk) { return chunk.empty(); });
}

// Finds a cut just after a space, so the space stays with the head and both parts hold at least
// one unit. Tabs and line breaks do not count; a run without a suitable space gives none.
std::optional<qsizetype> EmailParser::splitPoint(const EmailInline& run, qsizetype budget) const
{
    const qsizetype lo = run.source.lower;
    const qsizetype hi = run.source.upper;
    // For a run [100, 5100) and a budget of 2000 the target is 2100. The search goes back from
    // there to 101 first, and only then forward to 5099, so a chunk overruns its budget only when
    // no earlier space exists.
    const qsizetype target = std::min(lo + std::max<qsizetype>(budget, 1), hi - 1);
    std::optional<qsizetype> found;
    for (qsizetype p = target; p >= lo + 1 && !found; --p)
        if (units[p - 1] == u' ')
            found = p;
    for (qsizetype p = std::max(target, lo + 1); p <= hi - 1 && !found; ++p)
        if (units[p - 1] == u' ')
            found = p;
    if (!found || *found <= lo || *found >= hi || units[*found - 1].isHighSurrogate())
        return std::nullopt;
    return found;
}

std::pair<EmailAlignment, double> EmailParser::layout(qsizetype at, const EmailSpan* picture) const
{
    // The indexes are gathered once, so `spans` must not change after the first call.
    if (!blockSpans_) {
        blockSpans_.emplace();
        for (std::size_t i = 0; i < spans.size(); ++i)
            if (spans[i].kind == EmailSpan::Kind::block)
                blockSpans_->push_back(i);
    }
    double indent = 0;
    const EmailSpan* narrowest = nullptr;
    for (std::size_t i : *blockSpans_) {
        const EmailSpan& span = spans[i];
        if (!(span.start <= at && at < span.end))
            continue;
        // Indents of nested spans add up: two spans of 20 around the same offset give 40.
        // Alignment comes from the narrowest span that sets one; between equally long spans the
        // first listed wins.
        indent += span.indent.value_or(0);
        if (span.align && (!narrowest || span.end - span.start < narrowest->end - narrowest->start))
            narrowest = &span;
    }
    // A picture's own alignment goes before that of the spans around it, but their indent still
    // applies.
    if (picture && picture->align)
        return {alignmentOf(*picture->align), indent};
    if (narrowest)
        return {alignmentOf(*narrowest->align), indent};
    return {EmailAlignment::leading, indent};
}

std::optional<QUrl> EmailParser::pictureURL(const QString& address)
{
    // Picture addresses can be whole images written inline: test the scheme, never lower the text.
    const QString trimmed = address.trimmed();
    const auto begins = [&](const char* prefix) { return trimmed.startsWith(QLatin1String(prefix), Qt::CaseInsensitive); };
    QString candidate;
    if (begins("data:image/") || begins("https://"))
        candidate = trimmed;
    else if (begins("http://"))
        candidate = QStringLiteral("https://") + trimmed.mid(7);
    else
        return std::nullopt;
    const QUrl url(candidate);
    if (!url.isValid() || url.scheme().isEmpty())
        return std::nullopt;
    return url;
}

// Places the pictures whose span is empty, which no line of text stands for, among the blocks by
// their offset, and numbers the blocks anew.
std::vector<EmailBlock> EmailParser::insertAnchorPictures(std::vector<EmailBlock> blocks) const
{
    std::vector<const EmailSpan*> pending;
    for (const EmailSpan& span : spans)
        if (span.kind == EmailSpan::Kind::image && span.start == span.end)
            pending.push_back(&span);
    if (pending.empty())
        return blocks;
    // The stable sort keeps pictures anchored at the same offset in the order in which the spans
    // list them.
    std::stable_sort(pending.begin(), pending.end(),
                     [](const EmailSpan* a, const EmailSpan* b) { return a->start < b->start; });

    std::vector<EmailBlock> placed;
    placed.reserve(blocks.size() + pending.size());
    auto next = pending.begin();
    // `next` carries on from call to call, so a picture is handled once. One with a refused
    // address is passed over without a block.
    const auto emitUpTo = [&](qsizetype offset, const EmailBlock* before) {
        for (; next != pending.end() && (*next)->start <= offset; ++next) {
            const EmailSpan& span = **next;
            const std::optional<QUrl> url = pictureURL(span.url.value_or(QString()));
            if (!url)
                continue;
            EmailPicture picture{*url, span.width, span.height, {}, std::nullopt};
            if (const auto anchor = anchorLinks.find(span.start); anchor != anchorLinks.end())
                picture.link = anchor->second;
            EmailBlock block;
            block.kind = EmailBlock::Kind::of(std::move(picture));
            // Quote depth and region come from the block that follows. If that gives no region,
            // the picture takes the region of the block placed last, so one after the final
            // history block joins the history.
            block.quoteDepth = before ? before->quoteDepth : 0;
            block.region = before ? before->region : std::nullopt;
            if (!block.region && !placed.empty())
                block.region = placed.back().region;
            block.source = {span.start, span.start};
            std::tie(block.alignment, block.indent) = layout(span.start, &span);
            placed.push_back(std::move(block));
        }
    };
    for (EmailBlock& block : blocks) {
        // Only block starts are compared: with blocks starting at 0 and 50, a picture at 20 lands
        // between them. The call must come before the move, as it reads the block.
        emitUpTo(block.source.lower, &block);
        placed.push_back(std::move(block));
    }
    // Pictures anchored past the start of the last block are placed at the end, with no following
    // block to copy from.
    emitUpTo(std::numeric_limits<qsizetype>::max(), nullptr);
    for (std::size_t i = 0; i < placed.size(); ++i)
        placed[i].id = qsizetype(i);
    return placed;
}

} // namespace keldra
