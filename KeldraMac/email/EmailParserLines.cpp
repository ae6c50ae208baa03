/*
 * Turns the body into lines, gives each line a depth, a text and a heading, list or rule reading,
 * and places it in a zone: main, history or footer. Lines that belong together are then grouped
 * into proto blocks. Line infos, zones and block bounds share one numbering, so an index means the
 * same line in each. Depth comes from quote spans when the body has a format and from quote
 * prefixes otherwise. The history is settled before the footer, since the footer search stops
 * where the history begins.
 */
#include "email/EmailParser.h"


#include <algorithm>
#include <array>

namespace keldra {

namespace {

bool isLineSpace(QChar c)
{
    const char16_t u = c.unicode();
    return u == 0x09 || u == 0x0B || u == 0x0C || u == 0x20 || u == 0xA0;
}

// Matched anywhere in a lowered line, so an entry must be in lower case. The curly apostrophe
// needs its own entry because nothing folds it into the straight one.
constexpr std::array<const char16_t*, 16> footerPhrases{
    u"unsubscribe",
    u"update preferences",
    u"update your preferences",
    u"manage preferences",
    u"manage your preferences",
    u"email preferences",
    u"you're receiving this",
    u"you are receiving this",
    u"you received this",
    u"you\u2019re receiving this",
    u"opt out",
    u"opt-out",
    u"no longer wish to receive",
    u"view in browser",
    u"view this email in your browser",
    u"all rights reserved",
};

// Matched at the start of a lowered line. An opening with a first letter other than s or g would
// also have to be admitted by the letter test in isMailClientLine.
constexpr std::array<const char*, 5> mailClientOpenings{
    "sent from my ", "get outlook for ", "sent from mail for ", "sent from outlook for ", "sent via ",
};

bool hasFooterPhrase(const QString& line)
{
    const QString lower = line.toLower();
    return std::any_of(footerPhrases.begin(), footerPhrases.end(),
                       [&](const char16_t* phrase) { return lower.contains(QStringView(phrase)); });
}

bool isSignatureDelimiter(const QString& line)
{
    // The whole trimmed line has to be the mark: "--" with a trailing space counts, "-- Regards"
    // does not.
    const QStringView trimmed = EmailDetectors::trimmedBlanks(line);
    return trimmed == u"--" || trimmed == u"\u2014";
}

bool isMailClientLine(const QString& line)
{
    const QStringView trimmed = EmailDetectors::trimmedBlanks(line);
    // Most lines are ruled out before anything is lowered or counted.
    if (trimmed.isEmpty() || trimmed.size() > 4 * 60)
        return false;
    const char16_t first = trimmed[0].unicode();
    if (first != u's' && first != u'S' && first != u'g' && first != u'G')
        return false;
    const QString lower = trimmed.toString().toLower();
    // The size test above counts UTF-16 units and is only a loose bound of 240; this is the real
    // limit of 60.
    if (characterCountOf(lower) > 60)
        return false;
    return std::any_of(mailClientOpenings.begin(), mailClientOpenings.end(),
                       [&](const char* opening) { return lower.startsWith(QLatin1String(opening)); });
}

} // namespace

std::vector<EmailParser::LineInfo> EmailParser::lineInfos()
{
    // These point into spans, which must not change while the lines are being judged.
    std::vector<const EmailSpan*> quoteSpans;
    std::vector<const EmailSpan*> headingSpans;
    for (const EmailSpan& span : spans) {
        if (span.kind == EmailSpan::Kind::quote)
            quoteSpans.push_back(&span);
        else if (span.kind == EmailSpan::Kind::heading)
            headingSpans.push_back(&span);
    }
    std::vector<LineInfo> infos;
    const std::vector<EmailDetectors::Line>& lines = bodyLines();
    infos.reserve(lines.size());
    for (const EmailDetectors::Line& line : lines)
        infos.push_back(lineInfo(line, quoteSpans, headingSpans));
    return infos;
}

QString EmailParser::lineText(EmailRange range) const
{
    // Lines are many and mostly free of surrogates: such a line refers to the body rather than
    // copying it. The parser's units outlive its line infos.
    const QStringView text = QStringView(units).sliced(range.lower, range.length());
    // The string borrows the memory of units, and a plain copy of it borrows too. One that has to
    // outlive the parser needs a deep copy.
    if (!holdsSurrogate(text))
        return QString::fromRawData(text.data(), text.size());
    return bodyText(range);
}

// The lines are split on the first call and kept, so a later change to units would go unnoticed.
const std::vector<EmailDetectors::Line>& EmailParser::bodyLines()
{
    if (!bodyLines_)
        bodyLines_ = EmailDetectors::lines(units);
    return *bodyLines_;
}

EmailParser::LineInfo EmailParser::lineInfo(const EmailDetectors::Line& line,
                                            const std::vector<const EmailSpan*>& quoteSpans,
                                            const std::vector<const EmailSpan*>& headingSpans) const
{
    LineInfo info;
    info.end = line.content.upper;
    const qsizetype start = line.content.lower;
    const qsizetype end = line.content.upper;
    if (hasFormat) {
        // The deepest quote holding the line's start wins: inside quotes of level 1 and 2 the
        // depth is 2. A quote without a level counts as 1, and its end is exclusive.
        for (const EmailSpan* quote : quoteSpans)
            if (quote->start <= start && start < quote->end)
                info.depth = std::max(info.depth, int(quote->level.value_or(1)));
        info.body = start;
    } else {
        const EmailDetectors::QuotePrefix prefix = EmailDetectors::quoteDepth(units, start, end);
        info.depth = prefix.depth;
        // With a line starting at 100 and a prefix of length 4, body is 104, so the quote marks
        // stay out of the text and of the list marker search.
        info.body = start + prefix.length;
    }
    info.text = trimmedRange(units, {info.body, end}, isLineSpace);
    const qsizetype textStart = info.text.lower;
    const qsizetype textEnd = info.text.upper;
    info.string = lineText(info.text);
    if (info.isBlank())
        return info;

    // The search starts at body rather than at the trimmed text, because the leading blanks are
    // needed for the indent that sets a list item's level.
    info.list = EmailDetectors::listMarker(QStringView(units).sliced(info.body, textEnd - info.body));
    for (const EmailSpan* heading : headingSpans) {
        // The heading must begin no later than the first visible character and reach past it. With
        // the line at 10 and its text at 12, a heading 10 to 20 fits, while 13 to 20 and 10 to 12
        // do not. One that spans several lines marks just the line it starts on.
        if (heading->start >= start && heading->start <= textStart && heading->end > textStart) {
            info.heading = int(heading->level.value_or(1));
            break;
        }
    }
    info.rule = !info.heading && !info.list && EmailDetectors::isRule(info.string);
    return info;
}

std::vector<EmailParser::Zone> EmailParser::zones(const std::vector<LineInfo>& lines) const
{
    const qsizetype count = qsizetype(lines.size());
    std::vector<Zone> result(lines.size(), Zone::main);
    const auto firstLine = std::find_if(lines.begin(), lines.end(), [](const LineInfo& l) { return !l.isBlank(); });
    // A body of blank lines stays main. Past this point a line that is not blank exists, which
    // also ends the backward walk over trailing blanks below.
    if (firstLine == lines.end())
        return result;
    const qsizetype first = firstLine - lines.begin();

    QStringList strings;
    strings.reserve(count);
    for (const LineInfo& line : lines)
        strings.push_back(line.string);

    std::optional<qsizetype> history;
    // The search starts after the first line with text, so a message never consists of history
    // alone.
    for (qsizetype i = first + 1; i < count && !history; ++i)
        if (lines[i].depth == 0 && !lines[i].isBlank() && EmailDetectors::originalMessageStart(strings, int(i)))
            history = i;
    if (!history) {
        qsizetype last = count - 1;
        while (lines[last].isBlank())
            --last;
        // Without such a start, quoted lines that close the body are the history. For "Hi", blank,
        // "> a", blank, "> b", j walks from 4 back to 1, then forward over the blank to 2. A body
        // quoted from its first line on reaches first and gets no history.
        if (lines[last].depth >= 1) {
            qsizetype j = last;
            while (j > first && (lines[j - 1].isBlank() || lines[j - 1].depth >= 1))
                --j;
            while (j < count && lines[j].isBlank())
                ++j;
            if (j > first)
                history = j;
        }
    }
    if (history)
        std::fill(result.begin() + *history, result.end(), Zone::history);

    const qsizetype end = history.value_or(count);
    if (const std::optional<qsizetype> footer = footerStart(lines, first, end))
        std::fill(result.begin() + *footer, result.begin() + end, Zone::footer);
    return result;
}

// Takes the earliest of three signs: a signature delimiter, a mail client line and a paragraph
// with a footer phrase. With a delimiter at 8 and a phrase at 12, the footer starts at 8 and
// covers both.
std::optional<qsizetype> EmailParser::footerStart(const std::vector<LineInfo>& lines, qsizetype first,
                                                  qsizetype end) const
{
    std::optional<qsizetype> start;
    const auto consider = [&](qsizetype candidate) {
        if (!start || candidate < *start)
            start = candidate;
    };
    for (qsizetype i = first + 1; i < end; ++i) {
        if (lines[i].depth == 0 && isSignatureDelimiter(lines[i].string)) {
            consider(i);
            break;
        }
    }
    for (qsizetype i = first + 1; i < end; ++i) {
        if (lines[i].depth == 0 && isMailClientLine(lines[i].string)) {
            consider(i);
            break;
        }
    }

    // A phrase counts only within the last ten lines with text before end, so one in the middle of
    // a long message is ignored. The list is turned round so that the topmost match is found
    // first.
    std::vector<qsizetype> tail;
    for (qsizetype i = end - 1; i > first && tail.size() < 10; --i)
        if (!lines[i].isBlank())
            tail.push_back(i);
    std::reverse(tail.begin(), tail.end());
    for (qsizetype i : tail) {
        if (lines[i].depth != 0 || !hasFooterPhrase(lines[i].string))
            continue;
        // The footer takes the whole paragraph that holds the phrase.
        qsizetype paragraph = i;
        // The walk may climb above those ten lines, but it stops short of the first line with
        // text, which stays main.
        while (paragraph > first + 1 && !lines[paragraph - 1].isBlank())
            --paragraph;
        consider(paragraph);
        break;
    }
    return start;
}

// One phrase anywhere in the footer zone makes the whole zone a footer; a delimiter and a name
// alone make it a signature.
EmailRegion::Kind EmailParser::footerKind(const std::vector<LineInfo>& lines, const std::vector<Zone>& zones) const
{
    for (std::size_t i = 0; i < lines.size(); ++i)
        if (zones[i] == Zone::footer && hasFooterPhrase(lines[i].string))
            return EmailRegion::Kind::footer;
    return EmailRegion::Kind::signature;
}

std::vector<EmailParser::ProtoBlock> EmailParser::protoBlocks(const std::vector<LineInfo>& lines,
                                                              const std::vector<Zone>& zones) const
{
    std::vector<ProtoBlock> result;
    std::optional<ProtoBlock> open;
    const auto close = [&] {
        if (open)
            result.push_back(std::move(*open));
        // Moving out of an optional leaves it engaged, so it has to be emptied or the block would
        // be added again.
        open.reset();
    };
    const auto single = [&](EmailBlock::Kind kind, const LineInfo& line, Zone zone, qsizetype i,
                            const EmailSpan* picture = nullptr) {
        // The open block goes out first, which keeps the result in line order.
        close();
        result.push_back({std::move(kind), line.depth, zone, i, i + 1, picture});
    };
    for (qsizetype i = 0; i < qsizetype(lines.size()); ++i) {
        const LineInfo& line = lines[i];
        if (line.isBlank()) {
            close();
            continue;
        }
        if (open && (open->zone != zones[i] || open->depth != line.depth))
            close();
        // The key is the exact trimmed range, so an image with other text on its line is no
        // picture block. The block points at the stored span, which must outlive it.
        if (const auto picture = pictures.find(line.text); picture != pictures.end()) {
            single(EmailBlock::Kind::paragraph(), line, zones[i], i, &picture->second);
        } else if (line.heading) {
            single(EmailBlock::Kind::heading(*line.heading), line, zones[i], i);
        } else if (line.rule) {
            single(EmailBlock::Kind::rule(), line, zones[i], i);
        } else if (line.list) {
            close();
            // Two columns of indent make one level: 0 or 1 gives level 1, 2 or 3 gives 2, 4 gives
            // 3. The item stays open, so plain lines that follow at the same depth and zone join
            // it.
            open = ProtoBlock{EmailBlock::Kind::listItem(int(line.list->indent / 2) + 1), line.depth, zones[i], i, i + 1,
                              nullptr};
        } else if (open) {
            open->endLine = i + 1;
        } else {
            open = ProtoBlock{EmailBlock::Kind::paragraph(), line.depth, zones[i], i, i + 1, nullptr};
        }
    }
    // A body that does not end in a blank line may still have a block open here.
    close();
    return result;
}

} // namespace keldra
