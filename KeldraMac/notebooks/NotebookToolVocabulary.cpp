/*
 * Supplies the set of notebook tool names, two tolerant readers for loosely typed JSON values, and
 * the short phrases built from counts. The readers answer with an empty optional instead of
 * failing when a value has another type.
 */
#include "notebooks/NotebookToolVocabulary.h"

#include <cmath>

namespace keldra {

const std::set<QString>& notebookToolNames()
{
    static const std::set<QString> names{
        QStringLiteral("listcells"), QStringLiteral("readcell"), QStringLiteral("searchcells"),
        QStringLiteral("insertcell"), QStringLiteral("updatecell"), QStringLiteral("movecell"),
        QStringLiteral("deletecell"), QStringLiteral("runcells"), QStringLiteral("getrun"),
        QStringLiteral("readoutput"), QStringLiteral("readresult"), QStringLiteral("listfiles"),
    };
    return names;
}

std::optional<qint64> notebookToolInteger(const AnyCodableValue& value)
{
    if (const auto* whole = std::get_if<qint64>(&value.value))
        return *whole;
    if (const auto* real = std::get_if<double>(&value.value)) {
        // The fraction is cut off before the range test, so 3.9 gives 3 and -3.9 gives -3. The
        // test must precede the cast, since converting NaN, an infinity or an out-of-range double
        // to an integer is undefined in C++.
        const double truncated = std::trunc(*real);
        // -2^63 is the least int64; 2^63 is the first double beyond the greatest.
        if (std::isfinite(truncated) && truncated >= -9223372036854775808.0 && truncated < 9223372036854775808.0)
            return qint64(truncated);
    }
    return std::nullopt;
}

std::optional<AnyCodableValue> notebookToolMember(const QString& key, const AnyCodableValue& value)
{
    const auto* dictionary = std::get_if<AnyCodableValue::Dictionary>(&value.value);
    if (!dictionary)
        return std::nullopt;
    const auto it = dictionary->find(key);
    if (it == dictionary->end())
        return std::nullopt;
    // Returned as a copy, so it does not depend on the dictionary's lifetime.
    return it->second;
}

QString notebookToolMatchPhrase(const QString& label, qint64 count)
{
    const QString found = count == 0 ? QStringLiteral("not found")
        : count == 1                 ? QStringLiteral("1 match")
                                     : QString::number(count) + QStringLiteral(" matches");
    return label + QStringLiteral(": ") + found;
}

QString notebookToolFilePhrase(qint64 count, const std::optional<std::map<QString, AnyCodableValue>>& input)
{
    // Only a count of 1 takes the singular; 0 gives "0 files".
    QString phrase = QString::number(count) + (count == 1 ? QStringLiteral(" file") : QStringLiteral(" files"));
    if (input) {
        const auto under = input->find(QStringLiteral("under"));
        if (under != input->end()) {
            // An "under" value that is not text is passed over, leaving the count alone as the
            // phrase.
            if (const auto* text = std::get_if<QString>(&under->second.value))
                phrase += QStringLiteral(" under ") + *text;
        }
    }
    return phrase;
}

} // namespace keldra
