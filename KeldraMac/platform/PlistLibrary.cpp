#include "platform/PlistLibrary.h"

#include "platform/OpenedLibrary.h"

#include <optional>

namespace keldra::plist {

namespace {

std::optional<Functions> opened()
{
    return openFunctions<Functions>(KELDRA_LIBPLIST_SONAME, [](Functions& functions, auto take) {
        bool complete = true;
#define KELDRA_PLIST_RESOLVE(name) complete = take(functions.name, #name) && complete;
        KELDRA_PLIST_FUNCTIONS(KELDRA_PLIST_RESOLVE)
#undef KELDRA_PLIST_RESOLVE
        return complete;
    });
}

} // namespace

const Functions& api()
{
    return requiredOnce<Functions, opened>(KELDRA_LIBPLIST_SONAME);
}

} // namespace keldra::plist
