#pragma once

#include <QString>

#include <memory>

namespace keldra {

// One formula as the typesetter gives it back: an SVG picture, or the renderer's message for TeX it
// cannot read.
struct TypesetFormula {
    QString svg;
    QString error;
};

// Turns TeX into SVG on the thread that made it, which must be the only one that calls it.
class MathsTypesetter {
public:
    virtual ~MathsTypesetter() = default;
    virtual TypesetFormula typeset(const QString& tex, bool display) = 0;
};

// What the maths library (libkeldra_maths, the only code that links Qt's JavaScript engine) offers
// the program: one table, exported under mathsEntriesSymbol and found with dlsym.
struct MathsEntries {
    // The typesetter running the script at the path; every formula fails with the reason where the
    // script cannot be read or run.
    std::unique_ptr<MathsTypesetter> (*makeTypesetter)(const QString& scriptPath);
};

inline constexpr char mathsEntriesSymbol[] = "keldra_maths_entries";

} // namespace keldra
