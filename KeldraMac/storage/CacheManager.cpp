#include "CacheManager.h"

#include "DatabaseError.h"
#include "DatabaseLocation.h"
#include "core/JsonCoder.h"
#include "core/PrivateFiles.h"

#include <QDir>
#include <QFileInfo>

namespace keldra {

namespace {

// The cache's own JSON forms of the profile and a recent: optional members left out when absent,
// dates as whole-second internet date-times in UTC.

json::Json encodeProfile(const BootstrapResponse::Profile& profile)
{
    json::Json j = json::Json::object();
    json::put(j, "id", profile.id);
    json::put(j, "firstName", profile.firstName);
    json::put(j, "lastName", profile.lastName);
    json::put(j, "email", profile.email);
    json::put(j, "picture", profile.picture);
    return j;
}

BootstrapResponse::Profile decodeProfile(const json::Json& j)
{
    return {json::required<QString>(j, "id"), json::optional<QString>(j, "firstName"),
            json::optional<QString>(j, "lastName"), json::optional<QString>(j, "email"),
            json::optional<QString>(j, "picture")};
}

json::Json encodeRecent(const RecentItem& recent)
{
    json::Json j = json::Json::object();
    json::put(j, "type", recent.type);
    json::put(j, "id", recent.id);
    json::put(j, "title", recent.title);
    json::put(j, "snippet", recent.snippet);
    json::put(j, "messageCount", recent.messageCount);
    json::put(j, "isFavorite", recent.isFavorite);
    if (recent.updatedAt)
        json::put(j, "updatedAt", timestamp::formatInternetDateTime(*recent.updatedAt));
    return j;
}

RecentItem decodeRecent(const json::Json& j)
{
    std::optional<Timestamp> updatedAt;
    if (const auto text = json::optional<QString>(j, "updatedAt")) {
        updatedAt = timestamp::parseInternetDateTime(*text, false);
        if (!updatedAt)
            throw DecodingError::dataCorrupted(QStringLiteral("updatedAt"),
                                               QStringLiteral("Expected date string to be ISO8601-formatted."));
    }
    return {json::required<QString>(j, "type"),       json::required<QString>(j, "id"),
            json::optional<QString>(j, "title"),      json::optional<QString>(j, "snippet"),
            json::optional<qint64>(j, "messageCount"), json::required<bool>(j, "isFavorite"),
            updatedAt};
}

} // namespace

CacheManager::CacheManager(const QString& applicationSupportFolder, const Clock& clock)
{
    if (!QFileInfo::exists(applicationSupportFolder) && !PrivateFiles::makeFolder(applicationSupportFolder))
        throw DatabaseError(DatabaseError::Kind::fileSystem);
    backgroundActor_ = std::make_unique<BackgroundCacheActor>(
        QDir(applicationSupportFolder).filePath(QString::fromLatin1(storeFileName)), clock);
}

QString CacheManager::defaultFolder()
{
    return DatabaseLocation::applicationSupportRoot();
}

QCoro::Task<> CacheManager::saveBootstrap(BootstrapResponse::Profile profile, std::vector<RecentItem> recents)
{
    using Blobs = std::optional<std::pair<QByteArray, QByteArray>>;
    auto work = [profile = std::move(profile), recents = std::move(recents)]() -> Blobs {
        try {
            json::Json list = json::Json::array();
            for (const RecentItem& recent : recents)
                list.push_back(encodeRecent(recent));
            return std::pair{json::serialize(encodeProfile(profile)), json::serialize(list)};
        } catch (const std::exception&) {
            return std::nullopt;
        }
    };
    const Blobs blobs = co_await serializationQueue_.run(std::move(work));
    if (blobs)
        co_await backgroundActor_->saveBootstrapJSON(blobs->first, blobs->second);
}

QCoro::Task<std::optional<CacheManager::Bootstrap>> CacheManager::loadBootstrap()
{
    auto blobs = co_await backgroundActor_->loadBootstrapJSON();
    if (!blobs)
        co_return std::nullopt;
    auto work = [blobs = std::move(*blobs)]() -> std::optional<Bootstrap> {
        try {
            auto profile = decodeProfile(json::parse(blobs.first));
            const json::Json list = json::parse(blobs.second);
            if (!list.is_array())
                return std::nullopt;
            std::vector<RecentItem> recents;
            for (const auto& element : list)
                recents.push_back(decodeRecent(element));
            return Bootstrap{std::move(profile), std::move(recents)};
        } catch (const std::exception&) {
            return std::nullopt;
        }
    };
    co_return co_await serializationQueue_.run(std::move(work));
}

} // namespace keldra
