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
            report(QStringLiteral("[SafeDecode] %1 — REQUIRED field \"%2\" failed to decode as %3: %4")
                       .arg(QLatin1String(owner), QLatin1String(key), typeName<T>(), error.description()));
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
            report(QStringLiteral("[SafeDecode] %1 — Field \"%2\" failed to decode as %3: %4")
                       .arg(QLatin1String(owner), QLatin1String(key), typeName<T>(),
                            error.nested(QString::fromUtf8(key)).description()));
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
