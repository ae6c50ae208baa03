#pragma once

#include <QString>

namespace keldra {

// The web address of an item on the backend the program talks to: its base address as it stands,
// "/app/", the kind word ("chat", "tasks", ...), "/" and the id, which is percent-encoded so that it stays one
// segment of the path.
QString appLink(const QString& kind, const QString& id);

// Replaces the clipboard's contents with the item's web address, as plain text.
void copyAppLink(const QString& kind, const QString& id);

} // namespace keldra
