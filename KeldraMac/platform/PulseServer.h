#pragma once

#include "platform/PulseConnection.h"

#include <QString>
#include <QStringList>

#include <pulse/sample.h>
#include <pulse/subscribe.h>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace keldra {

// A device's sample spec as the server reports it.
struct PulseSampleSpec {
    std::uint32_t rate = 0;
    std::uint32_t channels = 0;
    pa_sample_format_t format = PA_SAMPLE_INVALID;
    bool operator==(const PulseSampleSpec&) const = default;
};

// A source or a sink, with the properties the audio layer reads.
struct PulseDeviceInfo {
    std::uint32_t index = PA_INVALID_INDEX;
    QString name;
    QString description;
    // A source that is a sink's monitor.
    bool isMonitor = false;
    PulseSampleSpec spec;
    // The proplist's "device.class" and "device.bus", empty when absent.
    QString deviceClass;
    QString bus;
    // A sink's active port is headphones or a headset.
    bool headphonesPort = false;
    // The active port's name (the device's data source: speakers, headphones, line in…); empty
    // for a device without ports.
    QString activePort;
};

struct PulseServerInfo {
    QString defaultSink;
    QString defaultSource;
};

// The session's sound server over one connection: blocking reads, and server events fanned out
// to any number of listeners. Reads return none or empty when the server does not answer. Never
// call from the connection's loop thread (listeners run there).
class PulseServer {
public:
    using Listener = PulseConnection::EventHandler;

    // None when no server answers.
    static std::shared_ptr<PulseServer> connect(const QString& clientName);

    bool isReady() const;

    std::optional<PulseServerInfo> serverInfo() const;
    // In index order.
    std::vector<PulseDeviceInfo> sources() const;
    std::vector<PulseDeviceInfo> sinks() const;
    std::optional<PulseDeviceInfo> source(std::uint32_t index) const;
    std::optional<PulseDeviceInfo> sink(std::uint32_t index) const;
    std::optional<PulseDeviceInfo> sourceByName(const QString& name) const;
    std::optional<PulseDeviceInfo> sinkByName(const QString& name) const;
    // "application.process.binary" of each playback (sink input) or record (source output)
    // stream; empty for a stream without one.
    QStringList playbackBinaries() const;
    QStringList recordBinaries() const;

    // The listener runs on the loop thread, with the loop's lock held, for every sink, source,
    // stream and server event. Returns its key.
    int addListener(Listener listener);
    // Once it returns, the listener neither runs nor will run.
    void removeListener(int key);

private:
    explicit PulseServer(std::unique_ptr<PulseConnection> connection);
    void dispatch(pa_subscription_event_type_t type, std::uint32_t index);

    std::unique_ptr<PulseConnection> connection_;
    // Guarded by the loop's lock.
    std::map<int, Listener> listeners_;
    int nextKey_ = 1;
};

} // namespace keldra
