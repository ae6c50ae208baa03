/*
 * Decodes a Thread's linked work and snapshots from JSON and words the progress of a linked piece.
 * The outermost decoder hands both arrays to lossyArray, which reads the elements by the decoders
 * above it. An element insists on its id and title; the other keys are read tolerantly and fall
 * back to none, empty or false.
 */
#include "APIThreadWork.h"

#include "api/models/SafeDecode.h"
#include "core/ServerDate.h"

namespace keldra {

namespace {

constexpr const char* threadWorkOwner = "APIThreadWork";

bool isShipped(const json::Json& j, const char* key)
{
    // An absent text is an empty optional, which equals no string, so the answer is then false.
    // The match is exact: "Shipped" does not count.
    return SafeDecode::tolerant<QString>(j, key) == QStringLiteral("shipped");
}

std::optional<Timestamp> tolerantServerDate(const json::Json& j, const char* key)
{
    const auto text = SafeDecode::tolerant<QString>(j, key);
    return text ? parseServerDate(*text) : std::nullopt;
}

} // namespace

QString APIThreadWork::Linked::progressLabel() const
{
    // Finished wins over the counts, so a finished piece at 3 of 5 still reads "Finished". The
    // next test asks whether the counts are there, not whether they are zero: 0 and 0 give "0 of 0
    // tasks".
    if (isFinished)
        return QStringLiteral("Finished");
    if (!done || !total)
        return QStringLiteral("In progress");
    return QStringLiteral("%1 of %2 tasks").arg(*done).arg(*total);
}

void from_json(const json::Json& j, APIThreadWork::Action& action)
{
    action.id = json::required<QString>(j, "id");
    action.title = json::required<QString>(j, "title");
}

void from_json(const json::Json& j, APIThreadWork::Device& device)
{
    device.label = json::required<QString>(j, "label");
    device.lastSeenAt = tolerantServerDate(j, "lastSeenAt");
}

void from_json(const json::Json& j, APIThreadWork::Linked::Progress& progress)
{
    // Both counts are required, so half a progress object fails whole and the linked piece gets
    // neither count.
    progress.done = json::required<qint64>(j, "done");
    progress.total = json::required<qint64>(j, "total");
}

void from_json(const json::Json& j, APIThreadWork::Linked& linked)
{
    linked.id = json::required<QString>(j, "id");
    linked.title = json::required<QString>(j, "title");
    linked.source = SafeDecode::tolerant<QString>(j, "source").value_or(QString());
    if (const auto progress = SafeDecode::tolerant<APIThreadWork::Linked::Progress>(j, "progress")) {
        linked.done = progress->done;
        linked.total = progress->total;
    }
    linked.isFinished = isShipped(j, "state");
    linked.action = SafeDecode::tolerant<APIThreadWork::Action>(j, "action");
    // Devices are taken whole: one unreadable device empties the list.
    linked.devices = SafeDecode::tolerant<std::vector<APIThreadWork::Device>>(j, "devices").value_or(
        std::vector<APIThreadWork::Device>{});
    linked.looksDone = SafeDecode::tolerant<bool>(j, "looksDone").value_or(false);
}

void from_json(const json::Json& j, APIThreadWork::Snapshot& snapshot)
{
    snapshot.id = json::required<QString>(j, "id");
    snapshot.title = json::required<QString>(j, "title");
    // A snapshot carries its finished mark under "kind", a linked piece under "state".
    snapshot.isFinished = isShipped(j, "kind");
    snapshot.createdAt = tolerantServerDate(j, "createdAt");
}

void from_json(const json::Json& j, APIThreadWork& work)
{
    work.linked = SafeDecode::lossyArray<APIThreadWork::Linked>(j, "linked", threadWorkOwner);
    work.snapshots = SafeDecode::lossyArray<APIThreadWork::Snapshot>(j, "snapshots", threadWorkOwner);
}

} // namespace keldra
