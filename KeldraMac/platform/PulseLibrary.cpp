/*
 * Hands out one function table opened through openedOnce; api() dereferences load() unchecked, so
 * load() must have returned a table first.
 */
#include "platform/PulseLibrary.h"

#include "platform/OpenedLibrary.h"

#include <optional>

namespace keldra::pulse {

namespace {

std::optional<Functions> opened()
{
    return openFunctions<Functions>(KELDRA_LIBPULSE_SONAME, KELDRA_TAKE_FUNCTIONS(KELDRA_PULSE_FUNCTIONS));
}

} // namespace

const Functions* load()
{
    return openedOnce<Functions, opened>();
}

const Functions& api()
{
    return *load();
}

} // namespace keldra::pulse
