#include "providers/PushRegistration.h"

#include "api/catalog/PushEndpoints.h"
#include "core/BundleInfo.h"
#include "core/Detached.h"
#include "core/NotificationCenter.h"
#include "logging/RemoteLog.h"
#include "providers/InstallationToken.h"
#include "providers/PushChannel.h"

#include <QSysInfo>

#include <algorithm>

namespace keldra {

namespace {

const QString listenAction = QStringLiteral("LISTEN");

std::optional<QString> textOf(const QVariantMap& userInfo, const char* key)
{
    const auto found = userInfo.constFind(QLatin1String(key));
    if (found == userInfo.constEnd() || found->typeId() != QMetaType::QString)
        return std::nullopt;
    return found->toString();
}

std::optional<QString> nonEmptyTextOf(const QVariantMap& userInfo, const char* key)
{
    std::optional<QString> text = textOf(userInfo, key);
    if (text && text->isEmpty())
        return std::nullopt;
    return text;
}

void logPush(RemoteLog::Level level, const QString& message, const QMap<QString, QString>& fields)
{
    if (const auto log = RemoteLog::current())
        log->logFields(level, message, QStringLiteral("Push"), fields);
}

} // namespace

PushRegistration& PushRegistration::shared()
{
    static PushRegistration* const instance = new PushRegistration;
    return *instance;
}

PushRegistration::PushRegistration()
    : installationTokenPath(InstallationToken::defaultPath())
    , channel_(new PushChannel([this](const PushEvent& event) { present(event); }, this))
{
}

const std::vector<UserNotificationCenter::Category>& PushRegistration::fixedCategories()
{
    static const std::vector<UserNotificationCenter::Category> categories = {
        {QStringLiteral("IMPORT_READY"), {}},
        {QStringLiteral("DESIGN_READY"), {}},
        {QStringLiteral("DAILY_DIGEST"), {}},
        {QStringLiteral("DAILY_DIGEST_LISTEN"), {{listenAction, QStringLiteral("Listen")}}},
    };
    return categories;
}

void PushRegistration::publishCategories(UserNotificationCenter& center)
{
    std::vector<UserNotificationCenter::Category> categories = fixedCategories();
    for (const auto& [identifier, local] : localCategories)
        categories.push_back(local.category);
    center.setNotificationCategories(std::move(categories));
    connect(&center, &UserNotificationCenter::actionInvoked, this, &PushRegistration::answer, Qt::UniqueConnection);
    connect(&center, &UserNotificationCenter::closed, this, &PushRegistration::forget, Qt::UniqueConnection);
}

void PushRegistration::installDelegate(UserNotificationCenter* center)
{
    if (center)
        center_ = center;
    else if (!center_)
        center_ = new UserNotificationCenter(QDBusConnection::sessionBus(), this);
    publishCategories(*center_);
}

void PushRegistration::configure(std::shared_ptr<APIClient> client)
{
    apiClient = std::move(client);
    if (center_)
        publishCategories(*center_);
    if (pendingToken)
        detach([this, token = *pendingToken]() { return registerToken(token); }, QStringLiteral("Push"));
}

void PushRegistration::didRegister(const QByteArray& deviceToken)
{
    const QString token = QString::fromLatin1(deviceToken.toHex());
    pendingToken = token;
    detach([this, token]() { return registerToken(token); }, QStringLiteral("Push"));
}

// The registration lives for the whole process, so its own work never outlives it.
QCoro::Task<void> PushRegistration::registerToken(QString token)
{
    const std::shared_ptr<APIClient> client = apiClient;
    if (!client || sentToken == token)
        co_return;
    QString deviceName = QSysInfo::machineHostName();
    if (deviceName.isEmpty())
        deviceName = QStringLiteral("Mac");
    // No provisioning profile on this desktop: the environment is production.
    DeviceRegistration body{token, std::move(deviceName), QStringLiteral("macos"),
                            BundleInfo::shared().string(QStringLiteral("CFBundleIdentifier")), QStringLiteral("production")};
    bool accepted = false;
    try {
        const PushEndpoints endpoints(*client);
        accepted = co_await endpoints.registerDevice(std::move(body));
    } catch (const std::exception&) {
        // Silent: the token waits for the next delivery or configuration.
    }
    if (!accepted)
        co_return;
    sentToken = token;
    pendingToken.reset();
    channel_->start(client, token);
}

QCoro::Task<void> PushRegistration::requestAuthorization()
{
    if (const std::optional<QByteArray> token = InstallationToken::load(installationTokenPath))
        didRegister(*token);
    co_return;
}

void PushRegistration::accountChanged()
{
    if (sentToken && apiClient)
        channel_->start(apiClient, *sentToken);
}

QString PushRegistration::Route::name() const
{
    switch (kind) {
    case Kind::importDraft:
        return QStringLiteral("import");
    case Kind::draft:
        return QStringLiteral("draft");
    case Kind::thread:
        return QStringLiteral("thread:") + thread.threadId;
    case Kind::digest:
        return QStringLiteral("digest");
    case Kind::none:
        break;
    }
    return QStringLiteral("none");
}

PushRegistration::Route PushRegistration::route(const QVariantMap& userInfo, const QString& action)
{
    Route route;
    if (const auto importId = nonEmptyTextOf(userInfo, "importId")) {
        route.kind = Route::Kind::importDraft;
        route.id = *importId;
        return route;
    }
    if (const auto assetId = nonEmptyTextOf(userInfo, "assetId")) {
        route.kind = Route::Kind::draft;
        route.id = *assetId;
        return route;
    }
    if (const auto threadId = textOf(userInfo, "threadId")) {
        route.kind = Route::Kind::thread;
        route.thread = ThreadLink{*threadId, false};
        return route;
    }
    const std::optional<QString> urlText = textOf(userInfo, "url");
    const WrittenURL url = urlText ? WrittenURL(*urlText) : WrittenURL();
    if (url.isValid()) {
        if (const auto link = ThreadLink::fromURL(url)) {
            route.kind = Route::Kind::thread;
            route.thread = *link;
            return route;
        }
    }
    const bool listen = action == listenAction;
    const std::optional<DigestLink> link = url.isValid() ? DigestLink::fromURL(url) : std::nullopt;
    if (const auto date = textOf(userInfo, "digestDate")) {
        route.kind = Route::Kind::digest;
        route.digest = DigestLink{*date, listen || (link && link->listen)};
    } else if (link) {
        route.kind = Route::Kind::digest;
        route.digest = DigestLink{link->date, listen || link->listen};
    }
    return route;
}

PushRegistration::Tap PushRegistration::tap(const QVariantMap& userInfo, QString category, QString action)
{
    Tap tap;
    tap.route = route(userInfo, action);
    tap.category = std::move(category);
    tap.action = std::move(action);
    QStringList keys = userInfo.keys();
    std::sort(keys.begin(), keys.end());
    tap.payloadKeys = keys.join(u',');
    tap.accountUserId = nonEmptyTextOf(userInfo, "accountUserId");
    tap.accountServer = textOf(userInfo, "accountServer");
    return tap;
}

void PushRegistration::handle(Tap tap)
{
    const auto local = localCategories.find(tap.category);
    if (local != localCategories.end()) {
        if (local->second.handle)
            local->second.handle(tap.action);
        return;
    }
    if (!tap.accountUserId) {
        open(tap);
        return;
    }
    if (!switchAccount) {
        pendingAccountTap = std::move(tap);
        return;
    }
    detach([this, tap = std::move(tap)]() -> QCoro::Task<void> {
        const bool switched = co_await switchAccount(*tap.accountUserId, tap.accountServer);
        if (switched)
            open(tap);
        else
            logPush(RemoteLog::Level::info, QStringLiteral("Push for an account that cannot be opened now"),
                    {{QStringLiteral("route"), tap.route.name()}, {QStringLiteral("category"), tap.category}});
    }, QStringLiteral("Push"));
}

void PushRegistration::open(const Tap& tap)
{
    const Route& route = tap.route;
    bool appReady = false;
    switch (route.kind) {
    case Route::Kind::importDraft:
        appReady = bool(openImport);
        break;
    case Route::Kind::draft:
        appReady = bool(openDraft);
        break;
    case Route::Kind::thread:
        appReady = bool(openThread);
        break;
    case Route::Kind::digest:
        appReady = bool(showHome);
        break;
    case Route::Kind::none:
        break;
    }
    logPush(route.kind == Route::Kind::none ? RemoteLog::Level::error : RemoteLog::Level::info, QStringLiteral("Push tapped"),
            {{QStringLiteral("route"), route.name()}, {QStringLiteral("category"), tap.category},
             {QStringLiteral("appReady"), appReady ? QStringLiteral("yes") : QStringLiteral("held")},
             {QStringLiteral("payloadKeys"), tap.payloadKeys}});
    switch (route.kind) {
    case Route::Kind::importDraft:
        if (openImport)
            openImport(route.id);
        else
            pendingImportId = route.id;
        break;
    case Route::Kind::draft:
        if (openDraft)
            openDraft(route.id);
        else
            pendingDraftId = route.id;
        break;
    case Route::Kind::thread:
        if (openThread)
            openThread(route.thread);
        else
            pendingThread = route.thread;
        break;
    case Route::Kind::digest:
        if (showHome)
            showHome();
        DigestLink::setPending(route.digest);
        NotificationCenter::shared().post(QLatin1String(DigestLink::requested));
        break;
    case Route::Kind::none:
        break;
    }
}

void PushRegistration::present(const PushEvent& event)
{
    if (!center_)
        return;
    const QString identifier = QStringLiteral("push-%1").arg(++presentedCount_);
    presented_[identifier] = event.userInfo;
    // One the desktop refused never comes back with a click.
    center_->add({identifier, event.category.value_or(QString()), event.title, event.body.toHtmlEscaped()},
                 [this, self = QPointer(this), identifier](std::optional<QString> error) {
                     if (self && error)
                         presented_.erase(identifier);
                 });
}

void PushRegistration::forget(const QString& requestIdentifier)
{
    presented_.erase(requestIdentifier);
}

void PushRegistration::answer(const QString& requestIdentifier, const QString& categoryIdentifier, const QString& action)
{
    const auto presented = presented_.find(requestIdentifier);
    QVariantMap userInfo;
    if (presented != presented_.end()) {
        userInfo = std::move(presented->second);
        presented_.erase(presented);
    } else if (!localCategories.contains(categoryIdentifier)) {
        // Another part's notification on a shared center.
        return;
    }
    handle(tap(userInfo, categoryIdentifier, action));
}

} // namespace keldra
