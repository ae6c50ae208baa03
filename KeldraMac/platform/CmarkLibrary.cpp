#include "platform/CmarkLibrary.h"

#include "platform/OpenedLibrary.h"

#include <optional>

namespace keldra::cmark {

namespace {

// Its own dependency, the core library, answers the core functions through the same handle.
std::optional<Functions> opened()
{
    return openFunctions<Functions>(KELDRA_CMARK_GFM_EXTENSIONS_SONAME, KELDRA_TAKE_FUNCTIONS(KELDRA_CMARK_FUNCTIONS));
}

} // namespace

const Functions& api()
{
    return requiredOnce<Functions, opened>(KELDRA_CMARK_GFM_EXTENSIONS_SONAME);
}

} // namespace keldra::cmark
