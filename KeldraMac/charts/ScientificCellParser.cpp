/*
 * Cuts text into an ordered list of prose runs and fenced cells in one forward pass. Parsing
 * splits the text into lines, tests each line outside a cell for an opening fence, looks ahead for
 * its close, then turns the opening line's info into a language, a kind and attributes. Each
 * source line lands in exactly one segment, so joining prose and cell sources in order gives the
 * input back. The functions share no state but one constant table, and malformed input falls back
 * to prose, code or no attributes.
 */
#include "charts/ScientificCellParser.h"

#include "charts/ScientificData.h"

#include "core/Graphemes.h"

#include <QChar>

#include <tuple>

namespace keldra {

namespace {

// Where a run of one ASCII character really ends: a combining mark after its last character
// makes that character another one.
qsizetype runEndAsCharacters(const QString& text, qsizetype start, qsizetype end)
{
    // For three backticks followed by U+0301, end is 3 and the result 2: the accent joins the last
    // backtick, so the run counts two and opens no fence. The code unit test comes first to skip
    // the boundary lookup after plain ASCII.
    if (end > start && end < text.size() && text[end].unicode() >= 0x80 && !isCharacterBoundary(text, end))
        return end - 1;
    return end;
}

qsizetype runOf(const QString& text, qsizetype start, QChar c)
{
    qsizetype end = start;
    while (end < text.size() && text[end] == c)
        ++end;
    return runEndAsCharacters(text, start, end);
}

bool isKeyCharacter(char32_t c)
{
    return QChar::isLetter(c) || QChar::isNumber(c) || c == U'_' || c == U'-';
}

// Reads one attribute value at `at`, quoted or bare; leaves `at` after it.
QString attributeValue(const std::u32string& block, std::size_t& at)
{
    std::u32string value;
    if (at < block.size() && block[at] == U'"') {
        ++at;
        while (at < block.size()) {
            const char32_t c = block[at++];
            if (c == U'"')
                break;
            if (c == U'\\' && at < block.size())
                value += block[at++];
            else
                value += c;
        }
        return QString::fromStdU32String(value);
    }
    // Stops at a quote as well as a space: in a=b"c the value is b, the caller skips the quote and
    // c becomes a flag.
    while (at < block.size() && !QChar::isSpace(block[at]) && block[at] != U'"')
        value += block[at++];
    return QString::fromStdU32String(value);
}

FenceAttributes attributeBlock(const std::u32string& block)
{
    FenceAttributes attributes;
    std::size_t at = 0;
    while (at < block.size()) {
        const char32_t c = block[at];
        if (QChar::isSpace(c)) {
            ++at;
        } else if (c == U'#') {
            std::u32string id;
            for (++at; at < block.size() && !QChar::isSpace(block[at]); ++at)
                id += block[at];
            // The first id wins, while a repeated key takes its last value.
            if (!attributes.id)
                attributes.id = QString::fromStdU32String(id);
        } else if (QChar::isLetter(c)) {
            std::u32string key;
            while (at < block.size() && isKeyCharacter(block[at]))
                key += block[at++];
            if (at < block.size() && block[at] == U'=') {
                ++at;
                attributes.values[QString::fromStdU32String(key)] = attributeValue(block, at);
            } else {
                attributes.flags.append(QString::fromStdU32String(key));
            }
        } else {
            // Skips one character that can start nothing, such as a digit or a stray quote; 1abc
            // therefore yields the flag abc.
            ++at;
        }
    }
    return attributes;
}

QString firstWord(const QString& text)
{
    const std::u32string points = text.toStdU32String();
    std::size_t start = 0;
    while (start < points.size() && QChar::isSpace(points[start]))
        ++start;
    std::size_t end = start;
    while (end < points.size() && !QChar::isSpace(points[end]))
        ++end;
    return QString::fromStdU32String(points.substr(start, end - start));
}

// Takes off at most the opening fence's indent: with indent 2, a line led by four spaces keeps two
// and one led by a single space loses just that one.
QString withoutIndent(const QString& raw, int indent)
{
    qsizetype removed = 0;
    while (removed < indent && removed < raw.size() && raw[removed] == QLatin1Char(' '))
        ++removed;
    return raw.mid(removed);
}

QString withoutFinalLineEnding(QString text)
{
    if (text.endsWith(QLatin1String("\r\n")))
        text.chop(2);
    else if (text.endsWith(QLatin1Char('\n')))
        text.chop(1);
    return text;
}

} // namespace

std::vector<ScientificCellParser::Line> ScientificCellParser::lines(const QString& text)
{
    std::vector<Line> result;
    qsizetype start = 0;
    while (start < text.size()) {
        const qsizetype feed = text.indexOf(QLatin1Char('\n'), start);
        if (feed < 0) {
            result.push_back({text.mid(start), text.mid(start)});
            break;
        }
        // The carriage return must belong to this line, hence the test against start. For "a",
        // carriage return, line feed, feed is 2 and contentEnd 1.
        const qsizetype contentEnd = feed > start && text[feed - 1] == QLatin1Char('\r') ? feed - 1 : feed;
        result.push_back({text.mid(start, feed + 1 - start), text.mid(start, contentEnd - start)});
        start = feed + 1;
    }
    return result;
}

std::optional<ScientificCellParser::Fence> ScientificCellParser::openingFence(const QString& text)
{
    const qsizetype indent = runOf(text, 0, QLatin1Char(' '));
    if (indent >= 4 || indent >= text.size())
        return std::nullopt;
    const QChar mark = text[indent];
    if (mark != QLatin1Char('`') && mark != QLatin1Char('~'))
        return std::nullopt;
    const qsizetype runEnd = runOf(text, indent, mark);
    if (runEnd - indent < 3)
        return std::nullopt;
    const QString info = text.mid(runEnd);
    // A backtick in the info means inline code such as ```x``` rather than a fence; tilde fences
    // have no such limit.
    if (mark == QLatin1Char('`') && info.contains(QLatin1Char('`')))
        return std::nullopt;
    return Fence{int(indent), text.mid(indent, runEnd - indent), info};
}

bool ScientificCellParser::isClosingFence(const QString& text, const QString& fence)
{
    if (fence.isEmpty())
        return false;
    const qsizetype indent = runOf(text, 0, QLatin1Char(' '));
    if (indent >= 4)
        return false;
    const qsizetype runEnd = runOf(text, indent, fence[0]);
    // Four backticks close a fence of three, but three do not close a fence of four, so a longer
    // fence can hold a shorter one.
    if (runEnd - indent < fence.size())
        return false;
    for (qsizetype at = runEnd; at < text.size(); ++at) {
        if (text[at] != QLatin1Char(' ') && text[at] != QLatin1Char('\t'))
            return false;
    }
    return true;
}

std::pair<QString, FenceAttributes> ScientificCellParser::attributes(const QString& info)
{
    const QString trimmed = trimmedChartBlanks(info).toString();
    const qsizetype open = trimmed.indexOf(QLatin1Char('{'));
    const QString head = open < 0 ? trimmed : trimmed.left(open);
    const QString language = firstWord(head).toLower();
    // Uses the last closing brace so a value may contain braces. With none after the opening one,
    // the language still stands and the attributes stay empty.
    const qsizetype close = trimmed.lastIndexOf(QLatin1Char('}'));
    if (open < 0 || close < open)
        return {language, {}};
    return {language, attributeBlock(trimmed.mid(open + 1, close - open - 1).toStdU32String())};
}

// Keys are fence words, not the raw kind names: vega-lite means chart, while a fence marked chart
// falls to code.
const std::map<QString, ScientificCellKind>& ScientificCellParser::kinds()
{
    static const std::map<QString, ScientificCellKind> table{
        {QStringLiteral("data"), ScientificCellKind::data},
        {QStringLiteral("python"), ScientificCellKind::python},
        {QStringLiteral("output"), ScientificCellKind::output},
        {QStringLiteral("vega-lite"), ScientificCellKind::chart},
        {QStringLiteral("math"), ScientificCellKind::math},
    };
    return table;
}

std::vector<ScientificSegment> ScientificCellParser::parse(const QString& text)
{
    const std::vector<Line> all = lines(text);
    std::vector<ScientificSegment> segments;
    QString prose;
    int index = 0;
    for (std::size_t i = 0; i < all.size();) {
        const auto fence = openingFence(all[i].text);
        if (!fence) {
            prose += all[i++].raw;
            continue;
        }
        std::size_t close = i + 1;
        // Without a closing fence this stops at all.size(), and the cell takes the rest of the
        // text.
        while (close < all.size() && !isClosingFence(all[close].text, fence->run))
            ++close;
        ScientificCell cell;
        for (std::size_t line = i + 1; line < close; ++line)
            cell.body += withoutIndent(all[line].raw, fence->indent);
        cell.body = withoutFinalLineEnding(cell.body);
        for (std::size_t line = i; line <= close && line < all.size(); ++line)
            cell.source += all[line].raw;
        // Prose gathered so far goes in before the cell to keep source order, and the exchange
        // leaves the buffer empty for what follows.
        if (!prose.isEmpty())
            segments.push_back({std::exchange(prose, QString())});
        std::tie(cell.language, cell.attributes) = attributes(fence->info);
        const auto kind = kinds().find(cell.language);
        cell.kind = kind == kinds().end() ? ScientificCellKind::code : kind->second;
        cell.index = index++;
        segments.push_back({std::move(cell)});
        if (close >= all.size())
            break;
        i = close + 1;
    }
    if (!prose.isEmpty())
        segments.push_back({std::move(prose)});
    return segments;
}

} // namespace keldra
