/*
 * Turns the keys of a minutes object outside the standard sections into display texts.
 * templateFields() sends each value, or each element of an array, to renderTemplateValue(), which
 * picks a form by JSON type and comes back to itself through renderList() and renderObject() for
 * nested values. Whatever has nothing to show yields no value and is dropped at each level, so an
 * empty container disappears together with its bullet or label. Nested keys get their labels here,
 * while the top-level keys are passed on unchanged.
 */
#include "MinutesTemplateFields.h"

#include "core/JsonCoder.h"

#include <QLocale>
#include <QStringList>

#include <cmath>
#include <set>
#include <vector>

#include <fmt/format.h>

namespace keldra {

namespace {

bool isStandardMinutesKey(const std::string& key)
{
    static const std::set<std::string> keys{"title",   "summary",        "sentiment", "question",      "type",
                                            "_type",   "_captureTemplate", "model",   "fallbackField", "mainPoints",
                                            "actionItems", "followUp",    "relatedTopics"};
    // The match is exact, letter case included, so "Title" would count as a template field.
    return keys.count(key) > 0;
}

const std::map<QString, QString>& knownSectionLabels()
{
    static const std::map<QString, QString> labels{
        {QStringLiteral("keyFindings"), QStringLiteral("Key Findings")},
        {QStringLiteral("openQuestions"), QStringLiteral("Open Questions")},
        {QStringLiteral("successCriteria"), QStringLiteral("Success Criteria")},
        {QStringLiteral("optionsConsidered"), QStringLiteral("Options Considered")},
        {QStringLiteral("keyTakeaways"), QStringLiteral("Key Takeaways")},
        {QStringLiteral("painPoints"), QStringLiteral("Pain Points")},
    };
    return labels;
}

// The first line after `prefix`, every further line indented by two spaces.
QString indentUnder(const QString& prefix, const QString& text)
{
    // Nesting deepens by itself, since an inner text's line breaks are indented again at each
    // level. An inner list with the lines "- a" and "- b" becomes "- - a" and "  - b" in its outer
    // list.
    return prefix + text.split(u'\n').join(QStringLiteral("\n  "));
}

QString plainNumber(const json::Json& value)
{
    // Integers skip the double below, which cannot hold every whole number above 2^53 exactly.
    if (value.is_number_integer())
        return QString::fromStdString(value.dump());
    const double number = value.get<double>();
    // Whole floats lose their fraction, so 3.0 gives "3". Negative zero equals 0 and is swapped
    // for 0.0, as it would otherwise print as "-0".
    if (std::isfinite(number) && number == std::trunc(number))
        return QString::fromStdString(fmt::format("{:.0f}", number == 0 ? 0.0 : number));
    // The fewest digits that still read back as the same double: 2.50 gives "2.5".
    return QString::number(number, 'g', QLocale::FloatingPointShortest);
}

std::optional<QString> renderList(const json::Json& list)
{
    QStringList bullets;
    for (const auto& element : list) {
        if (const auto text = renderTemplateValue(element))
            bullets << indentUnder(QStringLiteral("- "), *text);
    }
    if (bullets.isEmpty())
        return std::nullopt;
    return bullets.join(u'\n');
}

std::optional<QString> renderObject(const json::Json& object)
{
    // Sorting by key gives a fixed order of entries whatever order the object iterates in. The
    // pointers refer into `object`, which outlives this map.
    std::map<QString, const json::Json*> sorted;
    for (const auto& [key, member] : object.items())
        sorted.emplace(QString::fromStdString(key), &member);
    QStringList entries;
    for (const auto& [key, member] : sorted) {
        if (const auto text = renderTemplateValue(*member))
            entries << indentUnder(QStringLiteral("- **") + sectionLabel(key) + QStringLiteral("**: "), *text);
    }
    if (entries.isEmpty())
        return std::nullopt;
    return entries.join(u'\n');
}

} // namespace

std::optional<QString> renderTemplateValue(const json::Json& value)
{
    switch (value.type()) {
    case json::Json::value_t::string: {
        const QString text = QString::fromStdString(value.get_ref<const std::string&>()).trimmed();
        return text.isEmpty() ? std::nullopt : std::optional(text);
    }
    case json::Json::value_t::boolean:
        return value.get<bool>() ? QStringLiteral("Yes") : QStringLiteral("No");
    case json::Json::value_t::number_integer:
    case json::Json::value_t::number_unsigned:
    case json::Json::value_t::number_float:
        return plainNumber(value);
    case json::Json::value_t::array:
        return renderList(value);
    case json::Json::value_t::object:
        return renderObject(value);
    // Null lands here, as do binary and discarded values.
    default:
        return std::nullopt;
    }
}

std::map<QString, TemplateFieldValue> templateFields(const json::Json& minutes)
{
    std::map<QString, TemplateFieldValue> fields;
    if (!minutes.is_object())
        return fields;
    for (const auto& [key, value] : minutes.items()) {
        if (isStandardMinutesKey(key))
            continue;
        std::vector<QString> texts;
        // A top-level array gives one text for each element and no bullets, unlike a nested one:
        // ["a", "", 2] yields "a" and "2". Any other value gives one text at most.
        if (value.is_array()) {
            for (const auto& element : value) {
                if (auto text = renderTemplateValue(element))
                    texts.push_back(std::move(*text));
            }
        } else if (auto text = renderTemplateValue(value)) {
            texts.push_back(std::move(*text));
        }
        if (!texts.empty())
            fields.emplace(QString::fromStdString(key), TemplateFieldValue::array(std::move(texts)));
    }
    return fields;
}

QString sectionLabel(const QString& key)
{
    const auto known = knownSectionLabels().find(key);
    if (known != knownSectionLabels().end())
        return known->second;
    return keyWords(key);
}

QString keyWords(const QString& key)
{
    QString spaced;
    QChar previous;
    for (const QChar c : key) {
        if (c == u'_' || c == u'-')
            spaced += u' ';
        else {
            // A space goes in only where a capital follows a lower-case letter or a digit.
            // "nextStepsQ3" becomes "next Steps Q3", while "APIKeys" stays whole because its
            // capitals follow one another.
            if (c.isUpper() && (previous.isLower() || previous.isDigit()))
                spaced += u' ';
            spaced += c;
        }
        previous = c;
    }
    return wordsWithCapitalInitials(spaced);
}

QString wordsWithCapitalInitials(const QString& spaced)
{
    QStringList words = spaced.split(u' ', Qt::SkipEmptyParts);
    for (QString& word : words) {
        // A character outside the basic plane takes two QChars, and half of it could not be
        // upper-cased. Empty pieces were skipped in the split, so at(0) is valid.
        const int head = word.at(0).isHighSurrogate() && word.size() > 1 ? 2 : 1;
        // The rest of the word keeps its case, so an abbreviation such as "API" is not lowered.
        word = word.left(head).toUpper() + word.mid(head);
    }
    return words.join(u' ');
}

} // namespace keldra
