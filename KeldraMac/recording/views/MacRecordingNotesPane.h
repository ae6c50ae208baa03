#pragma once

#include "memories/views/MacMemoryParticipantsBox.h"

#include <QWidget>

#include <memory>

class QLabel;
class QVBoxLayout;

namespace keldra {

class MacEditorCommandRouter;
class MacMarkdownToolbar;
class MacRichTextEditor;
class RecordingViewModel;

// The notes tab of the recording screen: the formatting toolbar, the "MEETING NOTES" header with
// its word count, the participants box and the notes editor. Every edit goes to the session, which
// saves the notes itself; the pane starts empty.
class MacRecordingNotesPane : public QWidget {
    Q_OBJECT

public:
    MacRecordingNotesPane(RecordingViewModel& viewModel, MacMemoryParticipantsBox::Services participants = {},
                          QWidget* parent = nullptr);
    ~MacRecordingNotesPane() override;

    // Words are the non-empty pieces between spaces; line breaks and tabs do not part words.
    static int wordCount(const QString& text);
    static QString wordCountText(const QString& text);

    QString meetingNotes() const { return meetingNotes_; }
    MacRichTextEditor* editor() const { return editor_; }
    MacEditorCommandRouter& commands() const { return *commands_; }
    MacMemoryParticipantsBox* participants() const { return participants_; }
    // Whether the recording's tab shows: the editor takes formatting commands only then.
    void setIsActive(bool isActive);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void notesChanged(const QString& markdown);
    void addToolbar();
    void applyColors();

    RecordingViewModel& viewModel_;
    std::shared_ptr<MacEditorCommandRouter> commands_;
    QString meetingNotes_;
    QVBoxLayout* column_;
    QWidget* toolbarDivider_;
    QLabel* badge_;
    QLabel* title_;
    QLabel* words_;
    QWidget* headerDivider_;
    MacMemoryParticipantsBox* participants_;
    MacRichTextEditor* editor_;
};

} // namespace keldra
