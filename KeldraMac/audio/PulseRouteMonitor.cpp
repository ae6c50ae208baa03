/*
 * Gathers sound server events into short lists of reasons and hands each list to one callback, on
 * a thread of its own. Events are queued from the server's listener to that thread, compared with
 * the last known default sink and source, and added to a pending list. The first reason opens a
 * window, and its end delivers whatever has gathered. Starting and stopping run on the same thread
 * and are waited for, so the state needs no lock.
 */
#include "PulseRouteMonitor.h"

#include "platform/PulseServer.h"

#include <QTimer>

#include <chrono>

namespace keldra {

namespace {

// Reasons at 0, 100 and 400 ms go out together at 500 ms; one at 600 ms opens the next window.
constexpr auto handOverDelay = std::chrono::milliseconds(500);

} // namespace

// The monitor's state, confined to its thread.
class PulseRouteMonitor::Queue : public QObject {
public:
    Queue(std::shared_ptr<PulseServer> server, std::function<void(QStringList)> onChange)
        : server_(std::move(server))
        , onChange_(std::move(onChange))
    {
    }

    void start();
    void stop();

private:
    // The current default sink or source, as last read.
    struct Bound {
        QString label;
        QString name;
        std::uint32_t index = PA_INVALID_INDEX;
        std::optional<Route> route;
    };
    using Read = std::optional<PulseDeviceInfo> (PulseServer::*)(std::uint32_t) const;
    using ReadByName = std::optional<PulseDeviceInfo> (PulseServer::*)(const QString&) const;

    void notify(pa_subscription_event_type_t type, std::uint32_t index);
    void defaultsChanged();
    void rebind(Bound& bound, const QString& name, ReadByName read);
    void deviceEvent(Bound& bound, unsigned kind, std::uint32_t index, Read read);
    void add(const QString& reason);
    void handOver(int generation);

    std::shared_ptr<PulseServer> server_;
    std::function<void(QStringList)> onChange_;
    bool running_ = false;
    // Counts the starts, so a hand-over scheduled before a stop stays idle after a new start.
    int generation_ = 0;
    int listenerKey_ = 0;
    QStringList pending_;
    Bound output_{QStringLiteral("output")};
    Bound input_{QStringLiteral("input")};
};

void PulseRouteMonitor::Queue::start()
{
    if (running_)
        return;
    running_ = true;
    ++generation_;
    if (!server_)
        return;
    // Added before the defaults are read, so a change in between still arrives as an event. The
    // queued call brings it to the monitor's thread, whichever thread the server calls from.
    listenerKey_ = server_->addListener([this](pa_subscription_event_type_t type, std::uint32_t index) {
        QMetaObject::invokeMethod(this, [this, type, index] { notify(type, index); }, Qt::QueuedConnection);
    });
    const auto info = server_->serverInfo().value_or(PulseServerInfo{});
    rebind(output_, info.defaultSink, &PulseServer::sinkByName);
    rebind(input_, info.defaultSource, &PulseServer::sourceByName);
}

void PulseRouteMonitor::Queue::stop()
{
    if (!running_)
        return;
    running_ = false;
    if (server_)
        server_->removeListener(listenerKey_);
    pending_.clear();
}

void PulseRouteMonitor::Queue::notify(pa_subscription_event_type_t type, std::uint32_t index)
{
    // An event queued before stop() can still arrive after it.
    if (!running_)
        return;
    const unsigned kind = type & PA_SUBSCRIPTION_EVENT_TYPE_MASK;
    switch (type & PA_SUBSCRIPTION_EVENT_FACILITY_MASK) {
    case PA_SUBSCRIPTION_EVENT_SERVER:
        defaultsChanged();
        break;
    case PA_SUBSCRIPTION_EVENT_SINK:
        deviceEvent(output_, kind, index, &PulseServer::sink);
        break;
    case PA_SUBSCRIPTION_EVENT_SOURCE:
        deviceEvent(input_, kind, index, &PulseServer::source);
        break;
    case PA_SUBSCRIPTION_EVENT_SINK_INPUT:
    case PA_SUBSCRIPTION_EVENT_SOURCE_OUTPUT:
        // A change to an existing stream, such as its volume, does not alter which programs play
        // or record.
        if (kind != PA_SUBSCRIPTION_EVENT_CHANGE)
            add(QStringLiteral("audioProcesses"));
        break;
    default:
        break;
    }
}

// The server says something of its own changed; only the default devices matter here.
void PulseRouteMonitor::Queue::defaultsChanged()
{
    const auto info = server_->serverInfo();
    if (!info)
        return;
    if (info->defaultSink != output_.name) {
        rebind(output_, info->defaultSink, &PulseServer::sinkByName);
        add(QStringLiteral("defaultOutputDevice"));
    }
    if (info->defaultSource != input_.name) {
        rebind(input_, info->defaultSource, &PulseServer::sourceByName);
        add(QStringLiteral("defaultInputDevice"));
    }
}

void PulseRouteMonitor::Queue::rebind(Bound& bound, const QString& name, ReadByName read)
{
    const auto device = name.isEmpty() ? std::nullopt : (server_.get()->*read)(name);
    // The name is kept even when the device cannot be read, so the next server event does not
    // report the same move again.
    bound.name = name;
    bound.index = device ? device->index : PA_INVALID_INDEX;
    bound.route = device ? std::optional(Route{device->spec, device->activePort}) : std::nullopt;
}

void PulseRouteMonitor::Queue::deviceEvent(Bound& bound, unsigned kind, std::uint32_t index, Read read)
{
    if (kind == PA_SUBSCRIPTION_EVENT_NEW) {
        add(QStringLiteral("devices"));
        return;
    }
    if (kind == PA_SUBSCRIPTION_EVENT_REMOVE) {
        add(QStringLiteral("devices"));
        if (index == bound.index)
            add(bound.label + QStringLiteral("Alive"));
        return;
    }
    if (index != bound.index)
        return;
    const auto device = (server_.get()->*read)(index);
    if (!device)
        return;
    const Route after{device->spec, device->activePort};
    const auto before = std::exchange(bound.route, after);
    if (!before)
        return;
    for (const QString& reason : routeReasons(bound.label, *before, after))
        add(reason);
}

void PulseRouteMonitor::Queue::add(const QString& reason)
{
    // Taken before the append: only the reason that makes the list non-empty starts a timer, and
    // later ones join it without pushing the hand-over back.
    const bool opensWindow = pending_.isEmpty();
    if (!pending_.contains(reason))
        pending_.append(reason);
    if (opensWindow)
        QTimer::singleShot(handOverDelay, this, [this, generation = generation_] { handOver(generation); });
}

void PulseRouteMonitor::Queue::handOver(int generation)
{
    // After a stop and a new start within the 500 ms, a timer from generation 1 finds 2 and leaves
    // the new window's reasons to their own timer.
    if (!running_ || generation != generation_ || pending_.isEmpty())
        return;
    // Emptied here so that the next reason opens a new window; with a list left full, no timer
    // would start again.
    const QStringList reasons = std::exchange(pending_, {});
    if (onChange_)
        onChange_(reasons);
}

QStringList PulseRouteMonitor::routeReasons(const QString& label, const Route& before, const Route& after)
{
    // A sink that goes from 48000 to 44100 Hz and to another port gives outputSampleRate and
    // outputDataSource.
    QStringList reasons;
    if (before.spec.rate != after.spec.rate)
        reasons.append(label + QStringLiteral("SampleRate"));
    if (before.spec.format != after.spec.format)
        reasons.append(label + QStringLiteral("Format"));
    if (before.spec.channels != after.spec.channels)
        reasons.append(label + QStringLiteral("Channels"));
    if (before.activePort != after.activePort)
        reasons.append(label + QStringLiteral("DataSource"));
    return reasons;
}

PulseRouteMonitor::PulseRouteMonitor(std::shared_ptr<PulseServer> server, std::function<void(QStringList)> onChange)
    : queue_(std::make_unique<Queue>(std::move(server), std::move(onChange)))
{
    thread_.setObjectName(QStringLiteral("com.keldra.audio.route-monitor"));
    queue_->moveToThread(&thread_);
    thread_.start();
}

PulseRouteMonitor::~PulseRouteMonitor()
{
    // The blocking call in stop() needs a running event loop, so it comes before quit(). The wait
    // then ensures that the thread has ended before the queue is destroyed.
    stop();
    thread_.quit();
    thread_.wait();
}

void PulseRouteMonitor::start()
{
    runOnQueue([this] { queue_->start(); });
}

void PulseRouteMonitor::stop()
{
    runOnQueue([this] { queue_->stop(); });
}

void PulseRouteMonitor::runOnQueue(const std::function<void()>& call)
{
    // When the callback itself calls stop(), a blocking call would wait for the very thread it
    // occupies, so the call runs directly. From any other thread, the wait means that no hand-over
    // is still running once stop() returns.
    if (QThread::currentThread() == &thread_)
        call();
    else
        QMetaObject::invokeMethod(queue_.get(), call, Qt::BlockingQueuedConnection);
}

} // namespace keldra
