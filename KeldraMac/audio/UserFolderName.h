#pragma once

#include <QString>

namespace keldra {

// The folder name of one user's recordings: a UUID-shaped text of 32 lower-case hex digits derived
// from the user id, the same for the same id. Writer and readers of the recordings folder both
// name it through here.
QString userFolderName(const QString& userId);

} // namespace keldra
