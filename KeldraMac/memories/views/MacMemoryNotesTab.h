#pragma once

#include "memories/MemoryDetailViewModel.h"

#include <QString>
#include <QWidget>

#include <chrono>

class QAbstractButton;
class QAction;
class QHBoxLayout;
class QLabel;
class QVBoxLayout;

namespace keldra {

class MacMarkdownToolbar;
class MacRichTextEditor;
class MacMemoryParticipantsBox;
class MacMemoryScreenState;
class MemoryTabState;
struct MacViewEnvironment;

// The notes of a memory: the header row (Dictate and Improve for text notes, "Not saved", the
// formatting toolbar), the failed-creation row with Retry, the "Improved" bar or the status line,
// the participants and the rich-text Markdown editor. The editor's text lives in the tab state, so it
// outlasts switches between the memory's tabs; each edit goes to the session's model and is saved
// after a quiet second. Dictation types at the caret; an improvement replaces the note as one
// undoable change.
class MacMemoryNotesTab : public QWidget {
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds saveDelay{1000};
    static inline const QString changedWhileImprovingMessage =
        QStringLiteral("The note changed while it was being improved, so nothing was replaced.");

    // model is the model the screen has bound. Without an environment, nothing is recording, no
    // text note is being created, and the user settings are the program's own.
    MacMemoryNotesTab(MemoryDetailViewModel& model, MemoryTabState& state, MacMemoryScreenState& screen,
                      const MacViewEnvironment* environment, QWidget* parent = nullptr);
    // A save still waiting for its quiet second is sent at once.
    ~MacMemoryNotesTab() override;

    // Tests move time themselves.
    void setSleep(MemoryDetailViewModel::Sleep sleep);

    // What the notes need when the screen goes: dictation stops, and a save still waiting for its
    // second is sent now rather than dropped. A text note's own flush (with its retitle) stays the
    // screen's: saveNoteRequested asks for it.
    void leave();

    // The actions of the controls, for the screen's commands.
    void toggleDictation();
    void improveNote();
    // What an improvement does once the backend has answered with the improved text of `before`:
    // dropped when the note changed meanwhile, else one undoable replacement in a live editor, else
    // a merge as if the server had sent it.
    void applyImprovement(const QString& before, const QString& improved);
    void undoImprovedNote();
    void retryCreationTapped();
    // Command-S: the waiting save is cancelled and the screen asked to flush the note.
    void saveNote();

    MacRichTextEditor& editor() const { return *editor_; }
    QString statusText() const;

signals:
    // A text note's flush and retitle, which the screen runs.
    void saveNoteRequested();
    // The tab has handed the notes to the model's save.
    void notesSaveStarted();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool isTextNote() const;
    bool isRecording() const;
    void editorChanged(const QString& text);
    void stateTextChanged();
    void handleNoteEdit(const QString& text);
    void saveWhenDue();
    // Cancels the waiting save; true when one was waiting.
    bool cancelWaitingSave();
    void saveNow();
    void stopDictationUnlessAllowed();
    void addToolbar();
    void rebuildParticipants();
    void refresh();
    void refreshDictate();
    void refreshImprove();
    void applyColors();

    MemoryDetailViewModel& model_;
    MemoryTabState& state_;
    MacMemoryScreenState& screen_;
    const MacViewEnvironment* environment_;
    bool writingState_ = false;

    QVBoxLayout* column_;
    QWidget* header_;
    QHBoxLayout* headerRow_;
    QAbstractButton* dictateButton_;
    QAbstractButton* improveButton_;
    QLabel* notSaved_;
    QWidget* creationRow_;
    QLabel* creationMessage_;
    QWidget* improvedBar_;
    QLabel* statusLine_;
    QHBoxLayout* participantsRow_ = nullptr;
    MacMemoryParticipantsBox* participants_ = nullptr;
    bool participantsAreNote_ = false;
    MacRichTextEditor* editor_;
    QAction* saveAction_;
};

} // namespace keldra
