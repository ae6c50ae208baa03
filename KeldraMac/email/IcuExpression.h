#pragma once

#include <unicode/uversion.h>

#include <cstdint>
#include <memory>

U_NAMESPACE_BEGIN
class RegexPattern;
U_NAMESPACE_END

namespace keldra {

// An ICU regular expression compiled once, for the life of its holder; matchers are made from it
// per search. A pattern that does not compile holds none.
class IcuExpression {
public:
    IcuExpression(const char16_t* pattern, uint32_t flags);
    ~IcuExpression();

    const icu::RegexPattern* pattern() const { return pattern_.get(); }

private:
    std::unique_ptr<icu::RegexPattern> pattern_;
};

} // namespace keldra
