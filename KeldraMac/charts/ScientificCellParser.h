#pragma once

#include "charts/ScientificCell.h"

#include <QString>

#include <map>
#include <optional>
#include <utility>
#include <vector>

namespace keldra {

// Splits Markdown-like text into prose and fenced scientific cells, with CommonMark's fence rules
// (up to three spaces of indent, three or more backticks or tildes, a closing fence at least as
// long) and an attribute block in braces after the language word. Never fails.
class ScientificCellParser {
public:
    struct Line {
        QString raw;  // with its line ending
        QString text; // without it

        bool operator==(const Line&) const = default;
    };

    struct Fence {
        int indent = 0;
        QString run;
        QString info;

        bool operator==(const Fence&) const = default;
    };

    static std::vector<ScientificSegment> parse(const QString& text);

    // Lines end at a line feed or a carriage return plus line feed only.
    static std::vector<Line> lines(const QString& text);
    static std::optional<Fence> openingFence(const QString& text);
    static bool isClosingFence(const QString& text, const QString& fence);
    // The info text's language word (lower-cased) and its attribute block.
    static std::pair<QString, FenceAttributes> attributes(const QString& info);

    // Language word to cell kind; any other word is code.
    static const std::map<QString, ScientificCellKind>& kinds();
};

} // namespace keldra
