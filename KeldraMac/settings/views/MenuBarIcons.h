#pragma once

#include <QIcon>

namespace keldra {

// The menu-bar item's two icons, 18 by 18 points, drawn in code once: the plain one and the one
// shown while a recording runs.
class MenuBarIcons {
public:
    static const QIcon& menuBarIcon();
    static const QIcon& menuBarRecordingIcon();
    static QString description(bool recording);
};

} // namespace keldra
