#pragma once

#include <QFont>
#include <QObject>
#include <QString>

class QTextDocument;

namespace keldra {

class CodeSyntaxHighlighter;

// The highlighter of every code text view, apart from the one of read-only code: one theme for all
// of them, chosen by name, which every document it colours follows as soon as it changes. Main
// thread only.
class CodeTextHighlighter : public QObject {
    Q_OBJECT
public:
    static CodeTextHighlighter& shared();

    // Colours the document in the language (an empty or unknown one leaves it plain) and the current
    // theme, and follows later themes. The adapter belongs to the document.
    CodeSyntaxHighlighter* attach(QTextDocument* document, const QString& language);

    const QString& themeName() const { return themeName_; }
    // False, keeping the theme it has, for a name it does not know.
    bool setTheme(const QString& name);
    // How often a theme was set, for telling whether a caller re-sets the same one.
    int themeChanges() const { return themeChanges_; }

    // The font of code being edited: the system's monospaced face at 12 points.
    static QFont codeFont();

signals:
    void themeChanged();

private:
    CodeTextHighlighter();

    QString themeName_;
    int themeChanges_ = 0;
};

} // namespace keldra
