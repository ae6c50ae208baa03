#pragma once

#include "launcher/views/LauncherCreateItem.h"

#include <QWidget>

namespace keldra {

// The head of a section of Create New: the group's symbol, its title in capitals and its
// subtitle on one line, in muted ink, and after them what the section offers besides (the Voice
// section's microphone menu). Assistive tools read it as one heading, the offered control inside.
class LauncherCreateGroupHeader : public QWidget {
    Q_OBJECT

public:
    // The trailing control, if any, becomes the header's child.
    LauncherCreateGroupHeader(LauncherCreateGroup group, QWidget* trailing, QWidget* parent = nullptr);
};

} // namespace keldra
