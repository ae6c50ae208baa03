#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QTextLayout>

#include <optional>

class QTextCursor;

namespace keldra {

struct CodeTheme;

// Source text with the character formats of its coloured stretches; no formats is plain text.
struct HighlightedText {
    QString text;
    QList<QTextLayout::FormatRange> formats;

    // Inserts the text at the cursor, each stretch in its format merged over the cursor's own.
    void write(QTextCursor& cursor) const;
};

// The program's code highlighter: our own token rules per language, coloured by a named theme.
// Main thread only.
class CodeHighlighter {
public:
    static CodeHighlighter& shared();

    // The exact names of the languages it reads.
    QStringList supportedLanguages() const;
    // False, keeping the theme it has, for a name it does not know.
    bool setTheme(const QString& name);
    const CodeTheme& theme() const { return *theme_; }
    // How often a theme was set, for telling whether a caller re-sets the same one.
    int themeChanges() const { return themeChanges_; }

    // The code coloured in the current theme: every stretch carries a foreground (the theme's text
    // colour between tokens) and comments may be italic. None for a language it does not read.
    std::optional<HighlightedText> highlight(const QString& code, const QString& language) const;

private:
    CodeHighlighter();

    const CodeTheme* theme_;
    int themeChanges_ = 0;
};

} // namespace keldra
