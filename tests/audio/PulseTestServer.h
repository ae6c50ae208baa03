#pragma once

#include <QCoreApplication>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

namespace keldra::test {

// The private pulseaudio of tests/support/with-pulse, driven as a user would: pactl for devices,
// espeak-ng into paplay for sound.
inline bool pulseServerRuns()
{
    return qEnvironmentVariableIsSet("KELDRA_TEST_PULSE");
}

// pactl's standard output; empty when it failed.
inline QString pactl(const QStringList& arguments, bool* ok = nullptr)
{
    QProcess process;
    process.start(QStringLiteral("pactl"), arguments);
    process.waitForFinished(-1);
    const bool succeeded = process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    if (ok)
        *ok = succeeded;
    return succeeded ? QString::fromUtf8(process.readAllStandardOutput()) : QString();
}

// Speaks the text into the sink and returns when it has been played.
inline void speakInto(const QString& sink, const QString& text)
{
    QProcess process;
    process.start(QStringLiteral("sh"), {QStringLiteral("-c"), QStringLiteral("espeak-ng --stdout \"$1\" | paplay -d \"$2\""),
                                         QStringLiteral("speak"), text, sink});
    process.waitForFinished(-1);
    ASSERT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
}

// Serves the main thread's events until the condition holds or a generous limit passes (a guard
// against hanging, not a speed check).
inline bool serveEventsUntil(const std::function<bool()>& condition)
{
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!condition() && std::chrono::steady_clock::now() < giveUp) {
        QCoreApplication::processEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return condition();
}

} // namespace keldra::test
