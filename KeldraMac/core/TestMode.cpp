/*
 * Checks only that the variable is set; its value is ignored.
 */
#include "core/TestMode.h"

#include <QtGlobal>

namespace keldra {

bool isRunningTests()
{
    return qEnvironmentVariableIsSet("KELDRA_TESTING");
}

} // namespace keldra
