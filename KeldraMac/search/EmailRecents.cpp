#include "search/EmailRecents.h"

#include "api/models/EmailDetail.h"
#include "auth/SessionCleanup.h"
#include "core/Defaults.h"
#include "core/JsonCoder.h"

#include <QUrl>
#include <QUrlQuery>

namespace keldra {

namespace {

const QString recentsKey = QStringLiteral("emails.recentlyOpened.v1");

} // namespace

EmailRecents::EmailRecents(Defaults& defaults, QObject* parent) : QObject(parent), defaults_(defaults)
{
    const auto stored = defaults_.data(recentsKey);
    if (!stored)
        return;
    try {
        items_ = json::JsonCoder<std::vector<EmailSearchItem>>::decode(json::parse(*stored));
    } catch (...) {
        items_.clear();
    }
}

EmailRecents& EmailRecents::shared()
{
    static EmailRecents* recents = [] {
        auto* made = new EmailRecents(Defaults::shared());
        ProgramSessionCleanup::setEmailRecentsClearing([made] { made->clear(); });
        return made;
    }();
    return *recents;
}

QString EmailRecents::accountEmail(const QString& externalUrl)
{
    const QUrl url(externalUrl);
    if (!url.isValid() || !url.hasQuery())
        return {};
    for (const auto& [name, value] : QUrlQuery(url).queryItems(QUrl::FullyDecoded)) {
        if (name == QLatin1String("authuser"))
            return value;
    }
    return {};
}

void EmailRecents::setItems(std::vector<EmailSearchItem> items)
{
    if (items == items_)
        return;
    items_ = std::move(items);
    Q_EMIT itemsChanged();
}

void EmailRecents::record(const EmailDetail& detail, const QString& accountEmail)
{
    EmailSearchItem entry;
    entry.ref = detail.ref;
    entry.gmailThreadId = detail.gmailThreadId;
    entry.accountEmail = accountEmail;
    entry.subject = detail.subject;
    entry.from = detail.from;
    entry.to = detail.to;
    entry.date = detail.date;
    entry.externalUrl = detail.externalUrl;
    std::vector<EmailSearchItem> items{entry};
    for (const EmailSearchItem& item : items_) {
        if (item.id() != entry.id() && int(items.size()) < limit)
            items.push_back(item);
    }
    setItems(std::move(items));
    save();
}

void EmailRecents::save() const
{
    json::Json encoded;
    json::JsonCoder<std::vector<EmailSearchItem>>::encode(encoded, items_);
    defaults_.setData(recentsKey, json::serialize(encoded));
}

void EmailRecents::clear()
{
    setItems({});
    defaults_.remove(recentsKey);
}

} // namespace keldra
