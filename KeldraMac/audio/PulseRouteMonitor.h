#pragma once

#include "audio/AudioHardware.h"
#include "platform/PulseServer.h"

#include <QThread>

#include <memory>

namespace keldra {

// The route monitor over PulseAudio's events, on its own thread ("com.keldra.audio.route-monitor"):
// a new default sink or source gives "defaultOutputDevice" or "defaultInputDevice"; a sink or
// source added or removed "devices"; a stream added or removed "audioProcesses"; the default
// sink's or source's rate, sample format, channel count or active port changing "<label>SampleRate",
// "<label>Format", "<label>Channels", "<label>DataSource", and its removal "<label>Alive" (label
// "output" or "input").
// The first reason of a burst opens a half-second window; the reasons that join it are handed
// to onChange together, in arrival order without repeats, on the monitor's thread.
class PulseRouteMonitor : public AudioRouteMonitor {
public:
    PulseRouteMonitor(std::shared_ptr<PulseServer> server, std::function<void(QStringList)> onChange);
    ~PulseRouteMonitor() override;
    PulseRouteMonitor(const PulseRouteMonitor&) = delete;
    PulseRouteMonitor& operator=(const PulseRouteMonitor&) = delete;

    void start() override;
    void stop() override;

    // What a route change is judged by: the default device's sample spec and its active port.
    struct Route {
        PulseSampleSpec spec;
        QString activePort;
    };
    // What changed between two reads of the default device labelled "output" or "input":
    // "<label>SampleRate", "<label>Format", "<label>Channels", "<label>DataSource", in that order.
    static QStringList routeReasons(const QString& label, const Route& before, const Route& after);

private:
    class Queue;
    // Runs the call on the monitor's thread and waits for it.
    void runOnQueue(const std::function<void()>& call);

    QThread thread_;
    std::unique_ptr<Queue> queue_;
};

} // namespace keldra
