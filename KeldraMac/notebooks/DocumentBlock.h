#pragma once

#include "notebooks/ChartBlock.h"
#include "notebooks/CodeCellBlock.h"
#include "notebooks/DataBlock.h"

#include <QString>

#include <variant>

namespace keldra {

// One block of a document's stack: prose, code, data, a chart, a formula, output text or an
// executable notebook cell. `source` is its Markdown: a fence whole, or the prose chunk.
struct DocumentBlock {
    struct Code {
        QString language;
        QString body;
    };
    struct Math {
        QString latex;
    };
    struct Output {
        QString text;
    };
    struct Prose {};
    using Kind = std::variant<Code, DataBlock, ChartBlock, Math, Output, CodeCellBlock, Prose>;

    QString id;
    Kind kind;
    QString source;

    template <class T>
    const T* as() const
    {
        return std::get_if<T>(&kind);
    }
};

} // namespace keldra
