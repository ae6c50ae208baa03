#include "recording/NoSpeechTracker.h"

#include <QRegularExpression>
#include <QSet>
#include <QStringList>
#include <QTextBoundaryFinder>

#include <algorithm>

namespace keldra {

std::optional<double> NoSpeechTracker::lastSpeechEnd() const
{
    std::optional<double> last;
    for (const auto& [index, chunk] : chunks) {
        if (chunk.isSpeech && (!last || chunk.end > *last))
            last = chunk.end;
    }
    return last;
}

double NoSpeechTracker::silentSeconds(double since) const
{
    const double cutoff = std::max(since, lastSpeechEnd().value_or(0));
    double silent = 0;
    for (const auto& [index, chunk] : chunks) {
        if (!chunk.isSpeech && chunk.end > cutoff)
            silent += chunk.end - std::max(chunk.start, cutoff);
    }
    return silent;
}

void NoSpeechTracker::keep(double duration)
{
    keptAt = std::max(keptAt, duration);
}

bool NoSpeechTracker::hasSpeech(const QString& text)
{
    QSet<QString> words;
    // Lines end at any newline character, a carriage return or a line separator too.
    static const QRegularExpression lineEnd(QStringLiteral("[\\n\\r\\v\\f\\x{85}\\x{2028}\\x{2029}]"));
    for (const QString& rawLine : text.split(lineEnd)) {
        QStringView line(rawLine);
        while (!line.isEmpty() && line.front().isSpace())
            line = line.mid(1);
        if (line.startsWith(QLatin1Char('['))) {
            const qsizetype close = line.indexOf(QLatin1Char(']'));
            if (close >= 0)
                line = line.mid(close + 1);
        }
        QString word;
        const auto addWord = [&] {
            // Canonically equal spellings (a precomposed letter or one with a combining mark) are one word.
            if (!word.isEmpty())
                words.insert(std::exchange(word, QString()).normalized(QString::NormalizationForm_C));
        };
        const QString lower = line.toString().toLower();
        QTextBoundaryFinder characters(QTextBoundaryFinder::Grapheme, lower);
        for (qsizetype start = 0, end = characters.toNextBoundary(); end > start;
             start = end, end = characters.toNextBoundary()) {
            // A character is a letter or digit by its first code point, so its marks stay with it.
            const QStringView character = QStringView(lower).mid(start, end - start);
            if (QChar::isLetterOrNumber(character.toUcs4().value(0))) {
                word += character;
                continue;
            }
            addWord();
            if (words.size() >= 3)
                return true;
        }
        addWord();
        if (words.size() >= 3)
            return true;
    }
    return false;
}

} // namespace keldra
