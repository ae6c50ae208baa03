#pragma once

#include <QIcon>

namespace keldra {

// The menu-bar item's two icons, 18 by 18 points, drawn in code once: a head with two pointed ears,
// its eyes and nose cut out, and the same with a dot at the lower right while a recording runs.
// Both are masks: a desktop that tints tray icons tints them.
class MenuBarIcons {
public:
    static const QIcon& menuBarIdleIcon();
    static const QIcon& menuBarRecordingIcon();
    static QString description(bool recording);
    // The icon's picture at a scale, drawn in the colour given.
    static QImage drawMenuBarIcon(bool recording, int scale, const QColor& ink);
};

} // namespace keldra
