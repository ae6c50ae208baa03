/*
 * Keeps one theme name for all attached documents and passes a change on to their adapters by
 * signal. The adapters' handlers read the name back from here, so setTheme has to store it before
 * it emits.
 */
#include "notebooks/views/CodeTextHighlighter.h"

#include "ui/CodeSyntaxHighlighter.h"
#include "ui/CodeTheme.h"
#include "ui/MarkdownStyle.h"

#include <QTextDocument>

namespace keldra {

CodeTextHighlighter& CodeTextHighlighter::shared()
{
    static CodeTextHighlighter highlighter;
    return highlighter;
}

CodeTextHighlighter::CodeTextHighlighter() : themeName_(QStringLiteral("github")) {}

CodeSyntaxHighlighter* CodeTextHighlighter::attach(QTextDocument* document, const QString& language)
{
    auto* adapter = new CodeSyntaxHighlighter(document, language, themeName_);
    // With the adapter as the receiver, the connection ends when the adapter is deleted with its
    // document.
    connect(this, &CodeTextHighlighter::themeChanged, adapter, [this, adapter] { adapter->setTheme(themeName_); });
    return adapter;
}

// Setting the name already in use still counts and signals.
bool CodeTextHighlighter::setTheme(const QString& name)
{
    if (!CodeTheme::named(name))
        return false;
    themeName_ = name;
    ++themeChanges_;
    emit themeChanged();
    return true;
}

QFont CodeTextHighlighter::codeFont()
{
    return monospacedFont(12);
}

} // namespace keldra
