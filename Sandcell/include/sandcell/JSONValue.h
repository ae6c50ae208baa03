#pragma once

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <map>
#include <optional>
#include <stdexcept>
#include <variant>
#include <vector>

namespace sandcell {

// The library's JSON document value. Numbers are always floating-point; objects keep no order
// and are written with their keys sorted.
class JSONValue {
public:
    using Array = std::vector<JSONValue>;
    // Looked up by QString or by a Latin-1 name without making a string.
    using Object = std::map<QString, JSONValue, std::less<>>;

    // Thrown by parse for malformed or too deeply nested text; never quotes the input.
    class ParseError : public std::runtime_error {
    public:
        using std::runtime_error::runtime_error;
    };
    // Thrown by encoded for a number that is not finite.
    class EncodingError : public std::runtime_error {
    public:
        using std::runtime_error::runtime_error;
    };

    // Deeper documents are refused when parsed, so that no guest text can exhaust the stack.
    static constexpr int maxDepth = 256;

    JSONValue() = default;
    JSONValue(std::nullptr_t) {}
    JSONValue(bool value) : value_(value) {}
    JSONValue(double value) : value_(value) {}
    JSONValue(int value) : value_(static_cast<double>(value)) {}
    JSONValue(qint64 value) : value_(static_cast<double>(value)) {}
    JSONValue(QString value) : value_(std::move(value)) {}
    JSONValue(const char* value) : value_(QString::fromUtf8(value)) {}
    JSONValue(Array value) : value_(std::move(value)) {}
    JSONValue(Object value) : value_(std::move(value)) {}

    static JSONValue parse(const QByteArray& bytes);
    QByteArray encoded() const;
    // The length of encoded(), or 0 when it cannot be encoded.
    qsizetype byteCount() const;

    // The member under the key of an object; none for a missing key and for every other case.
    const JSONValue* operator[](const QString& key) const;
    const JSONValue* operator[](QLatin1StringView key) const;
    // A Latin-1 name, as written in the code.
    const JSONValue* operator[](const char* key) const { return (*this)[QLatin1StringView(key)]; }
    std::optional<QString> string() const;
    // A string, or the strings of an array joined with nothing between them.
    std::optional<QString> text() const;
    // The strings of an array of strings; none for anything else.
    std::optional<std::vector<QString>> strings() const;
    const Object* object() const { return std::get_if<Object>(&value_); }
    Object* object() { return std::get_if<Object>(&value_); }
    const Array* array() const { return std::get_if<Array>(&value_); }
    Array* array() { return std::get_if<Array>(&value_); }
    std::optional<bool> boolean() const;
    std::optional<double> number() const;
    // A number cut toward zero; none when it is not finite or outside 64 bits.
    std::optional<qint64> integer() const;
    bool isNull() const { return std::holds_alternative<std::nullptr_t>(value_); }

    bool operator==(const JSONValue&) const = default;

private:
    std::variant<bool, double, QString, Array, Object, std::nullptr_t> value_{std::in_place_type<std::nullptr_t>};

    friend void appendJSON(const JSONValue& value, QByteArray& out);
};

} // namespace sandcell
