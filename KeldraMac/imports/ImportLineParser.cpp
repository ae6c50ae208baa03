#include "imports/ImportLineParser.h"

#include <QStringList>

#include <unicode/regex.h>

#include <charconv>
#include <string>

#include <memory>

namespace keldra {

namespace {

// Compiled once; matchers made from them are per parse, as they are not shared between threads.
const icu::RegexPattern& compiledLinePattern(const char16_t* pattern)
{
    UErrorCode status = U_ZERO_ERROR;
    auto* compiledPattern = icu::RegexPattern::compile(icu::UnicodeString(pattern), 0, status);
    // The patterns are constants: a failure here is a programming error.
    Q_ASSERT(U_SUCCESS(status));
    return *compiledPattern;
}

const icu::RegexPattern& cueTimingPattern()
{
    static const icu::RegexPattern& pattern = compiledLinePattern(
        uR"(^\s*((?:\d{1,2}:)?\d{1,2}:\d{2}[.,]\d{1,3})\s*-->\s*((?:\d{1,2}:)?\d{1,2}:\d{2}[.,]\d{1,3}))");
    return pattern;
}

const icu::RegexPattern& speakerLinePattern()
{
    static const icu::RegexPattern& pattern = compiledLinePattern(uR"(^([A-Za-z][A-Za-z0-9 ]*+)[:\-]\s*(.+)$)");
    return pattern;
}

icu::UnicodeString lineAlias(const QString& text)
{
    return icu::UnicodeString(false, reinterpret_cast<const UChar*>(text.utf16()), static_cast<int32_t>(text.size()));
}

QString lineGroupText(icu::RegexMatcher& matcher, int group)
{
    UErrorCode status = U_ZERO_ERROR;
    const icu::UnicodeString value = matcher.group(group, status);
    return QString(reinterpret_cast<const QChar*>(value.getBuffer()), value.length());
}

class LineMatcher {
public:
    explicit LineMatcher(const icu::RegexPattern& pattern)
    {
        UErrorCode status = U_ZERO_ERROR;
        matcher_.reset(pattern.matcher(status));
    }

    // Searches the line from its start; the line must outlive the use of the groups.
    bool find(const icu::UnicodeString& line)
    {
        UErrorCode status = U_ZERO_ERROR;
        matcher_->reset(line);
        return matcher_->find(0, status) && U_SUCCESS(status);
    }

    bool hasGroup(int group)
    {
        UErrorCode status = U_ZERO_ERROR;
        return matcher_->start(group, status) >= 0 && U_SUCCESS(status);
    }

    QString group(int group) { return lineGroupText(*matcher_, group); }

private:
    std::unique_ptr<icu::RegexMatcher> matcher_;
};

bool isCueSpaceOrTab(QChar c)
{
    if (c.unicode() < 0x80)
        return c == QLatin1Char(' ') || c == QLatin1Char('\t');
    return c.category() == QChar::Separator_Space;
}

QString trimCueSpaces(const QString& text)
{
    qsizetype from = 0;
    qsizetype to = text.size();
    while (from < to && isCueSpaceOrTab(text[from]))
        ++from;
    while (to > from && isCueSpaceOrTab(text[to - 1]))
        --to;
    return text.mid(from, to - from);
}

// An optional sign and ASCII digits only, within 64 bits: an SRT cue number.
bool isCueNumber(const QString& text)
{
    const qsizetype digitsFrom = text.startsWith(QLatin1Char('+')) || text.startsWith(QLatin1Char('-')) ? 1 : 0;
    if (digitsFrom == text.size())
        return false;
    for (qsizetype i = digitsFrom; i < text.size(); ++i) {
        if (text[i] < QLatin1Char('0') || text[i] > QLatin1Char('9'))
            return false;
    }
    bool ok = false;
    text.toLongLong(&ok);
    return ok;
}

std::optional<double> cuePieceSeconds(QStringView piece)
{
    int dots = 0;
    for (const QChar c : piece) {
        if (c == QLatin1Char('.'))
            ++dots;
        else if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
    }
    if (dots > 1 || piece == QLatin1String("."))
        return std::nullopt;
    // Plain digits and one dot: read as the C locale reads them, without Qt's locale machinery.
    std::string ascii(std::size_t(piece.size()), '0');
    for (qsizetype i = 0; i < piece.size(); ++i)
        ascii[std::size_t(i)] = char(piece[i].unicode());
    double value = 0;
    std::from_chars(ascii.data(), ascii.data() + ascii.size(), value);
    return value;
}

struct CueText {
    ImportLine line;
    // The line after the cue's text.
    qsizetype next = 0;
};

// The cue's text from line `from` on: up to a blank line (used up), a timing line, or a cue number
// just before one.
CueText collectCueText(const QStringList& lines, qsizetype from, LineMatcher& speakerLine)
{
    CueText cue;
    QStringList texts;
    qsizetype j = from;
    while (j < lines.size()) {
        const QString t = trimCueSpaces(lines[j]);
        if (t.isEmpty()) {
            ++j;
            break;
        }
        if (t.contains(QLatin1String("-->")))
            break;
        if (isCueNumber(t) && j + 1 < lines.size() && lines[j + 1].contains(QLatin1String("-->")))
            break;
        QString content = t;
        const icu::UnicodeString alias = lineAlias(t);
        if (!cue.line.speaker && speakerLine.find(alias) && speakerLine.hasGroup(1) && speakerLine.hasGroup(2)) {
            cue.line.speaker = trimCueSpaces(speakerLine.group(1));
            content = speakerLine.group(2);
        }
        texts.append(content);
        ++j;
    }
    cue.line.text = trimCueSpaces(texts.join(QLatin1Char(' ')));
    cue.next = j;
    return cue;
}

} // namespace

std::optional<double> parseCueTimestamp(const QString& timestamp)
{
    QString text = timestamp;
    text.replace(QLatin1Char(','), QLatin1Char('.'));
    int pieces = 0;
    double seconds = 0;
    for (const QStringView piece : QStringView(text).split(QLatin1Char(':'), Qt::SkipEmptyParts)) {
        const auto value = cuePieceSeconds(piece);
        if (!value || ++pieces > 3)
            return std::nullopt;
        seconds = seconds * 60 + *value;
    }
    if (pieces != 2 && pieces != 3)
        return std::nullopt;
    return seconds;
}

std::vector<ImportLine> parseImportLines(const QString& text)
{
    QString normalized = text;
    normalized.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    normalized.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    const QStringList lines = normalized.split(QLatin1Char('\n'));

    LineMatcher cueTiming(cueTimingPattern());
    LineMatcher speakerLine(speakerLinePattern());
    std::vector<ImportLine> result;
    qsizetype i = 0;
    while (i < lines.size()) {
        // Only a line with an arrow can be a timing line: the others skip the pattern.
        const icu::UnicodeString alias = lineAlias(lines[i]);
        if (!lines[i].contains(QLatin1String("-->")) || !cueTiming.find(alias)) {
            ++i;
            continue;
        }
        const auto start = parseCueTimestamp(cueTiming.group(1));
        const auto end = parseCueTimestamp(cueTiming.group(2));
        if (!start || !end) {
            ++i;
            continue;
        }
        CueText cue = collectCueText(lines, i + 1, speakerLine);
        cue.line.start = *start;
        cue.line.end = *end;
        if (!cue.line.text.isEmpty())
            result.push_back(std::move(cue.line));
        i = cue.next;
    }
    return result;
}

} // namespace keldra
