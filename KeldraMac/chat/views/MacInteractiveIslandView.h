#pragma once

#include "chat/ChatModel.h"
#include "chat/MacComposeAttachmentsViewModel.h"
#include "ui/Binding.h"

#include <QPointer>
#include <QWidget>

#include <functional>

class QAbstractButton;
class QBoxLayout;
class QLabel;
class QMenu;
class QToolButton;

namespace keldra {

class ChatVoiceInputViewModel;
class MacComposeTextView;
class MacVoiceRecordingBar;

// The chat compose bar: a rounded card in which the user types, attaches files and notes, picks
// the model, dictates, sends, and stops an answer being generated. It owns no chat logic: it shows
// what its host passes and hands every action back through the host's closures.
class MacInteractiveIslandView : public QWidget {
    Q_OBJECT

public:
    struct Actions {
        std::function<void()> onSend;
        std::function<void()> onStop;
        std::function<void(const QString& modelId)> onSelectModel;
        std::function<void()> onFileTap;
        std::function<void()> onNotesTap;
        std::function<void()> onMicTap;
        std::function<void()> onMicStop;
        std::function<void()> onMicCancel;
    };

    // The tool group's forms, widest first; the first that fits is shown.
    enum class ToolVariant { labelled, iconsWithModelName, iconsOnly };

    MacInteractiveIslandView(Binding<QString> text, Binding<bool> isFocused, bool isStreaming, ChatModel selectedModel,
                             MacComposeAttachmentsViewModel& attachments, ChatVoiceInputViewModel& voiceVM,
                             Actions actions, QWidget* parent = nullptr);

    // The host's values changed: text, focus. The island reads them again.
    void refresh();
    void setStreaming(bool isStreaming);
    void setSelectedModel(ChatModel model);

    bool canSend() const;
    static bool canSend(const QString& text, const MacComposeAttachmentsViewModel& attachments);
    static QString fileChipLabel(const MacComposeAttachmentsViewModel::FileAttachment& file);
    ToolVariant toolVariant() const { return toolVariant_; }
    // The text field; none while an answer streams.
    MacComposeTextView* textView() const { return textView_; }
    // Gives the text field the keyboard focus, or takes it away when it has it; while an answer
    // streams the island holds it and hands it to the field that comes back.
    void setTextFocused(bool focused);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void rebuildFace();
    QWidget* makeStreamingRow();
    QWidget* makeComposeColumn();
    QWidget* makeTextArea();
    void rebuildAttachments();
    void rebuildVoiceArea();
    QWidget* makeToolRow();
    void fillModelMenu(QMenu& menu);
    QWidget* makeErrorRow(const QString& message);
    void updateVoiceValues();
    void textChangedByUser();
    void updateSendState();
    void fitToolGroup();
    void applyToolVariant(ToolVariant variant);
    void applyColors();
    void updateCardBorder();

    Binding<QString> text_;
    Binding<bool> isFocused_;
    bool isStreaming_;
    ChatModel selectedModel_;
    QPointer<MacComposeAttachmentsViewModel> attachments_;
    QPointer<ChatVoiceInputViewModel> voiceVM_;
    Actions actions_;
    double composeContentHeight_ = 44;
    ToolVariant toolVariant_ = ToolVariant::labelled;

    QWidget* card_ = nullptr;
    QBoxLayout* cardLayout_ = nullptr;
    QWidget* face_ = nullptr;
    QBoxLayout* composeLayout_ = nullptr;
    MacComposeTextView* textView_ = nullptr;
    QLabel* placeholder_ = nullptr;
    QWidget* attachmentStrip_ = nullptr;
    QWidget* voiceArea_ = nullptr;
    MacVoiceRecordingBar* recordingBar_ = nullptr;
    QWidget* toolRow_ = nullptr;
    QWidget* toolGroup_ = nullptr;
    QToolButton* fileButton_ = nullptr;
    QToolButton* notesButton_ = nullptr;
    QToolButton* modelMenu_ = nullptr;
    QAbstractButton* sendButton_ = nullptr;
};

} // namespace keldra
