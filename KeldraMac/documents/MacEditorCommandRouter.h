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
        emit targetChanged();
    }

    bool isActive() const { return isActive_; }
    void setIsActive(bool isActive)
    {
        if (isActive == isActive_)
            return;
        isActive_ = isActive;
        emit isActiveChanged();
    }

    // Hands the format to the editor; dropped while routing is off or when no editor is there.
    void apply(MarkdownFormat format) const
    {
        if (isActive_ && target_)
            target_->apply(format);
    }

    // The target's document while routing is on; none otherwise.
    QTextDocument* textView() const { return isActive_ && target_ ? target_->textView.data() : nullptr; }

    // One step back in the target's history; false when routing is off or no editor is there.
    bool undo() const
    {
        QTextDocument* document = textView();
        if (!document)
            return false;
        document->undo();
        return true;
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

private:
    QPointer<MacEditorCommandTarget> target_;
    bool isActive_;
};

} // namespace keldra
