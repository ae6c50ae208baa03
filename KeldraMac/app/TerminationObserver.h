#pragma once

#include <QObject>

namespace keldra {

// Releases the system-audio capture's sound-server objects when the application is about to quit.
class TerminationObserver : public QObject {
    Q_OBJECT

public:
    explicit TerminationObserver(QObject* parent = nullptr);

    static void releaseCoreAudioResources();
};

} // namespace keldra
