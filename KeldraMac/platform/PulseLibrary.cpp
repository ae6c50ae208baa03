#include "platform/PulseLibrary.h"

#include "platform/OpenedLibrary.h"

#include <dlfcn.h>

#include <optional>

namespace keldra::pulse {

namespace {

// The library stays open for the rest of the process, as a linked one would.
std::optional<Functions> opened()
{
    void* handle = dlopen(KELDRA_LIBPULSE_SONAME, RTLD_NOW | RTLD_LOCAL);
    if (!handle)
        return std::nullopt;
    Functions functions;
    bool complete = true;
#define KELDRA_PULSE_RESOLVE(name) complete = takeFunction(functions.name, dlsym(handle, #name)) && complete;
    KELDRA_PULSE_FUNCTIONS(KELDRA_PULSE_RESOLVE)
#undef KELDRA_PULSE_RESOLVE
    if (!complete)
        return std::nullopt;
    return functions;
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
