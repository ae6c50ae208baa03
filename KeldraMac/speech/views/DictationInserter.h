#pragma once

#include "speech/DictationTextTarget.h"

#include <QMetaObject>
#include <QPointer>
#include <QString>
#include <QTextCharFormat>

class QTextEdit;

namespace keldra {

// Puts dictated words into an editor while the user may keep typing: partial words stand live at
// an anchor and are replaced as recognition refines them, outside the undo history; each finished
// phrase is written as one undoable insertion. Undo is never switched off (that would wipe the
// history): a live replacement is taken back with the document's own undo while it is still the
// latest step, and its redo step is dropped; a keystroke right after the words joins their step, so
// it is written again as a step of its own. Otherwise exactly the words' range is replaced. When
// the user edits the words shown, the inserter leaves them and starts over at the end of the
// selection. Main thread only; holds the editor weakly.
class DictationInserter final : public DictationTextTarget {
public:
    // Anchors at the end of the editor's selection.
    explicit DictationInserter(QTextEdit* textView);
    ~DictationInserter() override;
    DictationInserter(const DictationInserter&) = delete;
    DictationInserter& operator=(const DictationInserter&) = delete;

    void showPartial(const QString& words) override;
    void commitFinal(const QString& words) override;
    void resetPhrase() override;
    void commitShown() override;

private:
    bool writable() const;
    QString text() const;
    void anchorAtCaret();
    QString separator() const;
    bool stillShown() const;
    void resynchronise();
    // Replaces the shown words without leaving an undo step where it can help it.
    void replaceShown(const QString& with);
    void undoLiveStep();
    QTextCharFormat charFormatAfter(int position) const;
    // One undoable insertion at the anchor, which moves past it.
    void insertUndoable(const QString& words);

    QPointer<QTextEdit> textView_;
    int anchor_ = 0;
    QString shown_;
    // The editor's typing format where the phrase started.
    QTextCharFormat typing_;
    // The document's undo depth right after the live words went in; -1 when they left no step of
    // their own.
    int liveUndoDepth_ = -1;
    bool writing_ = false;
    QMetaObject::Connection watch_;
};

} // namespace keldra
