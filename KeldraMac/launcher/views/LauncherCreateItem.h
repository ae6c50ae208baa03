#pragma once

#include "search/LauncherAction.h"
#include "ui/Color.h"

#include <QString>

#include <vector>

namespace keldra {

// The sections of Create New, in the order they are drawn.
enum class LauncherCreateGroup { note, voice, document };

// One thing Create New can make: a tile, and what opening it does.
struct LauncherCreateItem {
    QString id;
    LauncherCreateGroup group = LauncherCreateGroup::note;
    QString label;
    QString icon;
    Color iconColor;
    Color iconBackground;
    LauncherAction action;

    // The text note, one voice item per capture type, then the three documents; built once.
    static const std::vector<LauncherCreateItem>& all();
    static std::vector<LauncherCreateItem> make(const std::vector<MemoryType>& voiceTypes);
};

// How Create New moves its selection with the arrow keys through a grid read section by section.
enum class LauncherGridMove { left, right, up, down };

namespace launcher_create {

// The items whose label holds the trimmed, lower-cased query; all of them for a blank query.
std::vector<LauncherCreateItem> filteredItems(const std::vector<LauncherCreateItem>& items, const QString& query);
int gridTarget(LauncherGridMove move, int index, const std::vector<LauncherCreateItem>& items, int columns);
QString groupTitle(LauncherCreateGroup group);
QString groupSubtitle(LauncherCreateGroup group);
QString groupIcon(LauncherCreateGroup group);
// Trims spaces and tabs only, as the filters of Create New and Import do; line breaks stay.
QString filterKey(const QString& query);

} // namespace launcher_create

namespace launcher_deliverable {

QString displayName(const LauncherDeliverable& deliverable);
QString symbol(const LauncherDeliverable& deliverable);
QColor tint(const LauncherDeliverable& deliverable);

} // namespace launcher_deliverable

} // namespace keldra
