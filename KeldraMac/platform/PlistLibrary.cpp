#include "platform/PlistLibrary.h"

#include "platform/OpenedLibrary.h"

#include <dlfcn.h>

#include <optional>

namespace keldra::plist {

namespace {

// The library stays open for the rest of the process, as a linked one would.
std::optional<Functions> opened()
{
    void* handle = dlopen(KELDRA_LIBPLIST_SONAME, RTLD_NOW | RTLD_LOCAL);
    if (!handle)
        return std::nullopt;
    Functions functions;
    bool complete = true;
#define KELDRA_PLIST_RESOLVE(name) complete = takeFunction(functions.name, dlsym(handle, #name)) && complete;
    KELDRA_PLIST_FUNCTIONS(KELDRA_PLIST_RESOLVE)
#undef KELDRA_PLIST_RESOLVE
    if (!complete)
        return std::nullopt;
    return functions;
}

} // namespace

const Functions& api()
{
    return requiredOnce<Functions, opened>(KELDRA_LIBPLIST_SONAME);
}

} // namespace keldra::plist
