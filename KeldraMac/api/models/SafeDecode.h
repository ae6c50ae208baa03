#pragma once

// The lenient field rules of wire records. Include from .cpp files only (full JSON).

#include "core/JsonCoder.h"
#include "core/TypeName.h"

#include <QString>

#include <optional>
#include <vector>

namespace keldra {

// Every repair is one "[SafeDecode] " line on the console and in the remote log. A required member
// that fails still fails the record; an optional one becomes absent; a list drops what it cannot
// read. Reports name keys and types, never values.
struct SafeDecode {
    // Prints the line and hands its remote copy to a background task; never waits.
    static void report(const QString& text);
    // Only the remote copy, at level error in the "SafeDecode" category; never waits.
    static void logRemotely(const QString& text);
    // As report(), for a line followed by a preview of the JSON that failed: the console shows the
    // first `previewBytes` of the data ("<non-utf8>" when they cut a character), the remote copy
    // only the data's size, since plans quote people's names and mail addresses.
    static void reportWithPreview(const QString& line, const char* label, const QByteArray& data,
                                  qsizetype previewBytes);
    // As report(), for a line ending in a decoding error: the console names an input the error
    // quotes (a rejected date, say), the remote copy only its size.
    static void reportFailure(const QString& lead, const DecodingError& error);
    // As reportWithPreview() for such a line: the remote copy ends where the quoted input begins.
    static void reportFailureWithPreview(const QString& lead, const DecodingError& error, const char* label,
                                         const QByteArray& data, qsizetype previewBytes);
    // The first bytes of data as text; none when they are not valid UTF-8.
    static std::optional<QString> utf8Preview(const QByteArray& data, qsizetype bytes);

    // JSON data read as one T, or none after "[SafeDecode] <context> — Failed to decode <type>:
    // <description>" with the data's first 500 bytes as its preview. A parse error is described
    // in our own words: the parser's message quotes the input.
    template <class T>
    static std::optional<T> decode(const QByteArray& data, const QString& context)
    {
        json::Json parsed;
        try {
            parsed = json::parse(data);
        } catch (const DecodingError& error) {
            reportDecodeFailure<T>(context, error, data);
            return std::nullopt;
        }
        return decodeParsed<T>(parsed, context, [&] { return data; });
    }

    // As decode(), for a member of a document already parsed; its preview is the member written
    // back, made only when it fails.
    template <class T>
    static std::optional<T> decodeJson(const json::Json& value, const QString& context)
    {
        return decodeParsed<T>(value, context, [&] { return json::serialize(value); });
    }

    // A JSON list of objects read element by element, each element that fails reported with its
    // first 300 bytes and skipped; data that is no list of objects gives none, reported.
    template <class T>
    static std::vector<T> decodeArray(const QByteArray& data, const QString& context)
    {
        json::Json parsed;
        try {
            parsed = json::parse(data);
        } catch (const DecodingError&) {
        }
        return decodeParsedArray<T>(parsed, context, [&] { return data; });
    }

    // As decodeArray(), for a member of a document already parsed.
    template <class T>
    static std::vector<T> decodeJsonArray(const json::Json& value, const QString& context)
    {
        return decodeParsedArray<T>(value, context, [&] { return json::serialize(value); });
    }

    // A record whose JSON is not an object fails before any of its fields is read, unreported.
    static void requireObject(const json::Json& container)
    {
        if (!container.is_object())
            throw DecodingError::typeMismatch({}, QStringLiteral("Dictionary"));
    }

    template <class T>
    static T required(const json::Json& container, const char* key, const char* owner)
    {
        requireObject(container);
        try {
            return json::required<T>(container, key);
        } catch (const DecodingError& error) {
            reportFailure(QStringLiteral("[SafeDecode] %1 — REQUIRED field \"%2\" failed to decode as %3: ")
                              .arg(QLatin1String(owner), QLatin1String(key), typeName<T>()),
                          error);
            throw;
        }
    }

    template <class T>
    static std::optional<T> optional(const json::Json& container, const char* key, const char* owner)
    {
        requireObject(container);
        const auto it = container.find(key);
        if (it == container.end() || it->is_null())
            return std::nullopt;
        try {
            return json::JsonCoder<T>::decode(*it);
        } catch (const DecodingError& error) {
            reportFailure(QStringLiteral("[SafeDecode] %1 — Field \"%2\" failed to decode as %3: ")
                              .arg(QLatin1String(owner), QLatin1String(key), typeName<T>()),
                          error.nested(QString::fromUtf8(key)));
            return std::nullopt;
        }
    }

    template <class T>
    static std::vector<T> lossyArray(const json::Json& container, const char* key, const char* owner)
    {
        requireObject(container);
        const auto it = container.find(key);
        if (it == container.end() || !it->is_array()) {
            report(QStringLiteral("[SafeDecode] %1 — Field \"%2\" is not an array, returning []")
                       .arg(QLatin1String(owner), QLatin1String(key)));
            return {};
        }
        try {
            return json::JsonCoder<std::vector<T>>::decode(*it);
        } catch (const DecodingError&) {
        }
        std::vector<T> values;
        for (std::size_t position = 0; position < it->size(); ++position) {
            try {
                values.push_back(json::JsonCoder<T>::decode((*it)[position]));
            } catch (const DecodingError&) {
                report(QStringLiteral("[SafeDecode] %1 — Array[%2] in \"%3\" failed to decode as %4, skipping")
                           .arg(QLatin1String(owner), QString::number(position), QLatin1String(key), typeName<T>()));
            }
        }
        return values;
    }

    static bool isListOfObjects(const json::Json& value);

    template <class T>
    static void reportDecodeFailure(const QString& context, const DecodingError& error, const QByteArray& data)
    {
        reportFailureWithPreview(QStringLiteral("[SafeDecode] %1 — Failed to decode %2: ").arg(context, typeName<T>()), error,
                                 "JSON preview", data, 500);
    }

    template <class T, class Preview>
    static std::optional<T> decodeParsed(const json::Json& parsed, const QString& context, Preview preview)
    {
        try {
            return json::JsonCoder<T>::decode(parsed);
        } catch (const DecodingError& error) {
            reportDecodeFailure<T>(context, error, preview());
        }
        return std::nullopt;
    }

    template <class T, class Preview>
    static std::vector<T> decodeParsedArray(const json::Json& parsed, const QString& context, Preview preview)
    {
        try {
            return json::JsonCoder<std::vector<T>>::decode(parsed);
        } catch (const DecodingError&) {
        }
        if (!isListOfObjects(parsed)) {
            reportWithPreview(QStringLiteral("[SafeDecode] %1 — Not a JSON array of objects").arg(context), nullptr, preview(), 500);
            return {};
        }
        std::vector<T> values;
        for (std::size_t index = 0; index < parsed.size(); ++index) {
            try {
                values.push_back(json::JsonCoder<T>::decode(parsed[index]));
            } catch (const DecodingError& error) {
                reportFailureWithPreview(QStringLiteral("[SafeDecode] %1 — Array[%2] failed to decode as %3: ")
                                             .arg(context, QString::number(index), typeName<T>()),
                                         error, "Element preview", json::serialize(parsed[index]), 300);
            }
        }
        return values;
    }

    // The tolerant mode: read if present; a missing key, null or a value that fails gives no
    // value, and nothing is reported.
    template <class T>
    static std::optional<T> tolerant(const json::Json& container, const char* key)
    {
        const auto it = container.find(key);
        if (it == container.end() || it->is_null())
            return std::nullopt;
        try {
            return json::JsonCoder<T>::decode(*it);
        } catch (const DecodingError&) {
            return std::nullopt;
        }
    }
};

} // namespace keldra
