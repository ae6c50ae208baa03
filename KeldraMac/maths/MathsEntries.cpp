/*
 * Exports one constant table, through which a caller turns a script path into a JavaScript-backed
 * formula typesetter.
 */
#include "maths/JsMathsTypesetter.h"

namespace {

std::unique_ptr<keldra::MathsTypesetter> makeTypesetter(const QString& scriptPath)
{
    return std::make_unique<keldra::JsMathsTypesetter>(scriptPath);
}

} // namespace

extern "C" __attribute__((visibility("default"))) const keldra::MathsEntries keldra_maths_entries{
    .makeTypesetter = &makeTypesetter,
};
