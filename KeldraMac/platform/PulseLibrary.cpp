#include "platform/PulseLibrary.h"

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
#define KELDRA_PULSE_RESOLVE(name) \
    functions.name = reinterpret_cast<decltype(&::name)>(dlsym(handle, #name)); \
    complete = complete && functions.name;
    KELDRA_PULSE_FUNCTIONS(KELDRA_PULSE_RESOLVE)
#undef KELDRA_PULSE_RESOLVE
    if (!complete)
        return std::nullopt;
    return functions;
}

} // namespace

const Functions* load()
{
    static const std::optional<Functions> functions = opened();
    return functions ? &*functions : nullptr;
}

const Functions& api()
{
    return *load();
}

} // namespace keldra::pulse
