#pragma once

#include "core/CodeTokenizer.h"

#include <QColor>
#include <QString>
#include <QTextCharFormat>

#include <array>

namespace keldra {

// The colours of highlighted code: the text's own colour, the box behind it and one colour per
// token kind; comments may be set in italics.
struct CodeTheme {
    QString name;
    QColor foreground;
    QColor background;
    std::array<QColor, codeTokenKindCount> colors;
    bool italicComments = false;

    QColor color(CodeTokenKind kind) const { return colors[static_cast<std::size_t>(kind)]; }
    // The kind's colour, with italics for emphasis (and comments where the theme says so) and bold
    // for strong.
    QTextCharFormat format(CodeTokenKind kind) const;

    // "github" (light) and "atom-one-dark"; none for any other name.
    static const CodeTheme* named(const QString& name);
};

} // namespace keldra
