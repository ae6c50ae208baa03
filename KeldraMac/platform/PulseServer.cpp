/*
 * Answers questions about the sound server's devices and streams by turning PulseAudio's
 * asynchronous introspection into blocking calls. A read takes the loop's lock, issues one request
 * and waits; reply callbacks on the loop thread copy the entries into Qt values and then signal
 * the waiting caller. The lists and the single-device lookups share that path through collect,
 * while serverInfo has a callback of its own. Subscription events travel separately, from the
 * connection through dispatch to the listeners, whose map the same lock guards.
 */
#include "PulseServer.h"

#include "platform/PulseLibrary.h"

namespace keldra {

namespace {

// Copies the string, because what PulseAudio hands a callback is valid only until the callback
// returns.
QString text(const char* value)
{
    return value ? QString::fromUtf8(value) : QString();
}

QString property(const pa_proplist* list, const char* key)
{
    return list ? text(pulse::api().pa_proplist_gets(list, key)) : QString();
}

PulseSampleSpec specOf(const pa_sample_spec& spec)
{
    return {spec.rate, spec.channels, spec.format};
}

bool isHeadphones(const pa_sink_port_info* port)
{
    if (!port)
        return false;
    // The name is the fallback for a port whose type is not set: one of unknown type called
    // "analog-output-headphones" still counts.
    return port->type == PA_DEVICE_PORT_TYPE_HEADPHONES || port->type == PA_DEVICE_PORT_TYPE_HEADSET
           || text(port->name).contains(QLatin1String("headphones"), Qt::CaseInsensitive);
}

PulseDeviceInfo deviceOf(const pa_source_info& source)
{
    // Filled by position, so a field added to PulseDeviceInfo must be placed here and in the sink
    // overload alike. The literal false is headphonesPort, which only sinks have.
    return {source.index,
            text(source.name),
            text(source.description),
            source.monitor_of_sink != PA_INVALID_INDEX,
            specOf(source.sample_spec),
            property(source.proplist, PA_PROP_DEVICE_CLASS),
            property(source.proplist, PA_PROP_DEVICE_BUS),
            false,
            source.active_port ? text(source.active_port->name) : QString()};
}

PulseDeviceInfo deviceOf(const pa_sink_info& sink)
{
    return {sink.index,
            text(sink.name),
            text(sink.description),
            false,
            specOf(sink.sample_spec),
            property(sink.proplist, PA_PROP_DEVICE_CLASS),
            property(sink.proplist, PA_PROP_DEVICE_BUS),
            isHeadphones(sink.active_port),
            sink.active_port ? text(sink.active_port->name) : QString()};
}

// Collects the entries of one introspection request; the list's end (or its failure) wakes the
// waiting caller.
template <class Entry, class Item>
struct Collector {
    const PulseConnection* connection;
    std::vector<Item> items;

    static void add(pa_context*, const Entry* entry, int eol, void* userdata)
    {
        auto* self = static_cast<Collector*>(userdata);
        // Entries come with eol 0; a positive value ends the list and a negative one reports
        // failure, both without an entry. A lookup of a device that is gone therefore leaves items
        // empty.
        if (eol != 0) {
            self->connection->signal();
            return;
        }
        if (entry)
            self->items.push_back(self->convert(*entry));
    }

    // Has no general body: each Entry and Item pair used needs a specialisation below, or the
    // program does not link.
    Item convert(const Entry& entry);
};

template <>
PulseDeviceInfo Collector<pa_source_info, PulseDeviceInfo>::convert(const pa_source_info& entry)
{
    return deviceOf(entry);
}

template <>
PulseDeviceInfo Collector<pa_sink_info, PulseDeviceInfo>::convert(const pa_sink_info& entry)
{
    return deviceOf(entry);
}

template <>
QString Collector<pa_sink_input_info, QString>::convert(const pa_sink_input_info& entry)
{
    return property(entry.proplist, PA_PROP_APPLICATION_PROCESS_BINARY);
}

template <>
QString Collector<pa_source_output_info, QString>::convert(const pa_source_output_info& entry)
{
    return property(entry.proplist, PA_PROP_APPLICATION_PROCESS_BINARY);
}

using SourceCollector = Collector<pa_source_info, PulseDeviceInfo>;
using SinkCollector = Collector<pa_sink_info, PulseDeviceInfo>;
using PlaybackCollector = Collector<pa_sink_input_info, QString>;
using RecordCollector = Collector<pa_source_output_info, QString>;

// Runs one request and gives what it collected; empty when the server did not answer.
template <class C, class Request>
decltype(C::items) collect(const PulseConnection& connection, Request request)
{
    // The callbacks write to this object on the caller's stack, so the function may not return
    // before the request is over.
    C collector{&connection, {}};
    // Held from the readiness check to the wait: the loop thread cannot run the reply's callback,
    // and signal, before this thread is waiting for it.
    PulseConnection::Lock lock(connection);
    if (!connection.isReady() || !connection.wait(request(connection.context(), &C::add, &collector)))
        return {};
    return std::move(collector.items);
}

std::optional<PulseDeviceInfo> first(std::vector<PulseDeviceInfo> devices)
{
    if (devices.empty())
        return std::nullopt;
    return std::move(devices.front());
}

} // namespace

std::shared_ptr<PulseServer> PulseServer::connect(const QString& clientName)
{
    auto connection = PulseConnection::connect(clientName);
    if (!connection)
        return nullptr;
    std::shared_ptr<PulseServer> server(new PulseServer(std::move(connection)));
    // Events outside this mask, such as those for cards, reach no listener; one that needs them
    // needs their bit here.
    const auto mask = pa_subscription_mask_t(PA_SUBSCRIPTION_MASK_SINK | PA_SUBSCRIPTION_MASK_SOURCE
                                             | PA_SUBSCRIPTION_MASK_SINK_INPUT
                                             | PA_SUBSCRIPTION_MASK_SOURCE_OUTPUT | PA_SUBSCRIPTION_MASK_SERVER);
    // The handler gets a plain pointer: a shared_ptr inside a handler kept by the server's own
    // connection would keep the server alive for good.
    PulseServer* self = server.get();
    if (!server->connection_->subscribe(
            mask, [self](pa_subscription_event_type_t type, std::uint32_t index) { self->dispatch(type, index); }))
        return nullptr;
    return server;
}

PulseServer::PulseServer(std::unique_ptr<PulseConnection> connection) : connection_(std::move(connection))
{
}

bool PulseServer::isReady() const
{
    PulseConnection::Lock lock(*connection_);
    return connection_->isReady();
}

std::optional<PulseServerInfo> PulseServer::serverInfo() const
{
    struct Answer {
        const PulseConnection* connection;
        std::optional<PulseServerInfo> info;
    } answer{connection_.get(), std::nullopt};
    const auto received = [](pa_context*, const pa_server_info* info, void* userdata) {
        auto* a = static_cast<Answer*>(userdata);
        if (info)
            a->info = PulseServerInfo{text(info->default_sink_name), text(info->default_source_name)};
        // Signals even when info is null, as it is on failure; otherwise the caller would go on
        // waiting.
        a->connection->signal();
    };
    PulseConnection::Lock lock(*connection_);
    if (!connection_->isReady() || !connection_->wait(pulse::api().pa_context_get_server_info(connection_->context(), received, &answer)))
        return std::nullopt;
    return answer.info;
}

std::vector<PulseDeviceInfo> PulseServer::sources() const
{
    return collect<SourceCollector>(*connection_, pulse::api().pa_context_get_source_info_list);
}

std::vector<PulseDeviceInfo> PulseServer::sinks() const
{
    return collect<SinkCollector>(*connection_, pulse::api().pa_context_get_sink_info_list);
}

std::optional<PulseDeviceInfo> PulseServer::source(std::uint32_t index) const
{
    // Binds the index so that the request has the three-argument shape collect calls; the reply is
    // a list of one entry or none.
    return first(collect<SourceCollector>(*connection_, [index](pa_context* c, auto cb, void* userdata) {
        return pulse::api().pa_context_get_source_info_by_index(c, index, cb, userdata);
    }));
}

std::optional<PulseDeviceInfo> PulseServer::sink(std::uint32_t index) const
{
    return first(collect<SinkCollector>(*connection_, [index](pa_context* c, auto cb, void* userdata) {
        return pulse::api().pa_context_get_sink_info_by_index(c, index, cb, userdata);
    }));
}

std::optional<PulseDeviceInfo> PulseServer::sourceByName(const QString& name) const
{
    const QByteArray utf8 = name.toUtf8();
    return first(collect<SourceCollector>(*connection_, [&utf8](pa_context* c, auto cb, void* userdata) {
        return pulse::api().pa_context_get_source_info_by_name(c, utf8.constData(), cb, userdata);
    }));
}

std::optional<PulseDeviceInfo> PulseServer::sinkByName(const QString& name) const
{
    const QByteArray utf8 = name.toUtf8();
    return first(collect<SinkCollector>(*connection_, [&utf8](pa_context* c, auto cb, void* userdata) {
        return pulse::api().pa_context_get_sink_info_by_name(c, utf8.constData(), cb, userdata);
    }));
}

QStringList PulseServer::playbackBinaries() const
{
    // One entry per stream, so a program with two streams appears twice and a stream without the
    // property leaves an empty string.
    const auto binaries = collect<PlaybackCollector>(*connection_, pulse::api().pa_context_get_sink_input_info_list);
    return QStringList(binaries.begin(), binaries.end());
}

QStringList PulseServer::recordBinaries() const
{
    const auto binaries = collect<RecordCollector>(*connection_, pulse::api().pa_context_get_source_output_info_list);
    return QStringList(binaries.begin(), binaries.end());
}

int PulseServer::addListener(Listener listener)
{
    PulseConnection::Lock lock(*connection_);
    // Keys count up from 1 and are not reused, so a key already removed erases nothing later. They
    // also set the order in which dispatch calls the listeners.
    const int key = nextKey_++;
    listeners_.emplace(key, std::move(listener));
    return key;
}

void PulseServer::removeListener(int key)
{
    PulseConnection::Lock lock(*connection_);
    listeners_.erase(key);
}

void PulseServer::dispatch(pa_subscription_event_type_t type, std::uint32_t index)
{
    // Takes no lock itself: the loop thread already holds it here.
    for (const auto& [key, listener] : listeners_)
        listener(type, index);
}

} // namespace keldra
