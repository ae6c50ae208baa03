/*
 * Turns a refresh choice into its text; whatever is not historical is written as "latest".
 */
#include "ThreadRefreshChoice.h"

namespace keldra::thread_refresh_choice {

QString toRaw(ThreadRefreshChoice choice)
{
    return choice == ThreadRefreshChoice::historical ? QStringLiteral("historical") : QStringLiteral("latest");
}

} // namespace keldra::thread_refresh_choice
