/*
 * Finds a sound settings program by trying candidates in order of preference, and starts the one
 * found as an independent process; open() searches again on each call, so a program installed
 * meanwhile is found.
 */
#include "platform/SoundSettings.h"

#include "core/Console.h"

#include <QProcess>
#include <QStandardPaths>

namespace keldra::SoundSettings {

std::optional<Launch> launch()
{
    const Launch candidates[] = {
        {QStringLiteral("gnome-control-center"), {QStringLiteral("sound")}},
        {QStringLiteral("pavucontrol"), {}},
    };
    for (const Launch& candidate : candidates) {
        const QString path = QStandardPaths::findExecutable(candidate.program);
        if (!path.isEmpty())
            return Launch{path, candidate.arguments};
    }
    return std::nullopt;
}

bool open()
{
    const std::optional<Launch> found = launch();
    if (!found)
        return false;
    // Program and arguments go separately, so a path with spaces needs no quoting.
    if (QProcess::startDetached(found->program, found->arguments))
        return true;
    printLine(lcPlatform, QtWarningMsg, QStringLiteral("[SoundSettings] Could not start ") + found->program);
    return false;
}

} // namespace keldra::SoundSettings
