#pragma once

#include "app/MacViewEnvironment.h"
#include "chat/ChatModel.h"
#include "chat/views/ChatNotesPopover.h"
#include "chat/MacComposeAttachmentsViewModel.h"
#include "core/Detached.h"

#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <stop_token>

namespace keldra {

class ChatTabState;
class ChatViewModel;
class MacChatMessageList;
class MacChatSkills;
class MacChatSkillsModifier;
class MacSlashMenu;
class MacInteractiveIslandView;
class MacTabSession;

// The chat screen of a tab: the conversation, the skills menu and the compose bar. It owns no
// conversation: the model, the draft, the attachments, the voice input and how far the list was
// paged back live in the tab's chat state, so that they survive the screen being rebuilt when the
// user switches tabs. On appearing it configures the tab's model once, loads the conversation's
// history and sends the tab's first message once.
class MacChatView : public QWidget {
    Q_OBJECT

public:
    struct Arguments {
        std::optional<QString> conversationId;
        std::optional<QString> transcriptId;
        // Sent once when the tab opens with it.
        std::optional<QString> initialMessage;
        QString tabId;
        QString owningItemId;
        std::shared_ptr<MacTabSession> session;
        int sectionPageSize = 80;
        QString bottomAnchorId = QStringLiteral("mac-chat-bottom");
    };

    // Makes the panel from which a note is picked; the memories feature supplies it. Without one
    // the notes button opens nothing.
    using NotesPicker = ChatNotesPopover::Maker;
    static void setNotesPicker(NotesPicker picker) { ChatNotesPopover::setMaker(std::move(picker)); }

    MacChatView(const MacViewEnvironment& env, Arguments arguments, QWidget* parent = nullptr);
    ~MacChatView() override;

    const Arguments& arguments() const { return arguments_; }
    ChatTabState& tab() const;
    ChatViewModel& chat() const;

    // The chosen model's id as stored; requests carry it unchanged.
    QString selectedModelId() const;
    void setSelectedModelId(const QString& modelId);
    // The stored model, else the default one, else the first selectable one. The stored id stays.
    ChatModel selectedModel() const;
    static ChatModel selectedModel(const QString& storedId);

    // The compose bar's send: a blank draft without attachments does nothing; a slash command is
    // resolved against the skills first.
    void sendDraft();
    // Sends the message with the attachments' text and clears the attachments, and the draft
    // unless it is kept: a message that waited for a codebase left the draft long ago, and what
    // the user typed since is the next message.
    enum class DraftAfterSend { clear, keep };
    void submit(const QString& message, const std::optional<QString>& command,
                DraftAfterSend draft = DraftAfterSend::clear);
    // The outgoing text: the attachments' block before the message, or after it with a blank line
    // between when a command leads the message.
    static QString outgoingText(const QString& message, const QString& attachmentBlock, bool hasCommand);
    // Dictated text joins the draft after one space.
    static QString appendDictation(const QString& draft, const QString& dictated);
    // Points the tab that made this chat at the conversation once the model knows its id.
    void conversationDidChange(const std::optional<QString>& conversationId);
    // Opens a generated document in a writing tab.
    void openAsset(const QString& assetId);

    // Configures the model on the first appearance in this tab, reloads a known conversation's
    // history on every later one, and sends the first message once. Runs again whenever the tab
    // session's generation changes; a newer run or the screen leaving stops the one before.
    void startConfiguring();
    // A configuration run has started and not ended yet.
    bool isConfiguring() const { return configuring_ != nullptr; }

    bool isNotesPickerOpen() const { return notes_->isOpen(); }
    void setNotesPickerOpen(bool open);
    bool isComposeFocused() const { return isComposeFocused_; }
    // Gives the compose field the keyboard focus, as after a command was picked.
    void setComposeFocused(bool focused);

    MacChatMessageList* messageList() const { return messageList_; }
    MacInteractiveIslandView* island() const { return island_; }
    // The skills of the compose box, and the menu between the list and the compose bar.
    MacChatSkills& skills() const { return *skills_; }
    MacSlashMenu* slashMenu() const { return slashMenu_; }
    MacChatSkillsModifier* skillsModifier() const { return skillsModifier_; }
    QWidget* notesPicker() const { return notes_->panel(); }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QCoro::Task<void> configureChat(Bound bound, std::stop_token stop);
    const AppDependencies* dependencies() const;
    void followTab();
    void buildIsland();
    void attachFiles();
    void startDictation();
    void stopDictation();
    void cancelDictation();
    void refreshDraft();

    MacViewEnvironment env_;
    Arguments arguments_;
    bool isComposeFocused_ = false;
    MacChatMessageList* messageList_ = nullptr;
    MacChatSkills* skills_ = nullptr;
    MacSlashMenu* slashMenu_ = nullptr;
    MacChatSkillsModifier* skillsModifier_ = nullptr;
    MacInteractiveIslandView* island_ = nullptr;
    ChatNotesPopover* notes_ = nullptr;
    std::shared_ptr<std::stop_source> configuring_;
};

} // namespace keldra
