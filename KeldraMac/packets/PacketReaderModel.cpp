#include "packets/PacketReaderModel.h"

#include "api/APIError.h"
#include "core/Detached.h"
#include "packets/PacketFetching.h"

namespace keldra {

PacketReaderModel::PacketReaderModel(QObject* parent)
    : QObject(parent)
{
}

void PacketReaderModel::setPhase(Phase phase)
{
    if (phase == phase_)
        return;
    phase_ = std::move(phase);
    emit phaseChanged();
}

const PacketDocument* PacketReaderModel::document() const
{
    const auto* packet = std::get_if<Packet>(&phase_);
    return packet ? &packet->document : nullptr;
}

void PacketReaderModel::applyLoad(const std::optional<PacketDocument>& document, const std::exception_ptr& failure)
{
    if (!failure) {
        setPhase(document ? Phase(Packet{*document}) : Phase(Memo{}));
        return;
    }
    if (isCancellation(failure) || std::holds_alternative<Packet>(phase_))
        return;
    setPhase(Failed{userFacingMessage(failure, tr("Something went wrong. Try again."))});
}

QCoro::Task<void> PacketReaderModel::load(std::shared_ptr<PacketFetching> fetcher, QString assetID)
{
    const quint64 started = generation_;
    std::optional<std::optional<PacketDocument>> answer;
    std::exception_ptr failure;
    co_await Bound(this)(keepingFailure(fetcher->packet(std::move(assetID)), answer, failure));
    if (started == generation_)
        applyLoad(answer ? *answer : std::nullopt, failure);
}

QCoro::Task<std::optional<QString>> PacketReaderModel::editPullRequest(std::shared_ptr<PacketPullRequestEditing> editing,
                                                                       QString assetID, PacketPullRequestAction action,
                                                                       QString url)
{
    std::optional<PacketDocument> updated;
    std::exception_ptr failure;
    co_await Bound(this)(keepingFailure(editing->editPullRequest(std::move(assetID), action, std::move(url)), updated, failure));
    if (failure)
        co_return pullRequestEditMessage(failure);
    setPhase(Packet{std::move(*updated)});
    co_return std::nullopt;
}

QString pullRequestEditMessage(const std::exception_ptr& error)
{
    if (isServerStatus(error, 400) || isServerStatus(error, 422))
        return PacketReaderModel::tr("That is not a GitHub pull request link.");
    return PacketReaderModel::tr("Couldn't update the pull requests. Try again.");
}

} // namespace keldra
