#include "work/WorkTask.h"

namespace keldra {

const QSet<QString>& WorkTask::closedStatuses()
{
    static const QSet<QString> statuses{QStringLiteral("DONE"), QStringLiteral("CANCELLED")};
    return statuses;
}

} // namespace keldra
