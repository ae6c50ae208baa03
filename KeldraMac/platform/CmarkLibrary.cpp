#include "platform/CmarkLibrary.h"

#include "platform/OpenedLibrary.h"

#include <dlfcn.h>

#include <optional>

namespace keldra::cmark {

namespace {

// The library stays open for the rest of the process, as a linked one would; its own dependency,
// the core library, answers the core functions through the same handle.
std::optional<Functions> opened()
{
    void* handle = dlopen(KELDRA_CMARK_GFM_EXTENSIONS_SONAME, RTLD_NOW | RTLD_LOCAL);
    if (!handle)
        return std::nullopt;
    Functions functions;
    bool complete = true;
#define KELDRA_CMARK_RESOLVE(name) complete = takeFunction(functions.name, dlsym(handle, #name)) && complete;
    KELDRA_CMARK_FUNCTIONS(KELDRA_CMARK_RESOLVE)
#undef KELDRA_CMARK_RESOLVE
    if (!complete)
        return std::nullopt;
    return functions;
}

} // namespace

const Functions& api()
{
    return requiredOnce<Functions, opened>(KELDRA_CMARK_GFM_EXTENSIONS_SONAME);
}

} // namespace keldra::cmark
