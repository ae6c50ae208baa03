/*
 * Turns the kind of failure and its names into the one sentence shown to the user.
 */
#include "services/WorkLinkError.h"

namespace keldra {

QString WorkLinkError::userMessage() const
{
    switch (kind_) {
    case Kind::unreadable:
        return QStringLiteral("Keldra couldn't read ") + names_.value(0) + QStringLiteral(".");
    case Kind::severalChanges: {
        // At most three names are listed: five changes a to e read "5 OpenSpec changes (a, b,
        // c…)".
        const QString listed = names_.mid(0, 3).join(QStringLiteral(", "));
        const QString more = names_.size() >= 4 ? QStringLiteral("…") : QString();
        // arg() runs before the names are joined on, so a "%1" inside a name stays as it is.
        return QStringLiteral("This project has %1 OpenSpec changes (").arg(names_.size()) + listed + more
            + QStringLiteral("). Drop the change's own folder.");
    }
    case Kind::noWork:
        return names_.value(0)
            + QStringLiteral(" has no OpenSpec change or checklist. Drop a change folder (openspec/changes/<name>) "
                             "or a Markdown file.");
    case Kind::unsupported:
        break;
    }
    return QStringLiteral("Only a Markdown checklist or an OpenSpec change can be linked.");
}

} // namespace keldra
