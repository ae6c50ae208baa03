/*
 * Reads and reviews success patterns and their settings, with every path built on the base given
 * at construction. Single patterns and settings arrive inside a one-member envelope, which the
 * methods strip before returning; the list is decoded as it comes. A review or a settings change
 * returns what the backend answered, not what was sent.
 */
#include "api/catalog/SuccessPatternEndpoints.h"

#include "api/APIClient.h"
#include "core/JsonCoder.h"

namespace keldra {

namespace {

struct DetailEnvelope {
    SuccessPatternDetail pattern;
};

struct SettingsEnvelope {
    SuccessPatternSettings settings;
};

struct EnabledBody {
    bool enabled = false;
};

// The backend wraps the pattern as {"pattern": …}, both when it is read and after a review. The
// member is required, so a reply without it does not pass as an empty pattern.
void from_json(const json::Json& j, DetailEnvelope& envelope)
{
    envelope.pattern = json::required<SuccessPatternDetail>(j, "pattern");
}

void from_json(const json::Json& j, SettingsEnvelope& envelope)
{
    envelope.settings = json::required<SuccessPatternSettings>(j, "settings");
}

void to_json(json::Json& j, const EnabledBody& body)
{
    j = json::Json::object();
    json::put(j, "enabled", body.enabled);
}

} // namespace

QCoro::Task<SuccessPatternList> SuccessPatternEndpoints::list() const
{
    co_return co_await client_.get<SuccessPatternList>(base_);
}

QCoro::Task<SuccessPatternDetail> SuccessPatternEndpoints::detail(const QString& id) const
{
    QString path = base_ + u'/' + APIClient::pathSegment(id);
    DetailEnvelope reply = co_await client_.get<DetailEnvelope>(std::move(path));
    // A member of a local is not moved by itself on return; without std::move the whole detail
    // would be copied.
    co_return std::move(reply.pattern);
}

QCoro::Task<SuccessPatternDetail> SuccessPatternEndpoints::review(const QString& id, SuccessPatternReview::Body body) const
{
    QString path = base_ + u'/' + APIClient::pathSegment(id) + QStringLiteral("/review");
    DetailEnvelope reply = co_await client_.post<DetailEnvelope>(std::move(path), std::move(body));
    co_return std::move(reply.pattern);
}

QCoro::Task<SuccessPatternSettings> SuccessPatternEndpoints::settings() const
{
    SettingsEnvelope reply = co_await client_.get<SettingsEnvelope>(base_ + QStringLiteral("/settings"));
    co_return std::move(reply.settings);
}

QCoro::Task<SuccessPatternSettings> SuccessPatternEndpoints::updateSettings(bool enabled) const
{
    SettingsEnvelope reply = co_await client_.patch<SettingsEnvelope>(base_ + QStringLiteral("/settings"), EnabledBody{enabled});
    co_return std::move(reply.settings);
}

} // namespace keldra
