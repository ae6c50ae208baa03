#include "sync/ElectricSyncMonitor.h"

namespace keldra {

ElectricSyncMonitor& ElectricSyncMonitor::shared()
{
    static ElectricSyncMonitor* monitor = new ElectricSyncMonitor();
    return *monitor;
}

ElectricSyncMonitor::ElectricSyncMonitor(const Clock& clock) : clock_(clock) {}

template <class Change>
void ElectricSyncMonitor::change(const QString& id, Change change)
{
    const auto found = shapes_.find(id);
    if (found == shapes_.end())
        return;
    Shape shape = found->second;
    change(shape);
    found->second = std::move(shape);
    emit shapesChanged();
}

void ElectricSyncMonitor::record(const QString& id, Event::Kind kind, const QString& message)
{
    events_.push_back(Event{QUuid::createUuid(), clock_.now(), id, kind, message});
    emit eventsChanged();
    if (events_.size() > maximumEvents) {
        events_.erase(events_.begin(), events_.begin() + std::ptrdiff_t(events_.size() - maximumEvents));
        emit eventsChanged();
    }
}

void ElectricSyncMonitor::shapeStarted(const QString& id, const QString& table, bool isList, const QString& offset,
                                       const std::optional<QString>& handle, bool live)
{
    Shape shape;
    if (const auto found = shapes_.find(id); found != shapes_.end())
        shape = found->second;
    else
        shape = Shape{id, table, isList};
    shape.phase = live ? Phase::live : Phase::catchingUp;
    shape.offset = offset;
    shape.handle = handle;
    shape.startedAt = clock_.now();
    shapes_.insert_or_assign(id, std::move(shape));
    emit shapesChanged();
}

void ElectricSyncMonitor::shapeUpToDate(const QString& id, const QString& offset, const std::optional<QString>& handle,
                                        std::int64_t appliedOps)
{
    const Timestamp now = clock_.now();
    change(id, [&](Shape& shape) {
        shape.phase = Phase::live;
        shape.offset = offset;
        if (handle)
            shape.handle = handle;
        shape.upToDateAt = now;
        if (appliedOps > 0) {
            shape.lastAppliedAt = now;
            shape.lastAppliedOps = appliedOps;
            shape.appliedOps += appliedOps;
        }
    });
}

void ElectricSyncMonitor::shapeFailed(const QString& id, const QString& error, const QString& offset,
                                      std::uint64_t retryInSeconds)
{
    const QString text = error + QStringLiteral(" (offset ") + offset + QStringLiteral(", retrying in ")
        + QString::number(retryInSeconds) + QStringLiteral("s)");
    const Timestamp now = clock_.now();
    change(id, [&](Shape& shape) {
        shape.phase = Phase::retrying;
        shape.failures += 1;
        shape.lastError = text;
        shape.lastErrorAt = now;
    });
    record(id, Event::Kind::failure, text);
}

void ElectricSyncMonitor::shapeUnreadable(const QString& id, const QString& message)
{
    const Timestamp now = clock_.now();
    change(id, [&](Shape& shape) {
        shape.lastError = message;
        shape.lastErrorAt = now;
    });
    record(id, Event::Kind::unreadable, message);
}

void ElectricSyncMonitor::shapeMustRefetch(const QString& id)
{
    change(id, [](Shape& shape) {
        shape.phase = Phase::catchingUp;
        shape.offset = QStringLiteral("-1");
    });
    record(id, Event::Kind::mustRefetch, QStringLiteral("The server invalidated this shape; syncing it again from the start"));
}

void ElectricSyncMonitor::shapeStopped(const QString& id)
{
    change(id, [](Shape& shape) { shape.phase = Phase::stopped; });
}

void ElectricSyncMonitor::clearEvents()
{
    events_.clear();
    emit eventsChanged();
}

namespace {

constexpr std::pair<ElectricSyncMonitor::Phase, const char*> phaseNames[] = {
    {ElectricSyncMonitor::Phase::catchingUp, "catching up"},
    {ElectricSyncMonitor::Phase::live, "live"},
    {ElectricSyncMonitor::Phase::retrying, "retrying"},
    {ElectricSyncMonitor::Phase::stopped, "stopped"},
};

constexpr std::pair<ElectricSyncMonitor::Event::Kind, const char*> eventKindNames[] = {
    {ElectricSyncMonitor::Event::Kind::failure, "failure"},
    {ElectricSyncMonitor::Event::Kind::unreadable, "unreadable"},
    {ElectricSyncMonitor::Event::Kind::mustRefetch, "must refetch"},
    {ElectricSyncMonitor::Event::Kind::stopped, "stopped"},
};

template <class E, std::size_t N>
QString nameOf(const std::pair<E, const char*> (&names)[N], E value)
{
    for (const auto& [candidate, name] : names) {
        if (candidate == value)
            return QString::fromLatin1(name);
    }
    return {};
}

template <class E, std::size_t N>
std::optional<E> valueOf(const std::pair<E, const char*> (&names)[N], const QString& raw)
{
    for (const auto& [candidate, name] : names) {
        if (raw == QLatin1String(name))
            return candidate;
    }
    return std::nullopt;
}

} // namespace

QString toRaw(ElectricSyncMonitor::Phase phase)
{
    return nameOf(phaseNames, phase);
}

std::optional<ElectricSyncMonitor::Phase> phaseFromRaw(const QString& raw)
{
    return valueOf(phaseNames, raw);
}

QString toRaw(ElectricSyncMonitor::Event::Kind kind)
{
    return nameOf(eventKindNames, kind);
}

std::optional<ElectricSyncMonitor::Event::Kind> eventKindFromRaw(const QString& raw)
{
    return valueOf(eventKindNames, raw);
}

} // namespace keldra
