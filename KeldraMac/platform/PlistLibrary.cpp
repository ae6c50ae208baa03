/*
 * Resolves the libplist function table on the first api() call and hands out that same table from
 * then on.
 */
#include "platform/PlistLibrary.h"

#include "platform/OpenedLibrary.h"

#include <optional>

namespace keldra::plist {

namespace {

std::optional<Functions> opened()
{
    return openFunctions<Functions>(KELDRA_LIBPLIST_SONAME, KELDRA_TAKE_FUNCTIONS(KELDRA_PLIST_FUNCTIONS));
}

} // namespace

const Functions& api()
{
    return requiredOnce<Functions, opened>(KELDRA_LIBPLIST_SONAME);
}

} // namespace keldra::plist
