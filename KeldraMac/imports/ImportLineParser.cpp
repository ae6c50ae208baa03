#include "imports/ImportLineParser.h"

#include <QList>
#include <QStringView>

#include <unicode/regex.h>

#include <charconv>
#include <memory>
#include <string>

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

icu::UnicodeString lineAlias(QStringView text)
{
    return icu::UnicodeString(false, reinterpret_cast<const UChar*>(text.utf16()), static_cast<int32_t>(text.size()));
}

class LineMatcher {
public:
    explicit LineMatcher(const icu::RegexPattern& pattern)
    {
        UErrorCode status = U_ZERO_ERROR;
        matcher_.reset(pattern.matcher(status));
    }

    // Searches the line from its start; the line must outlive the use of the groups.
    bool find(QStringView line)
    {
        UErrorCode status = U_ZERO_ERROR;
        line_ = line;
        alias_ = lineAlias(line);
        matcher_->reset(alias_);
        return matcher_->find(0, status) && U_SUCCESS(status);
    }

    bool hasGroup(int group)
    {
        UErrorCode status = U_ZERO_ERROR;
        return matcher_->start(group, status) >= 0 && U_SUCCESS(status);
    }

    // The group as a piece of the line itself: the alias shares the line's characters.
    QStringView group(int group)
    {
        UErrorCode status = U_ZERO_ERROR;
        const int32_t from = matcher_->start(group, status);
        const int32_t to = matcher_->end(group, status);
        if (U_FAILURE(status) || from < 0)
            return {};
        return line_.sliced(from, to - from);
    }

private:
    std::unique_ptr<icu::RegexMatcher> matcher_;
    icu::UnicodeString alias_;
    QStringView line_;
};

bool isCueSpaceOrTab(QChar c)
{
    if (c.unicode() < 0x80)
        return c == QLatin1Char(' ') || c == QLatin1Char('\t');
    return c.category() == QChar::Separator_Space;
}

QStringView trimCueSpaces(QStringView text)
{
    qsizetype from = 0;
    qsizetype to = text.size();
    while (from < to && isCueSpaceOrTab(text[from]))
        ++from;
    while (to > from && isCueSpaceOrTab(text[to - 1]))
        --to;
    return text.sliced(from, to - from);
}

bool hasArrow(QStringView line)
{
    return line.contains(QLatin1StringView("-->"));
}

// An optional sign and ASCII digits only, within 64 bits: an SRT cue number.
bool isCueNumber(QStringView text)
{
    const qsizetype digitsFrom = text.startsWith(QLatin1Char('+')) || text.startsWith(QLatin1Char('-')) ? 1 : 0;
    if (digitsFrom == text.size())
        return false;
    for (qsizetype i = digitsFrom; i < text.size(); ++i) {
        if (text[i] < QLatin1Char('0') || text[i] > QLatin1Char('9'))
            return false;
    }
    bool ok = false;
    (void)text.toLongLong(&ok);
    return ok;
}

// A piece of a timestamp, "," read as ".": plain digits and at most one dot, as the C locale reads
// them, without Qt's locale machinery.
std::optional<double> cuePieceSeconds(QStringView piece)
{
    int dots = 0;
    for (const QChar c : piece) {
        if (c == QLatin1Char('.') || c == QLatin1Char(','))
            ++dots;
        else if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
    }
    if (dots > 1 || (piece.size() == 1 && dots == 1))
        return std::nullopt;
    std::string ascii(std::size_t(piece.size()), '0');
    for (qsizetype i = 0; i < piece.size(); ++i)
        ascii[std::size_t(i)] = piece[i] == QLatin1Char(',') ? '.' : char(piece[i].unicode());
    double value = 0;
    std::from_chars(ascii.data(), ascii.data() + ascii.size(), value);
    return value;
}

std::optional<double> cueSeconds(QStringView timestamp)
{
    int pieces = 0;
    double seconds = 0;
    for (const QStringView piece : timestamp.split(QLatin1Char(':'), Qt::SkipEmptyParts)) {
        const auto value = cuePieceSeconds(piece);
        if (!value || ++pieces > 3)
            return std::nullopt;
        seconds = seconds * 60 + *value;
    }
    if (pieces != 2 && pieces != 3)
        return std::nullopt;
    return seconds;
}

// The lines of the text, each line break being "\r\n", "\r" or "\n"; pieces of the text itself.
QList<QStringView> textLines(const QString& text)
{
    if (!text.contains(QLatin1Char('\r')))
        return QStringView(text).split(QLatin1Char('\n'));
    QList<QStringView> lines;
    const QStringView whole(text);
    qsizetype from = 0;
    for (qsizetype i = 0; i < whole.size(); ++i) {
        if (whole[i] != QLatin1Char('\r') && whole[i] != QLatin1Char('\n'))
            continue;
        lines.append(whole.sliced(from, i - from));
        if (whole[i] == QLatin1Char('\r') && i + 1 < whole.size() && whole[i + 1] == QLatin1Char('\n'))
            ++i;
        from = i + 1;
    }
    lines.append(whole.sliced(from));
    return lines;
}

// A speaker line starts with an ASCII letter: any other line is not tried.
bool couldNameSpeaker(QStringView line)
{
    const char16_t first = line.front().unicode();
    return (first >= u'A' && first <= u'Z') || (first >= u'a' && first <= u'z');
}

struct CueText {
    ImportLine line;
    // The line after the cue's text.
    qsizetype next = 0;
};

// The cue's text from line `from` on: up to a blank line (used up), a timing line, or a cue number
// just before one.
CueText collectCueText(const QList<QStringView>& lines, qsizetype from, LineMatcher& speakerLine)
{
    CueText cue;
    QString text;
    qsizetype j = from;
    while (j < lines.size()) {
        const QStringView t = trimCueSpaces(lines[j]);
        if (t.isEmpty()) {
            ++j;
            break;
        }
        if (hasArrow(t))
            break;
        if (isCueNumber(t) && j + 1 < lines.size() && hasArrow(lines[j + 1]))
            break;
        QStringView content = t;
        if (!cue.line.speaker && couldNameSpeaker(t) && speakerLine.find(t) && speakerLine.hasGroup(1)
            && speakerLine.hasGroup(2)) {
            cue.line.speaker = trimCueSpaces(speakerLine.group(1)).toString();
            content = speakerLine.group(2);
        }
        if (j > from)
            text += QLatin1Char(' ');
        text += content;
        ++j;
    }
    cue.line.text = trimCueSpaces(text).toString();
    cue.next = j;
    return cue;
}

} // namespace

std::optional<double> parseCueTimestamp(const QString& timestamp)
{
    return cueSeconds(timestamp);
}

std::vector<ImportLine> parseImportLines(const QString& text)
{
    const QList<QStringView> lines = textLines(text);
    LineMatcher cueTiming(cueTimingPattern());
    LineMatcher speakerLine(speakerLinePattern());
    std::vector<ImportLine> result;
    qsizetype i = 0;
    while (i < lines.size()) {
        // Only a line with an arrow can be a timing line: the others skip the pattern.
        if (!hasArrow(lines[i]) || !cueTiming.find(lines[i])) {
            ++i;
            continue;
        }
        const auto start = cueSeconds(cueTiming.group(1));
        const auto end = cueSeconds(cueTiming.group(2));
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
