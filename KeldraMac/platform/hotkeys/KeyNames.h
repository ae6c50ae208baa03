#pragma once

#include <QString>
#include <QStringView>

#include <optional>

namespace keldra::key_names {

// The evdev key of a key name as desktops write it: X keysym names ("Page_Up", "k") and Qt's
// portable texts ("PgUp", "Del"), in any case. None for a name the table does not know.
std::optional<quint32> evdevForName(QStringView name);
// The X keysym name of an evdev key on a US layout ("k", "F4", "Page_Up").
std::optional<QString> keysymName(quint32 evdev);

} // namespace keldra::key_names
