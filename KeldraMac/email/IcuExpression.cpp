/*
 * Compiles a pattern and keeps it, or keeps null when ICU reports a failure.
 */
#include "email/IcuExpression.h"

#include <unicode/regex.h>
#include <unicode/unistr.h>

namespace keldra {

IcuExpression::IcuExpression(const char16_t* pattern, uint32_t flags)
{
    UErrorCode status = U_ZERO_ERROR;
    UParseError parseError{};
    pattern_.reset(icu::RegexPattern::compile(icu::UnicodeString(pattern), flags, parseError, status));
    if (U_FAILURE(status))
        pattern_.reset();
}

// Defined here because unique_ptr needs the complete RegexPattern to delete it.
IcuExpression::~IcuExpression() = default;

} // namespace keldra
