/*
 * Shortens a path for display by putting "~" in place of the home folder.
 */
#include "codebase/views/CodebaseViewText.h"

#include <QDir>

namespace keldra::codebase_text {

QString shownPath(const QString& path)
{
    const QString home = QDir::homePath();
    return path.startsWith(home) ? QStringLiteral("~") + path.mid(home.size()) : path;
}

} // namespace keldra::codebase_text
