#pragma once

#include "platform/MathsEntries.h"

#include <QJSEngine>
#include <QJSValue>

namespace keldra {

// MathJax's TeX input and SVG output, bundled into one script, run by Qt's JavaScript engine.
class JsMathsTypesetter final : public MathsTypesetter {
public:
    explicit JsMathsTypesetter(const QString& scriptPath);

    TypesetFormula typeset(const QString& tex, bool display) override;

private:
    QJSEngine engine_;
    QJSValue typeset_;
    // Why no formula can be typeset; empty once the script runs.
    QString failure_;
};

} // namespace keldra
