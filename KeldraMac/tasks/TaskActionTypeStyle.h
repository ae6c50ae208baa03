#pragma once

#include "api/models/TaskActionType.h"
#include "ui/Color.h"

#include <QColor>
#include <QString>

namespace keldra::task_action_type {

// How every screen shows a kind of plan action: its label (the raw value, capitalised), its
// symbol's name, its tint and its background, a strong colour at low opacity when dark.
QString displayName(TaskActionType type);
QString systemImage(TaskActionType type);
QColor tint(TaskActionType type);
Color tintBackground(TaskActionType type);

} // namespace keldra::task_action_type
