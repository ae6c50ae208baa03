/*
 * Turns a connection into JSON and back, and gives folders the single path form by which they are
 * compared. Reading is strict: a missing required key, a malformed id, date or bookmark throws,
 * and the caller gets no usable connection. Writing leaves out absent optional values, which
 * reading accepts as absent, so both directions must change together.
 */
#include "codebase/CodebaseConnection.h"

#include "core/DecodingError.h"
#include "core/JsonCoder.h"
#include "core/PlainUuid.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

namespace keldra {

namespace {

// The one date form the store writes and reads: whole seconds, "Z".
std::optional<QDateTime> storedDate(const QString& text)
{
    static const QRegularExpression form(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}T\\d{2}:\\d{2}:\\d{2}Z$"));
    // The pattern fixes the shape and refuses fractions and offsets; the validity test below
    // catches impossible values such as the 30th of February, which fit the shape.
    if (!form.match(text).hasMatch())
        return std::nullopt;
    QDateTime date = QDateTime::fromString(text, Qt::ISODate);
    if (!date.isValid())
        return std::nullopt;
    return date.toUTC();
}

QString requiredText(const json::Json& j, const char* key)
{
    if (!j.contains(key))
        throw DecodingError::keyNotFound(QString(), QString::fromLatin1(key));
    return json::JsonCoder<QString>::decode(j.at(key));
}

std::optional<QString> optionalText(const json::Json& j, const char* key)
{
    // A missing key and an explicit null mean the same here, unlike in requiredText(), where a
    // missing key throws.
    if (!j.contains(key) || j.at(key).is_null())
        return std::nullopt;
    return json::JsonCoder<QString>::decode(j.at(key));
}

} // namespace

QString CodebaseConnection::normalizedPath(const QString& folder)
{
    // The canonical path is empty when the folder does not exist. The absolute path then stands
    // in, with links unresolved: a missing "/a/b/../c/" becomes "/a/c".
    const QString resolved = QFileInfo(folder).canonicalFilePath();
    QString path = QDir::cleanPath(resolved.isEmpty() ? QFileInfo(folder).absoluteFilePath() : resolved);
    // The size test keeps the root "/" from becoming an empty path.
    if (path.size() > 1 && path.endsWith(u'/'))
        path.chop(1);
    return path;
}

void from_json(const json::Json& j, CodebaseConnection& value)
{
    if (!j.is_object())
        throw DecodingError::typeMismatch(QString(), QStringLiteral("CodebaseConnection"));
    const std::optional<QUuid> id = plainUuid(requiredText(j, "id"));
    if (!id)
        throw DecodingError::dataCorrupted(QString(), QStringLiteral("id is not a UUID"));
    value.id = *id;
    value.displayName = requiredText(j, "displayName");
    value.folderPath = requiredText(j, "folderPath");
    if (!j.contains("recentSteps") || !j.at("recentSteps").is_array())
        throw DecodingError::keyNotFound(QString(), QStringLiteral("recentSteps"));
    // Fields are filled one after another, so a later throw leaves the value partly changed. Lists
    // and optionals are emptied first so that nothing from a reused value survives.
    value.recentSteps.clear();
    for (const json::Json& step : j.at("recentSteps"))
        value.recentSteps.append(json::JsonCoder<QString>::decode(step));
    value.repositoryIdentity = optionalText(j, "repositoryIdentity");
    value.authorizedAt.reset();
    if (const std::optional<QString> date = optionalText(j, "authorizedAt")) {
        // A date that is present but unreadable rejects the whole connection instead of reading as
        // not authorized.
        value.authorizedAt = storedDate(*date);
        if (!value.authorizedAt)
            throw DecodingError::dataCorrupted(QString(), QStringLiteral("authorizedAt is not an ISO 8601 date"));
    }
    value.bookmark.reset();
    if (const std::optional<QString> bookmark = optionalText(j, "bookmark")) {
        // Strict decoding: a stray character fails instead of being skipped, which would yield a
        // different bookmark.
        const auto decoded = QByteArray::fromBase64Encoding(bookmark->toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
        if (!decoded)
            throw DecodingError::dataCorrupted(QString(), QStringLiteral("bookmark is not Base64"));
        value.bookmark = *decoded;
    }
}

void to_json(json::Json& j, const CodebaseConnection& value)
{
    // Keys in sorted order.
    j = json::Json::object();
    // Converting to UTC makes the text end in "Z", the only ending storedDate() accepts.
    if (value.authorizedAt)
        j["authorizedAt"] = value.authorizedAt->toUTC().toString(Qt::ISODate).toStdString();
    if (value.bookmark)
        j["bookmark"] = value.bookmark->toBase64().toStdString();
    j["displayName"] = value.displayName.toStdString();
    j["folderPath"] = value.folderPath.toStdString();
    j["id"] = value.id.toString(QUuid::WithoutBraces).toUpper().toStdString();
    json::Json steps = json::Json::array();
    for (const QString& step : value.recentSteps)
        steps.push_back(step.toStdString());
    // Written even when empty, because from_json() demands the array.
    j["recentSteps"] = std::move(steps);
    if (value.repositoryIdentity)
        j["repositoryIdentity"] = value.repositoryIdentity->toStdString();
}

} // namespace keldra
