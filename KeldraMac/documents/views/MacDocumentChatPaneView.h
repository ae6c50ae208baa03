#pragma once

#include "actions/ActionDraft.h"
#include "chat/ChatModel.h"
#include "chat/DisplaySection.h"
#include "core/Detached.h"
#include "core/Timestamp.h"
#include "documents/views/MacDocumentDetailView.h"

#include <QString>
#include <QWidget>

#include <memory>
#include <optional>
#include <stop_token>
#include <vector>

namespace keldra {

class ChatNotesPopover;
class ChatViewModel;
class Defaults;
class DocumentTabState;
class MacChatMessageList;
class MacChatSkills;
class MacChatSkillsModifier;
class MacInteractiveIslandView;
class MacSlashMenu;
class MacTabSession;

// The chat about one document, beside its text: the conversation stored on the document's draft
// row, a short greeting when the document was made for a task, and a compose bar with notes,
// files, voice, skills and a model choice. Everything that lasts (the model, the draft, the
// attachments, the voice input) is the tab's; the pane keeps only what it shows.
class MacDocumentChatPaneView : public QWidget {
    Q_OBJECT

public:
    // The greeting shown before the conversation of a document generated for a task; never sent.
    struct OpeningExchange {
        QString draftId;
        QString typeLabel;
        QString title;
        Timestamp date{};

        bool operator==(const OpeningExchange&) const = default;
    };

    static constexpr int sectionPageSize = 80;
    static inline const QString bottomAnchorId = QStringLiteral("doc-chat-bottom");

    MacDocumentChatPaneView(QString assetId, std::shared_ptr<MacTabSession> session, bool isActive, Defaults& defaults,
                            MacDocumentDependencies deps, QWidget* parent = nullptr);
    ~MacDocumentChatPaneView() override;

    // None without a row or for a row not made for a task.
    static std::optional<OpeningExchange> makeOpeningExchange(const std::optional<ActionDraft>& row);
    // The newest `count` sections; when that is all of them, after the greeting, dated no later
    // than a second before the first of them.
    static std::vector<DisplaySection> displayedSections(const std::vector<DisplaySection>& sections, int count,
                                                         const std::optional<OpeningExchange>& opening);
    std::vector<DisplaySection> displayedSections() const;
    const std::optional<OpeningExchange>& openingExchange() const { return openingExchange_; }

    // What the compose bar shows; messages carry the stored id unchanged.
    ChatModel selectedModel() const;
    // The compose bar's send: the given text or the draft, routed through the skills first.
    void send(std::optional<QString> text = std::nullopt);
    // Sends with the attachments' text and clears them, and the draft unless it is kept: a message
    // that waited for a codebase left the draft long ago, and what was typed since is the next one.
    void sendNow(const QString& text, const std::optional<QString>& command, bool keepDraft = false);
    // Configures the tab's model once per document and reloads its history; a newer run or the
    // pane leaving stops the one before.
    void prepareChat();
    bool isPreparing() const { return preparing_ != nullptr; }

    MacChatMessageList* messageList() const { return messageList_; }
    MacInteractiveIslandView* island() const { return island_; }
    MacChatSkills& skills() const { return *skills_; }
    MacSlashMenu* slashMenu() const { return slashMenu_; }
    ChatNotesPopover* notes() const { return notes_; }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    DocumentTabState& tab() const;
    ChatViewModel& chat() const;
    QWidget* makeHeader();
    QWidget* makeEmptyState(QWidget* parent);
    void buildIsland();
    void setComposeFocused(bool focused);
    void refreshDraft();
    void setOpeningExchange(std::optional<OpeningExchange> opening);
    QCoro::Task<void> prepare(Bound bound, std::stop_token stop);
    void attachFile();
    void startVoiceInput();
    void finishVoiceInput();
    void cancelVoiceInput();

    QString assetId_;
    std::shared_ptr<MacTabSession> session_;
    bool isActive_;
    Defaults& defaults_;
    MacDocumentDependencies deps_;
    std::optional<OpeningExchange> openingExchange_;
    bool isComposeFocused_ = false;
    MacChatMessageList* messageList_ = nullptr;
    MacChatSkills* skills_ = nullptr;
    MacSlashMenu* slashMenu_ = nullptr;
    MacChatSkillsModifier* skillsModifier_ = nullptr;
    MacInteractiveIslandView* island_ = nullptr;
    ChatNotesPopover* notes_ = nullptr;
    std::shared_ptr<std::stop_source> preparing_;
};

} // namespace keldra
