/*
 * Keeps the description as UTF-8 bytes too, so what() can return a pointer that lasts as long as
 * the error.
 */
#include "platform/updates/UpdateError.h"

namespace keldra {

// utf8_ is made from the member, since the parameter is already moved from; description_ must stay
// declared before it.
UpdateError::UpdateError(int code, QString description)
    : code_(code), description_(std::move(description)), utf8_(description_.toUtf8())
{
}

} // namespace keldra
