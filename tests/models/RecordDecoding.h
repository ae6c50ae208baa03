#pragma once

// Decoding and encoding shortcuts for the wire-record tests.

#include "core/JsonCoder.h"
#include "support/OutputCapture.h"

#include <QByteArray>
#include <QStringList>

#include <optional>

namespace keldra::test {

template <class T>
T decodeRecord(const char* text)
{
    return json::JsonCoder<T>::decode(json::parse(QByteArray(text)));
}

// The record, or no value when it fails to decode.
template <class T>
std::optional<T> tryDecodeRecord(const char* text)
{
    try {
        return decodeRecord<T>(text);
    } catch (const DecodingError&) {
        return std::nullopt;
    }
}

template <class T>
QByteArray encodeRecord(const T& value)
{
    json::Json j;
    json::JsonCoder<T>::encode(j, value);
    return json::serialize(j);
}

inline QStringList safeDecodeReports(const OutputCapture& output)
{
    return output.linesStartingWith(QStringLiteral("[SafeDecode] "));
}

} // namespace keldra::test
