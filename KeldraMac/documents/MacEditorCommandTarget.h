#pragma once

#include "documents/MarkdownFormat.h"

#include <QObject>
#include <QPointer>
#include <QTextDocument>

namespace keldra {

// A rich-text editor that formatting commands reach. In Qt a text view's undo history is its
// document's, so the editor lends its document as the text view the toolbar's undo and redo act on.
class MacEditorCommandTarget : public QObject {
    Q_OBJECT

public:
    explicit MacEditorCommandTarget(QObject* parent = nullptr)
        : QObject(parent)
    {
    }

    // None once the editor's text is gone.
    QPointer<QTextDocument> textView;

    // Formats the editor's selection; routers call it only while they are active.
    virtual void apply(MarkdownFormat) {}
    // Gives up keyboard focus when the editor holds it; an editor without focus has nothing to do.
    virtual void resignFocus() {}
    // Replaces the whole text with the Markdown as one undoable change, caret at the end; false when
    // the editor cannot take it.
    virtual bool replaceEditorText(const QString&) { return false; }
};

} // namespace keldra
