/*
 * Connects a static cleanup, which also logs one line, to the application's aboutToQuit signal.
 */
#include "TerminationObserver.h"

#include "audio/SystemAudioCapturer.h"
#include "core/Console.h"

#include <QCoreApplication>

namespace keldra {

TerminationObserver::TerminationObserver(QObject* parent)
    : QObject(parent)
{
    // The application object must exist by now; destroying the observer first ends the connection.
    connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, this, &releaseCoreAudioResources);
}

void TerminationObserver::releaseCoreAudioResources()
{
    SystemAudioCapturer::releaseRecordedResources();
    printLine(lcApp, QtInfoMsg,
              QStringLiteral("[TerminationObserver] App will terminate — cleaned up Core Audio resources"));
}

} // namespace keldra
