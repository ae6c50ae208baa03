/*
 * Turns a reply text into a CodexAnswer and formats its citations for display. Once parse has
 * accepted the text, the helpers read each member on its own and turn a missing or wrongly typed
 * one into an empty value, so a flaw in one member does not lose the others.
 */
#include "codebase/CodexAnswer.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <limits>

namespace keldra {

namespace {

using Json = nlohmann::json;

QString text(const Json& object, const char* key)
{
    const auto found = object.find(key);
    return found != object.end() && found->is_string() ? QString::fromStdString(found->get<std::string>()) : QString();
}

// The elements of an array of objects only; any other element, or no array, gives none.
std::vector<const Json*> objects(const Json& object, const char* key)
{
    const auto found = object.find(key);
    // These pointers lead into the caller's document, which must stay alive and unchanged while
    // they are used.
    std::vector<const Json*> items;
    if (found == object.end() || !found->is_array())
        return items;
    for (const Json& item : *found) {
        if (!item.is_object())
            return {};
        items.push_back(&item);
    }
    return items;
}

std::optional<std::int64_t> wholeLine(const Json& value)
{
    // The parser keeps a number above the signed range as unsigned; it also counts as an integer.
    if (value.is_number_unsigned()) {
        const auto line = value.get<std::uint64_t>();
        // 9223372036854775808 is one above the signed maximum and would turn negative in the
        // conversion below.
        if (line > std::uint64_t(std::numeric_limits<std::int64_t>::max()))
            return std::nullopt;
        return std::int64_t(line);
    }
    if (value.is_number_integer())
        return value.get<std::int64_t>();
    if (!value.is_number_float())
        return std::nullopt;
    // A float counts when it has no fraction: 42.0 gives 42, while 42.5 gives none.
    const double line = value.get<double>();
    // 2^63 itself is out of range; every double below it converts exactly.
    if (!std::isfinite(line) || line != std::floor(line) || line < -9223372036854775808.0 || line >= 9223372036854775808.0)
        return std::nullopt;
    return std::int64_t(line);
}

CodexAnswer::Citation citation(const Json& object)
{
    // at() and get() throw on a missing or non-string path, so finding() tests for both before
    // calling this.
    CodexAnswer::Citation cited{QString::fromStdString(object.at("path").get<std::string>()), std::nullopt, std::nullopt};
    if (const auto symbol = object.find("symbol"); symbol != object.end() && symbol->is_string())
        cited.symbol = QString::fromStdString(symbol->get<std::string>());
    if (const auto line = object.find("line"); line != object.end())
        cited.line = wholeLine(*line);
    return cited;
}

CodexAnswer::Finding finding(const Json& object)
{
    CodexAnswer::Finding found{text(object, "kind"), text(object, "detail"), {}};
    for (const Json* item : objects(object, "citations")) {
        // A citation without a string path is dropped alone; the finding and its other citations
        // stay.
        if (item->contains("path") && item->at("path").is_string())
            found.citations.push_back(citation(*item));
    }
    return found;
}

// For ["a", 1, "b"] the result is empty with allOrNothing and "a", "b" without it.
QStringList strings(const Json& object, const char* key, bool allOrNothing)
{
    QStringList list;
    const auto found = object.find(key);
    if (found == object.end() || !found->is_array())
        return list;
    for (const Json& item : *found) {
        if (item.is_string())
            list.append(QString::fromStdString(item.get<std::string>()));
        else if (allOrNothing)
            return {};
    }
    return list;
}

} // namespace

QString CodexAnswer::Citation::label() const
{
    QString label = path;
    if (line)
        label += u':' + QString::number(*line);
    if (symbol)
        label += u' ' + *symbol;
    return label;
}

std::optional<CodexAnswer> CodexAnswer::parse(const QString& reply)
{
    // The brace must be the very first character, so leading white space is refused too. Plain
    // prose never reaches the JSON parser.
    if (!reply.startsWith(u'{'))
        return std::nullopt;
    // With exceptions turned off, malformed text gives a discarded value, which fails the
    // is_object test below.
    const Json object = Json::parse(reply.toStdString(), nullptr, false);
    if (!object.is_object() || !object.contains("answer") || !object.at("answer").is_string())
        return std::nullopt;
    CodexAnswer answer;
    answer.status = text(object, "status");
    answer.answer = text(object, "answer");
    for (const Json* item : objects(object, "findings"))
        answer.findings.push_back(finding(*item));
    for (const Json* item : objects(object, "options"))
        answer.options.push_back({text(*item, "approach"), text(*item, "consequences")});
    answer.unknowns = strings(object, "unknowns", true);
    answer.questions = strings(object, "questionsForKeldra", false);
    return answer;
}

} // namespace keldra
