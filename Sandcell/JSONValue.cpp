/*
 * Converts between JSON text and JSONValue trees and reads typed values out of them. parse() lets
 * nlohmann's SAX parser drive JSONValueBuilder, which keeps a stack of open containers; encoded()
 * goes the other way, with appendJSON() calling itself for each member. Numbers are held as
 * double, whole ones included, so integers beyond 2^53 may be rounded. The accessors do not throw
 * on a value of another type: they return none or a null pointer.
 */
#include "sandcell/JSONValue.h"

#include <nlohmann/json.hpp>

#include <charconv>
#include <cmath>
#include <string>
#include <unordered_map>

namespace sandcell {

namespace {

// A member name as a shared string: the bridge's lines repeat the same few names, so each thread
// keeps the ones it met instead of making a string for every member.
QString internedKey(const std::string& name)
{
    static constexpr std::size_t keptNames = 1024;
    // One table per thread needs no lock. It is never emptied but stops growing at keptNames, so a
    // document full of unusual names cannot swell it; later names simply get a string of their
    // own.
    thread_local std::unordered_map<std::string, QString> names;
    if (const auto found = names.find(name); found != names.end())
        return found->second;
    QString key = QString::fromStdString(name);
    if (names.size() < keptNames)
        names.emplace(name, key);
    return key;
}

// Builds the value straight from the parser's events, refusing documents nested too deeply.
class JSONValueBuilder : public nlohmann::json_sax<nlohmann::json> {
public:
    JSONValueBuilder() { frames_.reserve(8); }

    JSONValue result;

    bool null() override { return add(JSONValue()); }
    bool boolean(bool value) override { return add(JSONValue(value)); }
    bool number_integer(number_integer_t value) override { return add(JSONValue(static_cast<double>(value))); }
    bool number_unsigned(number_unsigned_t value) override { return add(JSONValue(static_cast<double>(value))); }
    bool number_float(number_float_t value, const string_t&) override { return add(JSONValue(value)); }
    bool string(string_t& value) override { return add(JSONValue(QString::fromStdString(value))); }
    // JSON text has no binary values; returning false stops the parse, as in the other callbacks.
    bool binary(binary_t&) override { return false; }
    bool start_object(std::size_t) override { return open(JSONValue(JSONValue::Object())); }
    bool key(string_t& value) override
    {
        frames_.back().key = internedKey(value);
        return true;
    }
    bool end_object() override { return close(); }
    bool start_array(std::size_t) override { return open(JSONValue(JSONValue::Array())); }
    bool end_array() override { return close(); }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override { return false; }

    bool tooDeep() const { return tooDeep_; }

private:
    struct Frame {
        JSONValue value;
        // The member name waiting for its value; unused while the container is an array.
        QString key;
    };
    std::vector<Frame> frames_;
    bool tooDeep_ = false;

    bool open(JSONValue container)
    {
        // Exactly maxDepth containers may be open at once. The limit also bounds the recursion
        // when a parsed value is written again.
        if (frames_.size() >= static_cast<std::size_t>(JSONValue::maxDepth)) {
            tooDeep_ = true;
            return false;
        }
        frames_.push_back({std::move(container), {}});
        return true;
    }
    bool close()
    {
        JSONValue done = std::move(frames_.back().value);
        // The frame has to go before add() runs, or the container would be added to itself.
        frames_.pop_back();
        return add(std::move(done));
    }
    bool add(JSONValue value)
    {
        if (frames_.empty()) {
            result = std::move(value);
            return true;
        }
        Frame& top = frames_.back();
        // A frame holds either an array or an object, so what is not an array can take a named
        // member. When a name is repeated, the last value wins.
        if (JSONValue::Array* array = top.value.array())
            array->push_back(std::move(value));
        else
            top.value.object()->insert_or_assign(std::move(top.key), std::move(value));
        return true;
    }
};

void appendJSONString(const QString& text, QByteArray& out)
{
    static constexpr char hex[] = "0123456789abcdef";
    const QByteArray bytes = text.toUtf8();
    out.append('"');
    // Bytes that need no escape are copied in runs. For a"b the quote at index 1 flushes "a",
    // writes the escape and starts a new run at 2; the append after the loop writes "b".
    qsizetype runStart = 0;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        // Unsigned, because bytes of multi-byte UTF-8 characters are 0x80 and above; as negative
        // chars they would pass for control characters.
        const auto byte = static_cast<unsigned char>(bytes[i]);
        if (byte >= 0x20 && byte != '"' && byte != '\\')
            continue;
        out.append(bytes.constData() + runStart, i - runStart);
        runStart = i + 1;
        switch (byte) {
        case '"': out.append("\\\""); break;
        case '\\': out.append("\\\\"); break;
        case '\b': out.append("\\b"); break;
        case '\f': out.append("\\f"); break;
        case '\n': out.append("\\n"); break;
        case '\r': out.append("\\r"); break;
        case '\t': out.append("\\t"); break;
        default:
            out.append("\\u00");
            out.append(hex[byte >> 4]);
            out.append(hex[byte & 0xf]);
        }
    }
    out.append(bytes.constData() + runStart, bytes.size() - runStart);
    out.append('"');
}

void appendJSONNumber(double value, QByteArray& out)
{
    if (!std::isfinite(value))
        throw JSONValue::EncodingError("A number that is not finite cannot be written as JSON.");
    char buffer[32];
    std::to_chars_result written;
    // Whole numbers below 1e15 go through long long, which holds them exactly, so 100000 is
    // written as 100000 and not in the shorter form 1e+05. Others get the shortest text that reads
    // back as the same double, which fits the 32 bytes.
    if (std::fabs(value) < 1e15 && value == std::round(value))
        written = std::to_chars(buffer, buffer + sizeof buffer, static_cast<long long>(value));
    else
        written = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.append(buffer, written.ptr - buffer);
}

} // namespace

void appendJSON(const JSONValue& value, QByteArray& out)
{
    struct Writer {
        QByteArray& out;
        void operator()(bool flag) const { out.append(flag ? "true" : "false"); }
        void operator()(double number) const { appendJSONNumber(number, out); }
        void operator()(const QString& text) const { appendJSONString(text, out); }
        void operator()(std::nullptr_t) const { out.append("null"); }
        void operator()(const JSONValue::Array& array) const
        {
            out.append('[');
            for (std::size_t i = 0; i < array.size(); ++i) {
                if (i > 0)
                    out.append(',');
                appendJSON(array[i], out);
            }
            out.append(']');
        }
        void operator()(const JSONValue::Object& object) const
        {
            out.append('{');
            bool first = true;
            for (const auto& [key, member] : object) {
                if (!first)
                    out.append(',');
                first = false;
                appendJSONString(key, out);
                out.append(':');
                appendJSON(member, out);
            }
            out.append('}');
        }
    };
    std::visit(Writer{out}, value.value_);
}

JSONValue JSONValue::parse(const QByteArray& bytes)
{
    JSONValueBuilder builder;
    // The last two arguments make text after the value an error and refuse comments.
    const bool parsed = nlohmann::json::sax_parse(bytes.constData(), bytes.constData() + bytes.size(), &builder,
                                                  nlohmann::json::input_format_t::json, true, false);
    if (!parsed)
        throw ParseError(builder.tooDeep() ? "The JSON text is nested too deeply." : "The JSON text is malformed.");
    return std::move(builder.result);
}

QByteArray JSONValue::encoded() const
{
    QByteArray out;
    appendJSON(*this, out);
    return out;
}

// Builds the whole text just to measure it, so the cost grows with the value. A value that cannot
// be encoded counts as 0.
qsizetype JSONValue::byteCount() const
{
    try {
        return encoded().size();
    } catch (const EncodingError&) {
        return 0;
    }
}

namespace {

// The pointer leads into the map itself and holds only while that member exists. A value that is
// not an object and a missing member both give null.
template <class Key>
const JSONValue* memberOf(const JSONValue::Object* members, const Key& key)
{
    if (!members)
        return nullptr;
    const auto found = members->find(key);
    return found == members->end() ? nullptr : &found->second;
}

} // namespace

const JSONValue* JSONValue::operator[](const QString& key) const
{
    return memberOf(object(), key);
}

const JSONValue* JSONValue::operator[](QLatin1StringView key) const
{
    return memberOf(object(), key);
}

std::optional<QString> JSONValue::string() const
{
    if (const auto* text = std::get_if<QString>(&value_))
        return *text;
    return std::nullopt;
}

// Accepts a string or a list of pieces, joined without a separator: ["a\n", 1, "b"] gives "a\nb".
// Pieces that are not strings are skipped, and an empty array gives an empty text.
std::optional<QString> JSONValue::text() const
{
    if (const auto* single = std::get_if<QString>(&value_))
        return *single;
    const Array* parts = array();
    if (!parts)
        return std::nullopt;
    QString joined;
    for (const JSONValue& part : *parts) {
        if (const auto* piece = std::get_if<QString>(&part.value_))
            joined += *piece;
    }
    return joined;
}

// All or nothing, unlike text(): a single item that is not a string gives none. An empty array
// gives an empty list.
std::optional<std::vector<QString>> JSONValue::strings() const
{
    const Array* items = array();
    if (!items)
        return std::nullopt;
    std::vector<QString> texts;
    for (const JSONValue& item : *items) {
        const auto* text = std::get_if<QString>(&item.value_);
        if (!text)
            return std::nullopt;
        texts.push_back(*text);
    }
    return texts;
}

std::optional<bool> JSONValue::boolean() const
{
    if (const auto* flag = std::get_if<bool>(&value_))
        return *flag;
    return std::nullopt;
}

std::optional<double> JSONValue::number() const
{
    if (const auto* value = std::get_if<double>(&value_))
        return *value;
    return std::nullopt;
}

std::optional<qint64> JSONValue::integer() const
{
    const auto value = number();
    // 2^63 is exact as a double; anything at or beyond it does not fit.
    if (!value || !std::isfinite(*value) || *value >= 9223372036854775808.0 || *value < -9223372036854775808.0)
        return std::nullopt;
    // Drops the fraction towards zero: 2.9 gives 2 and -2.9 gives -2. The range check has to come
    // first, because converting a double that does not fit is undefined.
    return static_cast<qint64>(std::trunc(*value));
}

} // namespace sandcell
