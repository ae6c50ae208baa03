#include "platform/PulseLibrary.h"

#include "platform/OpenedLibrary.h"

#include <optional>

namespace keldra::pulse {

namespace {

std::optional<Functions> opened()
{
    return openFunctions<Functions>(KELDRA_LIBPULSE_SONAME, [](Functions& functions, auto take) {
        bool complete = true;
#define KELDRA_PULSE_RESOLVE(name) complete = take(functions.name, #name) && complete;
        KELDRA_PULSE_FUNCTIONS(KELDRA_PULSE_RESOLVE)
#undef KELDRA_PULSE_RESOLVE
        return complete;
    });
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
