#include "work/WorkTask.h"

#include <algorithm>
#include <vector>

namespace keldra {

const QSet<QString>& WorkTask::closedStatuses()
{
    static const QSet<QString> statuses{QStringLiteral("DONE"), QStringLiteral("CANCELLED")};
    return statuses;
}

bool WorkTask::isClosed() const
{
    // Every list build asks each task: an ASCII status, the usual kind, is compared without an
    // upper-cased copy; upper-casing other letters can yield ASCII ones, so those are copied.
    const bool ascii = std::all_of(status.begin(), status.end(), [](QChar letter) { return letter.unicode() < 0x80; });
    if (!ascii)
        return closedStatuses().contains(status.toUpper());
    static const std::vector<QString> closed(closedStatuses().begin(), closedStatuses().end());
    return std::any_of(closed.begin(), closed.end(),
                       [&](const QString& word) { return status.compare(word, Qt::CaseInsensitive) == 0; });
}

} // namespace keldra
