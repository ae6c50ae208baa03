#include "ui/MarkdownMaths.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>

namespace keldra {

namespace {

constexpr char16_t firstPlaceholder = 0xE000;
constexpr char16_t lastPlaceholder = 0xF8FF;

bool isMathsSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

bool isMathsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// The three bytes of a placeholder's UTF-8 (the private use area from U+E000 to U+F8FF).
bool isPlaceholderLead(unsigned char lead, unsigned char next)
{
    return lead == 0xEE || (lead == 0xEF && next >= 0x80 && next <= 0xA3);
}

void appendPlaceholder(QByteArray& out, std::size_t index)
{
    const auto point = char32_t(firstPlaceholder + index);
    out.append(char(0xE0 | (point >> 12)));
    out.append(char(0x80 | ((point >> 6) & 0x3F)));
    out.append(char(0x80 | (point & 0x3F)));
}

// Walks the text once, line by line, skipping fenced code and code spans.
class MathsScanner {
public:
    explicit MathsScanner(const QByteArray& text)
        : s_(text.constData())
        , n_(text.size())
    {
    }

    // False when the text holds more formulas than there are placeholders.
    bool scan(std::vector<MarkdownFormula>& formulas, QByteArray& out)
    {
        qsizetype i = 0;
        bool lineStart = true;
        while (i < n_) {
            if (lineStart) {
                lineStart = false;
                if (const qsizetype next = skippedFenceLine(i); next != i) {
                    i = next;
                    lineStart = true;
                    continue;
                }
            }
            const qsizetype end = formulaEnd(i);
            if (end > i) {
                if (!take(i, end, formulas, out))
                    return false;
                i = end;
                continue;
            }
            lineStart = s_[i] == '\n';
            i = skipped(i);
        }
        out.append(s_ + copied_, n_ - copied_);
        return true;
    }

private:
    char at(qsizetype i) const { return i < n_ ? s_[i] : '\0'; }

    qsizetype nextLine(qsizetype i) const
    {
        const void* feed = std::memchr(s_ + i, '\n', std::size_t(n_ - i));
        return feed ? static_cast<const char*>(feed) - s_ + 1 : n_;
    }

    // A line feed at i that ends a paragraph: the line after it holds only spaces.
    bool endsParagraph(qsizetype i) const
    {
        if (s_[i] != '\n')
            return false;
        for (qsizetype j = i + 1; j < n_ && s_[j] != '\n'; ++j)
            if (!isMathsSpace(s_[j]))
                return false;
        return true;
    }

    // At a line's start: past the line when it is a fence or inside fenced code; else i.
    qsizetype skippedFenceLine(qsizetype i)
    {
        qsizetype j = i;
        while (j < n_ && (s_[j] == ' ' || s_[j] == '\t' || s_[j] == '>'))
            ++j;
        const char mark = at(j);
        qsizetype run = 0;
        if (mark == '`' || mark == '~')
            while (at(j + run) == mark)
                ++run;
        if (run >= 3) {
            if (!fence_)
                fence_ = Fence{mark, run};
            else if (mark == fence_->mark && run >= fence_->length)
                fence_.reset();
            return nextLine(i);
        }
        return fence_ ? nextLine(i) : i;
    }

    // Past the character at i, or past the code span or escape that starts there.
    qsizetype skipped(qsizetype i) const
    {
        if (s_[i] == '\\')
            return std::min(i + 2, n_);
        if (s_[i] == '`') {
            qsizetype run = 0;
            while (at(i + run) == '`')
                ++run;
            const qsizetype close = closingTicks(i + run, run);
            return close >= 0 ? close + run : i + run;
        }
        if (s_[i] == '$' && at(i + 1) == '$')
            return i + 2;
        return i + 1;
    }

    qsizetype closingTicks(qsizetype from, qsizetype run) const
    {
        for (qsizetype j = from; j < n_; ++j) {
            if (endsParagraph(j))
                return -1;
            if (s_[j] != '`')
                continue;
            qsizetype length = 0;
            while (at(j + length) == '`')
                ++length;
            if (length == run)
                return j;
            j += length - 1;
        }
        return -1;
    }

    // The end of the formula or placeholder-like character that starts at i; i when none does.
    qsizetype formulaEnd(qsizetype i)
    {
        const char c = s_[i];
        if (c == '\\' && (at(i + 1) == '(' || at(i + 1) == '['))
            return std::max(i, closing(at(i + 1) == '(' ? parenthesis : bracket, i + 2));
        if (c == '$' && at(i + 1) == '$')
            return std::max(i, closing(dollars, i + 2));
        if (c == '$' && at(i + 1) != '\0' && !isMathsSpace(at(i + 1)))
            return std::max(i, closing(dollar, i + 1));
        if (isPlaceholderLead(static_cast<unsigned char>(c), static_cast<unsigned char>(at(i + 1))) && i + 2 < n_)
            return i + 3;
        return i;
    }

    enum Closer { dollar, dollars, parenthesis, bracket, closerCount };

    // Whether a closer counts depends only on the characters around it, so once a search found none
    // up to where it stopped, a later opener before that point finds none either: a paragraph of
    // prices is read once, not once for each.
    qsizetype closing(Closer closer, qsizetype from)
    {
        if (from < failedUntil_[closer])
            return -1;
        qsizetype stop = n_;
        const qsizetype end = search(closer, from, stop);
        if (end < 0)
            failedUntil_[closer] = stop;
        return end;
    }

    // In TeX a backslash and the character after it go together: `\\)` is a line break and a
    // parenthesis, `\$` a dollar sign. A formula ends where a paragraph does, and never reaches
    // into a code span: the span binds first. Past the closer's end, or -1 with where it stopped.
    qsizetype search(Closer closer, qsizetype from, qsizetype& stop) const
    {
        for (qsizetype j = from; j < n_; ++j) {
            if (endsParagraph(j) || s_[j] == '`') {
                stop = j;
                return -1;
            }
            if (s_[j] == '\\') {
                if ((closer == parenthesis && at(j + 1) == ')') || (closer == bracket && at(j + 1) == ']'))
                    return j > from ? j + 2 : -1;
                ++j;
            } else if (closer == dollars && s_[j] == '$' && at(j + 1) == '$') {
                return QByteArrayView(s_ + from, j - from).trimmed().isEmpty() ? -1 : j + 2;
            } else if (closer == dollar && s_[j] == '$' && !isMathsSpace(s_[j - 1]) && !isMathsDigit(at(j + 1))) {
                return j + 1;
            }
        }
        return -1;
    }

    bool take(qsizetype start, qsizetype end, std::vector<MarkdownFormula>& formulas, QByteArray& out)
    {
        if (formulas.size() > std::size_t(lastPlaceholder - firstPlaceholder))
            return false;
        out.append(s_ + copied_, start - copied_);
        appendPlaceholder(out, formulas.size());
        copied_ = end;
        MarkdownFormula formula;
        formula.source = QString::fromUtf8(s_ + start, end - start);
        if (s_[start] == '$' || s_[start] == '\\') {
            const qsizetype delimiter = s_[start] == '\\' || s_[start + 1] == '$' ? 2 : 1;
            formula.display = delimiter == 2 && s_[start + 1] != '(';
            formula.tex = QString::fromUtf8(s_ + start + delimiter, end - start - 2 * delimiter).trimmed();
        }
        formulas.push_back(std::move(formula));
        return true;
    }

    struct Fence {
        char mark;
        qsizetype length;
    };

    const char* s_;
    qsizetype n_;
    qsizetype copied_ = 0;
    std::optional<Fence> fence_;
    std::array<qsizetype, closerCount> failedUntil_{};
};

} // namespace

MarkdownMaths MarkdownMaths::extract(QByteArray& utf8)
{
    MarkdownMaths maths;
    if (!utf8.contains('$') && !utf8.contains('\\') && !utf8.contains('\xEE') && !utf8.contains('\xEF'))
        return maths;
    QByteArray out;
    out.reserve(utf8.size());
    if (!MathsScanner(utf8).scan(maths.formulas_, out) || maths.formulas_.empty()) {
        maths.formulas_.clear();
        return maths;
    }
    utf8 = std::move(out);
    return maths;
}

const MarkdownFormula* MarkdownMaths::formulaAt(QChar character) const
{
    const char16_t code = character.unicode();
    if (code < firstPlaceholder || code > lastPlaceholder || std::size_t(code - firstPlaceholder) >= formulas_.size())
        return nullptr;
    return &formulas_[code - firstPlaceholder];
}

bool MarkdownMaths::mayHoldPlaceholder(const char* utf8) const
{
    return !formulas_.empty() && (std::strchr(utf8, '\xEE') || std::strchr(utf8, '\xEF'));
}

QString MarkdownMaths::restored(const QString& text) const
{
    if (formulas_.empty())
        return text;
    QString out;
    out.reserve(text.size());
    for (const QChar character : text) {
        if (const MarkdownFormula* formula = formulaAt(character))
            out += formula->source;
        else
            out += character;
    }
    return out;
}

} // namespace keldra
