#pragma once

#include <QObject>

class QSocketNotifier;

namespace keldra {

// SIGTERM reaches the program as a Qt signal on the main thread: the handler only writes one byte
// to a pipe (all a signal handler may safely do), and the main loop reads it.
class TerminationSignal : public QObject {
    Q_OBJECT

public:
    // Installs the handler at most once per process and returns the shared receiver.
    static TerminationSignal& install();
    static bool isInstalled();

signals:
    void received();

private:
    TerminationSignal();
    void drain();

    QSocketNotifier* notifier_ = nullptr;
};

} // namespace keldra
