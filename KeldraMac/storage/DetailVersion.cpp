#include "DetailVersion.h"

#include "core/JsonCoder.h"

#include <QCollator>
#include <QLocale>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <map>
#include <set>
#include <vector>

#include <fmt/format.h>

namespace keldra {

namespace {

const std::map<QString, std::vector<QString>>& detailColumnsByTable()
{
    static const std::map<QString, std::vector<QString>> columns{
        {QStringLiteral("transcript"),
         {QStringLiteral("rawOutput"), QStringLiteral("editedOutput"), QStringLiteral("output"),
          QStringLiteral("meeting"), QStringLiteral("file"), QStringLiteral("data"), QStringLiteral("userNotes")}},
        {QStringLiteral("task"), {QStringLiteral("data")}},
        {QStringLiteral("asset"),
         {QStringLiteral("content"), QStringLiteral("contentHistory"), QStringLiteral("data"),
          QStringLiteral("attachments")}},
        {QStringLiteral("conversation"), {QStringLiteral("data")}},
        {QStringLiteral("message"), {QStringLiteral("sources")}},
        {QStringLiteral("thread"), {QStringLiteral("nodes"), QStringLiteral("metadata"), QStringLiteral("data")}},
        {QStringLiteral("workspace"), {QStringLiteral("data")}},
        {QStringLiteral("stored_calendar_event"), {QStringLiteral("data")}},
    };
    return columns;
}

bool isJSONDetailColumn(const QString& column)
{
    static const std::set<QString> columns{
        QStringLiteral("rawOutput"), QStringLiteral("editedOutput"), QStringLiteral("output"),
        QStringLiteral("meeting"),   QStringLiteral("file"),         QStringLiteral("data"),
        QStringLiteral("contentHistory"), QStringLiteral("attachments"), QStringLiteral("sources"),
        QStringLiteral("nodes"),     QStringLiteral("metadata"),
    };
    return columns.count(column) > 0;
}

// Keys sort with a fixed locale-aware collation: alphabetical, letter case last. A fixed locale
// keeps the fingerprint the same for every user.
bool keyLess(const QString& a, const QString& b)
{
    thread_local const QCollator collator = [] {
        QCollator c{QLocale(QLocale::English, QLocale::UnitedStates)};
        c.setCaseSensitivity(Qt::CaseSensitive);
        return c;
    }();
    const int order = collator.compare(a, b);
    return order != 0 ? order < 0 : a < b;
}

// Where the canonical text goes: into a text, or straight into its hash, so that a fingerprint
// never holds the text of a large detail.
class TextSink {
public:
    explicit TextSink(QString& out)
        : out_(out)
    {
    }
    void put(QStringView text) { out_ += text; }
    void put(const QString& text) { out_ += text; }
    void put(QLatin1StringView text) { out_ += text; }
    void put(char16_t unit) { out_ += QChar(unit); }

private:
    QString& out_;
};

// The 31-multiplier hash of versionHash, taken unit by unit, with 31 to the power of the units
// taken: the hash of two texts joined is then the first's times the second's power plus the second's.
class HashSink {
public:
    void put(QStringView text)
    {
        for (const QChar unit : text)
            put(unit.unicode());
    }
    void put(const QString& text) { put(QStringView(text)); }
    void put(QLatin1StringView text)
    {
        for (const char unit : text)
            put(char16_t(uchar(unit)));
    }
    void put(char16_t unit)
    {
        hash_ = hash_ * 31u + unit;
        power_ *= 31u;
    }
    void put(const HashSink& text)
    {
        hash_ = hash_ * text.power_ + text.hash_;
        power_ *= text.power_;
    }
    std::uint32_t hash() const { return hash_; }

private:
    std::uint32_t hash_ = 0;
    std::uint32_t power_ = 1;
};

// The escape of a character JSON text may not hold as it is; none for the others.
std::optional<QLatin1StringView> namedEscape(char16_t c)
{
    switch (c) {
    case u'"': return QLatin1StringView("\\\"");
    case u'\\': return QLatin1StringView("\\\\");
    case u'/': return QLatin1StringView("\\/");
    case u'\b': return QLatin1StringView("\\b");
    case u'\f': return QLatin1StringView("\\f");
    case u'\n': return QLatin1StringView("\\n");
    case u'\r': return QLatin1StringView("\\r");
    case u'\t': return QLatin1StringView("\\t");
    default: return std::nullopt;
    }
}

// Runs of characters that need no escape are appended whole: a plan's texts are long and rarely
// escaped, and a character at a time cost the fingerprint more than parsing the row.
template <typename Sink>
void appendJsonString(QStringView text, Sink& out)
{
    out.put(u'"');
    qsizetype plainFrom = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c >= 0x20 && c != u'"' && c != u'\\' && c != u'/')
            continue;
        out.put(text.sliced(plainFrom, i - plainFrom));
        plainFrom = i + 1;
        if (const auto escape = namedEscape(c))
            out.put(*escape);
        else
            out.put(QStringLiteral("\\u%1").arg(int(c), 4, 16, QLatin1Char('0')));
    }
    out.put(text.sliced(plainFrom));
    out.put(u'"');
}

// A non-integral double in its shortest round-trip digits: plain decimal from 0.0001 up, exponent
// form with a sign and two or more digits below.
QString describeDouble(double value)
{
    if (std::isnan(value))
        return QStringLiteral("nan");
    if (std::isinf(value))
        return value < 0 ? QStringLiteral("-inf") : QStringLiteral("inf");
    char buffer[64];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific).ptr;
    const std::string scientific(buffer, end);
    const auto e = scientific.find('e');
    const bool negative = scientific[0] == '-';
    std::string digits = scientific.substr(negative ? 1 : 0, e - (negative ? 1 : 0));
    digits.erase(std::remove(digits.begin(), digits.end(), '.'), digits.end());
    const int exponent = std::stoi(scientific.substr(e + 1));
    std::string out = negative ? "-" : "";
    if (std::fabs(value) < 0.0001) {
        out += digits.substr(0, 1);
        if (digits.size() > 1)
            out += "." + digits.substr(1);
        out += fmt::format("e{}{:02d}", exponent < 0 ? '-' : '+', std::abs(exponent));
    } else if (exponent < 0) {
        out += "0." + std::string(std::size_t(-exponent - 1), '0') + digits;
    } else {
        // Only reached for non-integral values, so the point falls inside the digits.
        out += digits.substr(0, std::size_t(exponent) + 1) + "." + digits.substr(std::size_t(exponent) + 1);
    }
    return QString::fromStdString(out);
}

QString canonicalNumber(double value)
{
    if (std::isfinite(value) && value == std::trunc(value))
        return value == 0 ? QStringLiteral("0") : QString::fromStdString(fmt::format("{:.0f}", value));
    return describeDouble(value);
}

// Writes into one text as it goes: each level returning its own text copied every value once per
// level it sits under.
template <typename Sink>
void appendCanonicalJSON(const json::Json& value, Sink& out)
{
    switch (value.type()) {
    case json::Json::value_t::null:
        out.put(QLatin1StringView("null"));
        return;
    case json::Json::value_t::string:
        appendJsonString(QString::fromStdString(value.get_ref<const std::string&>()), out);
        return;
    case json::Json::value_t::boolean:
        out.put(value.get<bool>() ? QLatin1StringView("true") : QLatin1StringView("false"));
        return;
    case json::Json::value_t::number_integer:
        out.put(QString::number(value.get<std::int64_t>()));
        return;
    case json::Json::value_t::number_unsigned:
        out.put(QString::number(value.get<std::uint64_t>()));
        return;
    case json::Json::value_t::number_float:
        out.put(canonicalNumber(value.get<double>()));
        return;
    case json::Json::value_t::array:
        out.put(u'[');
        for (std::size_t i = 0; i < value.size(); ++i) {
            if (i > 0)
                out.put(u',');
            appendCanonicalJSON(value[i], out);
        }
        out.put(u']');
        return;
    case json::Json::value_t::object: {
        std::vector<std::pair<QString, const json::Json*>> members;
        for (const auto& [key, member] : value.items())
            members.emplace_back(QString::fromStdString(key), &member);
        std::stable_sort(members.begin(), members.end(),
                         [](const auto& a, const auto& b) { return keyLess(a.first, b.first); });
        out.put(u'{');
        for (std::size_t i = 0; i < members.size(); ++i) {
            if (i > 0)
                out.put(u',');
            appendJsonString(members[i].first, out);
            out.put(u':');
            appendCanonicalJSON(*members[i].second, out);
        }
        out.put(u'}');
        return;
    }
    default:
        appendJsonString(QString::fromStdString(value.dump()), out);
    }
}

// The canonical text of a JSON column's text, hashed as the parser reads it, without building the
// value: the members of each object are kept as their keys and hashes until the object ends and
// they can be sorted. None when the text is not JSON or nests deeper than json::parse allows.
class CanonicalHasher {
public:
    using Json = json::Json;
    using number_integer_t = Json::number_integer_t;
    using number_unsigned_t = Json::number_unsigned_t;
    using number_float_t = Json::number_float_t;
    using string_t = Json::string_t;
    using binary_t = Json::binary_t;

    static std::optional<HashSink> hash(const std::string& text)
    {
        CanonicalHasher hasher;
        if (!Json::sax_parse(text.begin(), text.end(), &hasher) || !hasher.result_)
            return std::nullopt;
        return hasher.result_;
    }

    bool null() { return scalar(QLatin1StringView("null")); }
    bool boolean(bool value) { return scalar(value ? QLatin1StringView("true") : QLatin1StringView("false")); }
    bool number_integer(number_integer_t value) { return scalar(QString::number(value)); }
    bool number_unsigned(number_unsigned_t value) { return scalar(QString::number(value)); }
    bool number_float(number_float_t value, const string_t&) { return scalar(canonicalNumber(value)); }
    bool string(string_t& value)
    {
        HashSink text;
        appendJsonString(QString::fromStdString(value), text);
        return add(text);
    }
    bool binary(binary_t&) { return false; }
    bool start_object(std::size_t) { return open(true); }
    bool key(string_t& key)
    {
        levels_.back().key = QString::fromStdString(key);
        return true;
    }
    bool end_object()
    {
        Level level = close();
        // Sorted by key, a repeated key's members stay in their order; the parser keeps the last.
        std::stable_sort(level.members.begin(), level.members.end(),
                         [](const Member& a, const Member& b) { return keyLess(a.key, b.key); });
        HashSink object;
        object.put(u'{');
        bool first = true;
        for (std::size_t i = 0; i < level.members.size(); ++i) {
            if (i + 1 < level.members.size() && level.members[i + 1].key == level.members[i].key)
                continue;
            if (!first)
                object.put(u',');
            first = false;
            appendJsonString(level.members[i].key, object);
            object.put(u':');
            object.put(level.members[i].value);
        }
        object.put(u'}');
        return add(object);
    }
    bool start_array(std::size_t) { return open(false); }
    bool end_array()
    {
        Level level = close();
        level.array.put(u']');
        return add(level.array);
    }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) { return false; }

private:
    // The bound json::parse keeps before it reads a column's text.
    static constexpr std::size_t maxDepth = 512;

    struct Member {
        QString key;
        HashSink value;
    };
    struct Level {
        bool isObject = false;
        QString key;
        std::vector<Member> members;
        HashSink array;
        bool empty = true;
    };

    template <typename Text>
    bool scalar(const Text& text)
    {
        HashSink value;
        value.put(text);
        return add(value);
    }

    bool open(bool isObject)
    {
        if (levels_.size() >= maxDepth)
            return false;
        levels_.push_back({.isObject = isObject});
        if (!isObject)
            levels_.back().array.put(u'[');
        return true;
    }

    Level close()
    {
        Level level = std::move(levels_.back());
        levels_.pop_back();
        return level;
    }

    bool add(const HashSink& value)
    {
        if (levels_.empty()) {
            result_ = value;
            return true;
        }
        Level& level = levels_.back();
        if (level.isObject) {
            level.members.push_back({std::move(level.key), value});
        } else {
            if (!level.empty)
                level.array.put(u',');
            level.array.put(value);
        }
        level.empty = false;
        return true;
    }

    std::vector<Level> levels_;
    std::optional<HashSink> result_;
};

// A detail column's value as it enters the canonical text, hashed: JSON columns as the JSON their
// text holds when it parses, everything else as it is.
void appendDetailValue(const QString& column, const json::Json& value, HashSink& out)
{
    if (value.is_string() && isJSONDetailColumn(column)) {
        if (const std::optional<HashSink> parsed = CanonicalHasher::hash(value.get_ref<const std::string&>())) {
            out.put(*parsed);
            return;
        }
    }
    appendCanonicalJSON(value, out);
}

} // namespace

namespace {

QString hashName(std::uint32_t hash)
{
    // Two's complement throughout: negating the one value -2^31 leaves it negative.
    if (hash & 0x80000000u)
        hash = 0u - hash;
    const bool negative = hash & 0x80000000u;
    return negative ? QStringLiteral("-") + QString::number(qint64(0x80000000u), 36)
                    : QString::number(qint64(hash), 36);
}

} // namespace

QString canonicalJSON(const json::Json& value)
{
    QString out;
    TextSink sink(out);
    appendCanonicalJSON(value, sink);
    return out;
}

QString versionHash(const QString& text)
{
    HashSink sink;
    sink.put(text);
    return hashName(sink.hash());
}

std::optional<QString> localDetailVersion(const QString& table, const json::Json& row)
{
    const auto found = detailColumnsByTable().find(table);
    if (found == detailColumnsByTable().end())
        return std::nullopt;
    // The hash of the canonical object of the columns, keys sorted, an absent column "undefined".
    std::vector<QString> columns = found->second;
    std::stable_sort(columns.begin(), columns.end(), keyLess);
    HashSink sink;
    sink.put(u'{');
    for (std::size_t i = 0; i < columns.size(); ++i) {
        if (i > 0)
            sink.put(u',');
        appendJsonString(columns[i], sink);
        sink.put(u':');
        const auto member = row.find(columns[i].toStdString());
        if (member == row.end())
            sink.put(QLatin1StringView("undefined"));
        else
            appendDetailValue(columns[i], *member, sink);
    }
    sink.put(u'}');
    return hashName(sink.hash());
}

bool detailIsStale(const QString& table, const std::optional<QString>& detailVersion, const json::Json& row)
{
    if (!detailVersion || detailVersion->isEmpty())
        return false;
    const auto found = detailColumnsByTable().find(table);
    if (found == detailColumnsByTable().end())
        return false;
    const bool hasDetail = std::any_of(found->second.begin(), found->second.end(), [&](const QString& column) {
        const auto member = row.find(column.toStdString());
        return member != row.end() && !member->is_null();
    });
    if (!hasDetail)
        return true;
    return localDetailVersion(table, row) != *detailVersion;
}

} // namespace keldra
