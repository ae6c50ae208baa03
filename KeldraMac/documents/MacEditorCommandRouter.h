#pragma once

#include "documents/MacEditorCommandTarget.h"

#include <QObject>
#include <QPointer>

namespace keldra {

// Routes formatting commands to the editor that currently takes them. A tab session keeps one for
// its document and one for its memory notes, and switches them off while the tab is hidden.
class MacEditorCommandRouter : public QObject {
    Q_OBJECT

public:
    explicit MacEditorCommandRouter(bool isActive = false, QObject* parent = nullptr) : QObject(parent), isActive_(isActive) {}

    // The editor that takes the commands, held weakly: none once it is gone.
    MacEditorCommandTarget* target() const { return target_; }
    void setTarget(MacEditorCommandTarget* target)
    {
        if (target == target_)
            return;
        target_ = target;
        watchHistory();
        emit targetChanged();
        emit historyChanged();
    }

    bool isActive() const { return isActive_; }
    void setIsActive(bool isActive)
    {
        if (isActive == isActive_)
            return;
        isActive_ = isActive;
        emit isActiveChanged();
        emit historyChanged();
    }

    // Hands the format to the editor; dropped while routing is off or when no editor is there.
    void apply(MarkdownFormat format) const
    {
        if (isActive_ && target_)
            target_->apply(format);
    }

    // The target's document while routing is on; none otherwise.
    QTextDocument* activeTextView() const { return isActive_ && target_ ? target_->textView.data() : nullptr; }

    // One step back in the target's history; false when routing is off or no editor is there
    // (an editor whose text is gone answers true and does nothing).
    bool undo() const
    {
        if (!isActive_ || !target_)
            return false;
        if (QTextDocument* document = activeTextView())
            document->undo();
        return true;
    }

    // One step forward again in the target's history, while routing is on and the editor is there.
    void redo() const
    {
        if (QTextDocument* document = activeTextView())
            document->redo();
    }

    bool canUndo() const
    {
        const QTextDocument* document = activeTextView();
        return document && document->isUndoAvailable();
    }

    bool canRedo() const
    {
        const QTextDocument* document = activeTextView();
        return document && document->isRedoAvailable();
    }

    // The editor that appeared or updated last takes the commands; registered inactive, it gives
    // up keyboard focus.
    void registerTarget(MacEditorCommandTarget* target, bool isActive)
    {
        setTarget(target);
        setIsActive(isActive);
        if (!isActive && target)
            target->resignFocus();
    }

    // Stops routing; the editor, if it is still there, gives up keyboard focus.
    void deactivate()
    {
        setIsActive(false);
        if (target_)
            target_->resignFocus();
    }

signals:
    void targetChanged();
    void isActiveChanged();
    // What canUndo or canRedo answers may have changed: the target, routing or the target's history.
    void historyChanged();

private:
    void watchHistory()
    {
        disconnect(undoWatch_);
        disconnect(redoWatch_);
        QTextDocument* document = target_ ? target_->textView.data() : nullptr;
        if (!document)
            return;
        undoWatch_ = connect(document, &QTextDocument::undoAvailable, this, &MacEditorCommandRouter::historyChanged);
        redoWatch_ = connect(document, &QTextDocument::redoAvailable, this, &MacEditorCommandRouter::historyChanged);
    }

    QMetaObject::Connection undoWatch_;
    QMetaObject::Connection redoWatch_;
    QPointer<MacEditorCommandTarget> target_;
    bool isActive_;
};

} // namespace keldra
