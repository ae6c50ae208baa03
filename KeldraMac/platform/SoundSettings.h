#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace keldra::SoundSettings {

// A settings program and its fixed arguments.
struct Launch {
    QString program;
    QStringList arguments;

    bool operator==(const Launch&) const = default;
};

// The desktop's sound settings, found on PATH: GNOME's sound panel, else pavucontrol; none when
// neither is installed. The program is its absolute path.
std::optional<Launch> launch();

// Starts the sound settings detached, with no shell in between; false when there is none to start or
// it could not be started.
bool open();

} // namespace keldra::SoundSettings
