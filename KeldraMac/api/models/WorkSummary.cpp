/*
 * Reads a progress summary from a parsed object or from the column's text, the second by parsing
 * and handing over to the first. Dates, counts and case names each pass through a helper that
 * gives none for what it cannot use, so one bad member does not spoil the others. A separate path
 * fetches only engagedAt by following parser events, and must agree with the full reading on
 * duplicate keys, nesting and broken bytes.
 */
#include "api/models/WorkSummary.h"

#include "api/models/MeetingJSON.h"
#include "core/JsonCoder.h"
#include "core/ServerDate.h"

#include <array>
#include <cmath>
#include <limits>
#include <utility>

namespace keldra {

namespace {

// The match is exact and case-sensitive, so "Active" or a state added later by the backend gives
// none.
template <class E, std::size_t N>
std::optional<E> caseNamed(const QString& raw, const std::array<std::pair<const char*, E>, N>& cases)
{
    for (const auto& [name, value] : cases)
        if (raw == QLatin1String(name))
            return value;
    return std::nullopt;
}

std::optional<Timestamp> summaryDate(const json::Json& object, const char* key)
{
    const std::optional<QString> text = meeting_json::text(object, key);
    return text ? parseServerDate(*text) : std::nullopt;
}

// Integral numbers only, within range; booleans and texts do not count.
std::optional<qint64> summaryCount(const json::Json& object, const char* key)
{
    const auto found = object.find(key);
    if (found == object.end())
        return std::nullopt;
    // This holds for unsigned numbers too, and those can exceed qint64: 9223372036854775808 is
    // 2^63, one too many, and gives none instead of wrapping to a negative count.
    if (found->is_number_integer())
        return found->is_number_unsigned() && found->get<std::uint64_t>() > std::uint64_t(std::numeric_limits<qint64>::max())
            ? std::nullopt
            : std::optional<qint64>(found->get<qint64>());
    if (!found->is_number_float())
        return std::nullopt;
    // A whole number written as a float still counts: 3.0 gives 3, while 3.5 gives none. The range
    // is checked before the cast because converting a double outside it is undefined.
    const double value = found->get<double>();
    // 2^63 itself is out of range; every double below it converts exactly.
    if (!std::isfinite(value) || value != std::round(value) || value < -9.2233720368547758e18 || value >= 9.2233720368547758e18)
        return std::nullopt;
    return static_cast<qint64>(value);
}

std::optional<WorkSummary::ItemState> itemStateFromRaw(const QString& raw)
{
    using S = WorkSummary::ItemState;
    return caseNamed(raw, std::array<std::pair<const char*, S>, 2>{{{"active", S::active}, {"shipped", S::shipped}}});
}

std::optional<WorkSummary::RunStatus> runStatusFromRaw(const QString& raw)
{
    using S = WorkSummary::RunStatus;
    return caseNamed(raw, std::array<std::pair<const char*, S>, 5>{{{"queued", S::queued}, {"running", S::running},
                                                                    {"done", S::done}, {"failed", S::failed},
                                                                    {"interrupted", S::interrupted}}});
}

std::optional<WorkSummary::BuildState> buildStateFromRaw(const QString& raw)
{
    using S = WorkSummary::BuildState;
    return caseNamed(raw, std::array<std::pair<const char*, S>, 5>{{{"waiting", S::waiting}, {"running", S::running},
                                                                    {"done", S::done}, {"stopped", S::stopped},
                                                                    {"expired", S::expired}}});
}

// Follows a document's events for the last "engagedAt" of its outermost object, as the parsed
// document keeps it, and whether the document is an object at all.
class EngagedAtReader {
public:
    using Json = json::Json;

    // Each scalar event goes through value(), even where its content is ignored, so that a pending
    // key is always used up by the value that follows it.
    bool null() { return value(nullptr); }
    bool boolean(bool) { return value(nullptr); }
    bool number_integer(Json::number_integer_t) { return value(nullptr); }
    bool number_unsigned(Json::number_unsigned_t) { return value(nullptr); }
    bool number_float(Json::number_float_t, const Json::string_t&) { return value(nullptr); }
    bool string(Json::string_t& text) { return value(&text); }
    bool binary(Json::binary_t&) { return value(nullptr); }
    bool start_object(std::size_t)
    {
        // Depth is still 0 only when the outermost value opens, so an object inside an outermost
        // array does not count.
        isObject_ = isObject_ || depth_ == 0;
        return open();
    }
    bool key(Json::string_t& name)
    {
        // Depth 1 is the inside of the outermost object: in {"a":{"engagedAt":"x"}} the inner key
        // arrives at depth 2 and is passed over.
        atKey_ = depth_ == 1 && name == "engagedAt";
        return true;
    }
    bool end_object() { return close(); }
    bool start_array(std::size_t) { return open(); }
    bool end_array() { return close(); }
    // Returning false ends the parse and makes sax_parse() report failure.
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) { return false; }

    bool isObject() const { return isObject_; }
    const std::optional<std::string>& engagedAt() const { return engagedAt_; }

private:
    // A later "engagedAt" replaces an earlier one, a value other than text leaves none.
    bool value(const Json::string_t* text)
    {
        if (atKey_)
            engagedAt_ = text ? std::optional<std::string>(*text) : std::nullopt;
        // Cleared after one value, so texts inside a container that follows the key are not taken
        // for its value.
        atKey_ = false;
        return true;
    }
    bool open()
    {
        // A container is itself a value of the pending key, and is reported before going deeper.
        // For {"engagedAt":["x"]} this drops any earlier text and clears the key, so "x" is
        // ignored.
        value(nullptr);
        ++depth_;
        return true;
    }
    bool close()
    {
        --depth_;
        return true;
    }

    int depth_ = 0;
    bool atKey_ = false;
    bool isObject_ = false;
    std::optional<std::string> engagedAt_;
};

} // namespace

WorkSummary WorkSummary::fromDictionary(const json::Json& dictionary)
{
    WorkSummary summary;
    if (!dictionary.is_object())
        return summary;
    summary.engagedAt = summaryDate(dictionary, "engagedAt");
    summary.finishedAt = summaryDate(dictionary, "finishedAt");
    summary.seenAt = summaryDate(dictionary, "seenAt");
    if (const std::optional<QString> state = meeting_json::text(dictionary, "state"))
        summary.state = itemStateFromRaw(*state);
    summary.done = summaryCount(dictionary, "done");
    summary.total = summaryCount(dictionary, "total");
    if (const json::Json* run = meeting_json::object(dictionary, "notebookRun")) {
        const std::optional<QString> status = meeting_json::text(*run, "status");
        // The nested record exists only with a known status; without one its date is dropped as
        // well. A known status with an unusable date keeps the record and leaves the date absent.
        if (const std::optional<RunStatus> known = status ? runStatusFromRaw(*status) : std::nullopt)
            summary.notebookRun = NotebookRun{*known, summaryDate(*run, "at")};
    }
    if (const json::Json* build = meeting_json::object(dictionary, "notebookBuild")) {
        const std::optional<QString> state = meeting_json::text(*build, "state");
        if (const std::optional<BuildState> known = state ? buildStateFromRaw(*state) : std::nullopt)
            summary.notebookBuild = NotebookBuild{*known, summaryDate(*build, "at"), meeting_json::text(*build, "reason")};
    }
    return summary;
}

std::optional<WorkSummary> WorkSummary::fromColumn(const std::optional<QString>& text)
{
    if (!text)
        return std::nullopt;
    // With exceptions turned off, malformed text yields a discarded value, which fails the object
    // test below.
    const json::Json parsed = json::Json::parse(text->toStdString(), nullptr, false);
    if (!parsed.is_object())
        return std::nullopt;
    return fromDictionary(parsed);
}

std::optional<Timestamp> WorkSummary::engagedAtOfColumn(std::string_view utf8)
{
    EngagedAtReader reader;
    // Malformed JSON takes this path too, and ends as none once the full parse has rejected it as
    // well.
    if (!json::Json::sax_parse(utf8.begin(), utf8.end(), &reader)) {
        // Bytes that are not UTF-8 become replacement characters in the column's text, which may
        // still be a document.
        const std::optional<WorkSummary> summary = fromColumn(QString::fromUtf8(utf8.data(), qsizetype(utf8.size())));
        return summary ? summary->engagedAt : std::nullopt;
    }
    // The date is parsed only here, after the last duplicate has won, so an unusable later value
    // is not covered by a usable earlier one.
    return reader.isObject() && reader.engagedAt() ? parseServerDate(std::string_view(*reader.engagedAt())) : std::nullopt;
}

} // namespace keldra
