#include "platform/CmarkLibrary.h"

#include "platform/OpenedLibrary.h"

#include <optional>

namespace keldra::cmark {

namespace {

// Its own dependency, the core library, answers the core functions through the same handle.
std::optional<Functions> opened()
{
    return openFunctions<Functions>(KELDRA_CMARK_GFM_EXTENSIONS_SONAME, [](Functions& functions, auto take) {
        bool complete = true;
#define KELDRA_CMARK_RESOLVE(name) complete = take(functions.name, #name) && complete;
        KELDRA_CMARK_FUNCTIONS(KELDRA_CMARK_RESOLVE)
#undef KELDRA_CMARK_RESOLVE
        return complete;
    });
}

} // namespace

const Functions& api()
{
    return requiredOnce<Functions, opened>(KELDRA_CMARK_GFM_EXTENSIONS_SONAME);
}

} // namespace keldra::cmark
