/*
 * Puts the token in the process environment just around the callback, which must therefore show or
 * activate its window before it returns.
 */
#include "platform/ActivationToken.h"

#include <QtGlobal>

namespace keldra::activation_token {

namespace {

constexpr const char* variable = "XDG_ACTIVATION_TOKEN";

} // namespace

void whileActivating(const QString& token, const std::function<void()>& activate)
{
    if (token.isEmpty()) {
        activate();
        return;
    }
    qputenv(variable, token.toLatin1());
    activate();
    qunsetenv(variable);
}

} // namespace keldra::activation_token
