/*
 * Turns a row into one canonical JSON text and hashes it. Each column becomes its name and a
 * rendered value, the entries are sorted by key at every level, and the result is hashed over its
 * UTF-16 units into a short base-36 text. Both sides of the comparison must render byte for byte
 * alike, so key order, escapes and number forms are fixed here rather than left to the JSON
 * library; changing one of them changes the versions of the rows that use it.
 */
#include "devserver/DetailVersion.h"

#include <nlohmann/json.hpp>
#include <unicode/ucol.h>
#include <unicode/ustring.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <mutex>
#include <set>

namespace keldra::devserver {

namespace {

using nlohmann::ordered_json;

bool isJSONDetailColumn(const std::string& column)
{
    static const std::set<std::string> columns{"rawOutput", "editedOutput", "output", "meeting", "file", "data",
        "contentHistory", "attachments", "sources", "nodes", "metadata"};
    return columns.count(column) > 0;
}

// Keys sort as the English collation orders them (letter case last); equal keys by their bytes.
class KeyCollation {
public:
    KeyCollation()
    {
        // Numeric collation off puts "item10" before "item2"; non-ignorable punctuation counts
        // like other characters; normalization makes composed and decomposed accents compare
        // equal, which leaves them to the byte comparison in less().
        UErrorCode status = U_ZERO_ERROR;
        collator_.reset(ucol_open("en_US", &status));
        ucol_setAttribute(collator_.get(), UCOL_NORMALIZATION_MODE, UCOL_ON, &status);
        ucol_setAttribute(collator_.get(), UCOL_STRENGTH, UCOL_DEFAULT_STRENGTH, &status);
        ucol_setAttribute(collator_.get(), UCOL_NUMERIC_COLLATION, UCOL_OFF, &status);
        ucol_setAttribute(collator_.get(), UCOL_ALTERNATE_HANDLING, UCOL_NON_IGNORABLE, &status);
    }

    bool less(const std::string& a, const std::string& b)
    {
        UErrorCode status = U_ZERO_ERROR;
        // One collator serves the whole process, so its use is serialized.
        std::lock_guard lock(mutex_);
        const UCollationResult order = ucol_strcollUTF8(collator_.get(), a.data(), std::int32_t(a.size()), b.data(),
            std::int32_t(b.size()), &status);
        // Falling back to bytes gives distinct keys one fixed order, whatever order they came in.
        return order != UCOL_EQUAL ? order == UCOL_LESS : a < b;
    }

private:
    struct Closer {
        void operator()(UCollator* collator) const { ucol_close(collator); }
    };
    std::mutex mutex_;
    std::unique_ptr<UCollator, Closer> collator_;
};

bool keyLess(const std::string& a, const std::string& b)
{
    static KeyCollation collation;
    return collation.less(a, b);
}

std::string stringLiteral(const std::string& text)
{
    std::string out = "\"";
    for (const char c : text) {
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        // JSON allows a plain slash; here it is escaped, so "a/b" becomes "a\/b".
        case '/': out += "\\/"; break;
        case '\b': out += "\\b"; break;
        case '\f': out += "\\f"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (static_cast<unsigned char>(c) < 0x20) {
                char escaped[8];
                std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(c));
                out += escaped;
            } else {
                out += c;
            }
        }
    }
    return out + '"';
}

// A non-integral double in its shortest round-trip digits: plain decimal from 0.0001 up, exponent
// form with a sign and two or more digits below.
std::string fractionText(double value)
{
    if (std::isnan(value))
        return "nan";
    if (std::isinf(value))
        return value < 0 ? "-inf" : "inf";
    char buffer[64];
    // The digits and the exponent are taken apart and set anew: 1234.5 is written 1.2345e+03,
    // which gives digits "12345" and exponent 3.
    const char* end = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific).ptr;
    const std::string scientific(static_cast<const char*>(buffer), end);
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
        char suffix[16];
        std::snprintf(suffix, sizeof suffix, "e%c%02d", exponent < 0 ? '-' : '+', std::abs(exponent));
        return out + suffix;
    }
    // 0.05 has digit "5" and exponent -2, so one zero goes between: "0.05".
    if (exponent < 0)
        return out + "0." + std::string(std::size_t(-exponent - 1), '0') + digits;
    // For 1234.5 the first four digits precede the point. The value is not integral, so digits
    // remain for after it.
    return out + digits.substr(0, std::size_t(exponent) + 1) + "." + digits.substr(std::size_t(exponent) + 1);
}

std::string numberText(double value)
{
    // Whole values print like integers, so 3.0 and 3 hash alike; minus zero becomes "0". The
    // largest double has 309 digits, which the buffer holds.
    if (std::isfinite(value) && value == std::trunc(value)) {
        char buffer[400];
        std::snprintf(buffer, sizeof buffer, "%.0f", value == 0 ? 0.0 : value);
        return buffer;
    }
    return fractionText(value);
}

using Entries = std::vector<std::pair<std::string, std::string>>;

// The values arrive already rendered; quoting them here would turn objects and numbers into
// strings.
std::string objectText(Entries entries)
{
    std::stable_sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) { return keyLess(a.first, b.first); });
    std::string out = "{";
    for (std::size_t i = 0; i < entries.size(); ++i)
        out += (i > 0 ? "," : "") + stringLiteral(entries[i].first) + ':' + entries[i].second;
    return out + '}';
}

// {"b":2.0,"a":[true,null]} becomes {"a":[true,null],"b":2}: keys are sorted, array order is kept.
std::string canonicalText(const ordered_json& value)
{
    switch (value.type()) {
    case ordered_json::value_t::null:
        return "null";
    case ordered_json::value_t::string:
        return stringLiteral(value.get_ref<const std::string&>());
    case ordered_json::value_t::boolean:
        return value.get<bool>() ? "true" : "false";
    case ordered_json::value_t::number_integer:
        return std::to_string(value.get<std::int64_t>());
    case ordered_json::value_t::number_unsigned:
        return std::to_string(value.get<std::uint64_t>());
    case ordered_json::value_t::number_float:
        return numberText(value.get<double>());
    case ordered_json::value_t::array: {
        std::string out = "[";
        for (std::size_t i = 0; i < value.size(); ++i)
            out += (i > 0 ? "," : "") + canonicalText(value[i]);
        return out + ']';
    }
    case ordered_json::value_t::object: {
        Entries entries;
        for (const auto& [key, member] : value.items())
            entries.emplace_back(key, canonicalText(member));
        return objectText(std::move(entries));
    }
    default:
        return stringLiteral(value.dump());
    }
}

std::string columnText(const DetailColumn& column)
{
    // Unquoted, so NULL differs from a plain column holding the text "null".
    if (!column.second)
        return "null";
    if (isJSONDetailColumn(column.first)) {
        // Text that does not parse falls through and counts as a plain string.
        const auto parsed = ordered_json::parse(*column.second, nullptr, false);
        if (!parsed.is_discarded())
            return canonicalText(parsed);
    }
    return stringLiteral(*column.second);
}

// A 31-multiplier hash over the UTF-16 units, its magnitude in base 36; only -2^31 keeps its sign.
std::string versionHash(const std::string& text)
{
    std::int32_t length = 0;
    UErrorCode status = U_ZERO_ERROR;
    u_strFromUTF8(nullptr, 0, &length, text.data(), std::int32_t(text.size()), &status);
    std::u16string units(std::size_t(length), u'\0');
    // The measuring call ends with a buffer overflow status, and ICU does nothing when handed a
    // failed one, so it is reset before the conversion.
    status = U_ZERO_ERROR;
    u_strFromUTF8(units.data(), length, nullptr, text.data(), std::int32_t(text.size()), &status);
    // Unsigned arithmetic wraps modulo 2^32. "ab" gives 97 * 31 + 98 = 3105, which is "2e9" in
    // base 36.
    std::uint32_t hash = 0;
    for (const char16_t unit : units)
        hash = hash * 31u + unit;
    // Negating takes the magnitude of a value whose signed reading is negative; 0x80000000 negates
    // to itself and keeps the bit tested next.
    if (hash & 0x80000000u)
        hash = 0u - hash;
    const bool negative = hash & 0x80000000u;
    std::uint64_t magnitude = negative ? 0x80000000ull : hash;
    std::string digits;
    do {
        digits.insert(digits.begin(), "0123456789abcdefghijklmnopqrstuvwxyz"[magnitude % 36]);
        magnitude /= 36;
    } while (magnitude > 0);
    return negative ? "-" + digits : digits;
}

} // namespace

std::string detailVersion(const std::vector<DetailColumn>& columns)
{
    Entries entries;
    for (const DetailColumn& column : columns)
        entries.emplace_back(column.first, columnText(column));
    return versionHash(objectText(std::move(entries)));
}

} // namespace keldra::devserver
