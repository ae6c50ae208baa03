/*
 * Gives each ThreadMove its lowercase text; "later" is also what a value outside the enum would be
 * written as.
 */
#include "ThreadMove.h"

namespace keldra::thread_move {

QString toRaw(ThreadMove move)
{
    switch (move) {
    case ThreadMove::dismissed:
        return QStringLiteral("dismissed");
    case ThreadMove::resolved:
        return QStringLiteral("resolved");
    case ThreadMove::later:
        break;
    }
    return QStringLiteral("later");
}

} // namespace keldra::thread_move
