/*
 * Holds what a packet reader shows and changes it as loads, saves and edits answer. Plain loads go
 * through applyLoad and are dropped when the generation moved while they waited; changes go
 * through showChanged, which moves it. Failures come back as exception pointers and are turned
 * into sentences or outcomes here, so callers have nothing to catch. Task ticks live apart from
 * the packet, in the overrides, until the backend has answered.
 */
#include "packets/PacketReaderModel.h"

#include "api/APIError.h"
#include "core/Detached.h"
#include "packets/PacketFetching.h"

#include <algorithm>

namespace keldra {

namespace {

// None when the packet no longer has a file at this path.
std::optional<QString> fileHash(const PacketDocument& document, const QString& path)
{
    const auto file = std::find_if(document.files.begin(), document.files.end(),
                                   [&](const PacketFile& candidate) { return candidate.path == path; });
    return file == document.files.end() ? std::nullopt : std::optional(file->contentHash);
}

// Rethrowing is how the type behind an exception_ptr is reached. The code is given just for a
// server error with status 409 and a payload; the rest, other exception types included, gives
// none.
std::optional<QString> conflictCode(const std::exception_ptr& error)
{
    try {
        std::rethrow_exception(error);
    } catch (const APIError& apiError) {
        if (apiError.kind() == APIError::Kind::serverError && apiError.statusCode() == 409 && apiError.payload())
            return apiError.payload()->code;
    } catch (...) {
    }
    return std::nullopt;
}

} // namespace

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
    // With a packet on screen a failed reload is silent, so the user keeps what they were reading.
    if (isCancellation(failure) || std::holds_alternative<Packet>(phase_))
        return;
    setPhase(Failed{describe(failure)});
}

QCoro::Task<void> PacketReaderModel::load(std::shared_ptr<PacketFetching> fetcher, QString assetID)
{
    co_await Bound(this)(readPacket(std::move(fetcher), std::move(assetID)));
}

QCoro::Task<bool> PacketReaderModel::readPacket(std::shared_ptr<PacketFetching> fetcher, QString assetID)
{
    // Taken before the wait and compared after it: a load that starts at 4 and finds 5 was
    // overtaken by a change and must not bring the old packet back. Loads don't raise the number
    // themselves, so two overlapping loads both apply, in the order they answer.
    const quint64 started = generation_;
    // The outer optional says whether the fetch answered, the inner one whether the document has a
    // packet.
    std::optional<std::optional<PacketDocument>> answer;
    std::exception_ptr failure;
    co_await Bound(this)(keepingFailure(fetcher->packet(std::move(assetID)), answer, failure));
    if (started != generation_)
        co_return false;
    applyLoad(answer ? *answer : std::nullopt, failure);
    co_return !failure && answer && answer->has_value();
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
    showChanged(std::move(*updated));
    co_return std::nullopt;
}

QCoro::Task<PacketFileSave> PacketReaderModel::saveFile(std::shared_ptr<PacketFileEditing> editing,
                                                        std::shared_ptr<PacketFetching> fetcher, QString assetID,
                                                        QString path, QString content, QString baseHash)
{
    std::optional<PacketDocument> updated;
    std::exception_ptr failure;
    // The asset and path are passed as copies because the conflict path below needs them again.
    co_await Bound(this)(keepingFailure(editing->saveFile(assetID, path, std::move(content), std::move(baseHash)), updated,
                                        failure));
    if (!failure) {
        showChanged(std::move(*updated));
        co_return PacketFileSave{PacketFileSave::Saved{}};
    }
    // fileSaveFailure gives none for a conflict alone, so past this point the save was refused
    // because the file had changed.
    if (std::optional<PacketFileSave> refused = fileSaveFailure(failure))
        co_return *refused;
    std::optional<std::optional<PacketDocument>> current;
    std::exception_ptr readFailure;
    co_await Bound(this)(keepingFailure(fetcher->packet(std::move(assetID)), current, readFailure));
    // Covers both a failed read and a document that no longer has a packet. Without a hash the
    // caller keeps the one it has.
    if (!current || !*current)
        co_return PacketFileSave{PacketFileSave::Conflict{std::nullopt}};
    // The draft is saved over what is there now, so that is what the user sees beside it.
    std::optional<QString> currentHash = fileHash(**current, path);
    // Moves the document out, so the file's hash has to be copied before this.
    showChanged(std::move(**current));
    co_return PacketFileSave{PacketFileSave::Conflict{std::move(currentHash)}};
}

QCoro::Task<std::optional<QString>> PacketReaderModel::setTask(std::shared_ptr<PacketFileEditing> editing, QString assetID,
                                                               QString taskID, bool done)
{
    setOverride(taskID, done);
    std::optional<PacketDocument> updated;
    std::exception_ptr failure;
    co_await Bound(this)(keepingFailure(editing->setTask(std::move(assetID), taskID, done), updated, failure));
    // The updated packet is shown before the override goes, so the task doesn't flick back to its
    // old state in between. After a failure, removing the override brings the old state back.
    if (!failure)
        showChanged(std::move(*updated));
    setOverride(taskID, std::nullopt);
    if (failure)
        co_return tr("Couldn't update task %1. Try again.").arg(taskID);
    co_return std::nullopt;
}

void PacketReaderModel::showChanged(PacketDocument document)
{
    // Raised before the phase changes, so loads already under way are out of date by the time
    // listeners hear of it.
    supersede();
    setPhase(Packet{std::move(document)});
}

void PacketReaderModel::setOverride(const QString& taskID, std::optional<bool> done)
{
    if (done)
        taskOverrides_[taskID] = *done;
    else
        taskOverrides_.erase(taskID);
    emit taskOverridesChanged();
}

std::optional<PacketFileSave> fileSaveFailure(const std::exception_ptr& error)
{
    const std::optional<QString> code = conflictCode(error);
    if (code == QStringLiteral("conflict"))
        return std::nullopt;
    if (code == QStringLiteral("archived"))
        return PacketFileSave{PacketFileSave::Failed{PacketReaderModel::tr("This packet is archived, so it can't be changed.")}};
    if (isCancellation(error))
        return PacketFileSave{PacketFileSave::Failed{PacketReaderModel::tr("Cancelled.")}};
    return PacketFileSave{PacketFileSave::Failed{PacketReaderModel::tr("Couldn't save. Try again.")}};
}

QString pullRequestEditMessage(const std::exception_ptr& error)
{
    if (isServerStatus(error, 400) || isServerStatus(error, 422))
        return PacketReaderModel::tr("That is not a GitHub pull request link.");
    return PacketReaderModel::tr("Couldn't update the pull requests. Try again.");
}

} // namespace keldra
