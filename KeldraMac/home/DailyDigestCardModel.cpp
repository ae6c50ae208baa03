/*
 * Loads the current digest for a card, works out whether its day was opened, and reports to
 * callbacks given by the creator. A refresh suspends while it loads and then compares the reset
 * count, so an answer that outlived a reset changes nothing. A requested digest link is tried both
 * when its notification arrives and at the end of a successful refresh, whichever first finds a
 * digest loaded.
 */
#include "home/DailyDigestCardModel.h"

#include "api/catalog/DigestEndpoints.h"
#include "core/DigestLink.h"
#include "core/NotificationCenter.h"
#include "core/Defaults.h"
#include "core/Detached.h"
#include "home/DigestMemory.h"
#include "providers/PushRegistration.h"

#include <exception>

namespace keldra {

namespace {

// Permission is asked once per run, after the first digest any card loads.
void askForNotificationsOnce()
{
    PushRegistration& push = PushRegistration::shared();
    if (push.asked)
        return;
    // Set before the request starts, so a digest that loads while it is still running does not ask
    // again.
    push.asked = true;
    detach([&push]() { return push.requestAuthorization(); }, QStringLiteral("Home"));
}

// A coroutine so that endpoints lives in its frame until the call has finished; handing back the
// inner task from a plain function would destroy it too early.
QCoro::Task<APIDailyDigestResult> fetchFrom(const APIClient* client, std::optional<QString> date)
{
    const DigestEndpoints endpoints(*client);
    co_return co_await endpoints.dailyDigest(std::move(date));
}

} // namespace

DailyDigestCardModel::DailyDigestCardModel(Load load, Open onOpen, Loaded onLoaded, Defaults& defaults, QObject* parent)
    : QObject(parent)
    , load_(std::move(load))
    , onOpen_(std::move(onOpen))
    , onLoaded_(std::move(onLoaded))
    , defaults_(defaults)
{
    connect(&NotificationCenter::shared(), &NotificationCenter::posted, this, [this](const QString& name) {
        if (name == QLatin1String(DigestLink::requested))
            openPendingRequest();
    });
}

DailyDigestCardModel::Load DailyDigestCardModel::backendLoad(const APIClient& client)
{
    return [client = &client](std::optional<QString> date) { return fetchFrom(client, std::move(date)); };
}

bool DailyDigestCardModel::isUnread() const
{
    // No digest counts as unread, and so does an opened date left from an earlier day, as it
    // differs from today's.
    return !today_ || openedDate_ != today_->localDate;
}

QCoro::Task<void> DailyDigestCardModel::refresh()
{
    const Bound bound(this);
    const std::optional<QString> current;
    // Copied before suspending: if this is 0 and a reset makes the member 1 meanwhile, the answer
    // is dropped before onLoaded_ is called.
    const quint64 generation = generation_;
    std::optional<APIDailyDigestResult> result;
    std::exception_ptr failure;
    co_await bound(keepingFailure(load_(current), result, failure));
    if (generation != generation_)
        co_return;
    // After a failed load the card stays as it was; nothing is shown for it.
    std::optional<APIDailyDigest> digest = result ? std::move(result->digest) : std::nullopt;
    if (!digest) {
        if (onLoaded_)
            onLoaded_(std::nullopt);
        co_return;
    }
    today_ = std::move(digest);
    if (onLoaded_)
        onLoaded_(today_);
    const bool opened = DigestMemory::wasOpened(today_->localDate, defaults_);
    // Assigned directly, not through setOpenedDate, so the new digest and its opened date go out
    // in one changed signal.
    openedDate_ = opened ? std::optional(today_->localDate) : std::nullopt;
    emit changed();
    askForNotificationsOnce();
    openPendingRequest();
}

void DailyDigestCardModel::reset()
{
    ++generation_;
    today_.reset();
    openedDate_.reset();
    emit changed();
}

void DailyDigestCardModel::openPendingRequest()
{
    // Has to come before takePending, or the request would be used up with nothing loaded to open
    // it on.
    if (!today_)
        return;
    if (const std::optional<DigestLink> link = DigestLink::takePending())
        open(link->date, link->listen);
}

void DailyDigestCardModel::open(QString date, bool listen)
{
    DigestMemory::setOpened(date, defaults_);
    // A link may name another day; that day is remembered, but the card's own state stays as it
    // was.
    if (today_ && today_->localDate == date)
        setOpenedDate(date);
    if (onOpen_)
        onOpen_(date, listen);
}

void DailyDigestCardModel::setOpenedDate(std::optional<QString> date)
{
    if (date == openedDate_)
        return;
    openedDate_ = std::move(date);
    emit changed();
}

} // namespace keldra
