#pragma once

#include "app/TabState.h"
#include "chat/ChatViewModel.h"
#include "chat/MacComposeAttachmentsViewModel.h"
#include "speech/ChatVoiceInputViewModel.h"

#include <QObject>
#include <QString>

#include <optional>
#include <utility>

namespace keldra {

class MacTabSession;

// The tab's own chat: its model, what the user is writing and attaching, and how far it scrolled
// back. Everything of it belongs to the item the tab shows and goes when the tab shows another.
// Setters notify only when the value changes.
class ChatTabState : public QObject, public TabState {
    Q_OBJECT

public:
    // How many sections of a conversation a chat shows at first.
    static constexpr int initialVisibleSections = 80;

    explicit ChatTabState(const MacTabSession& session);

    ChatViewModel& viewModel() { return viewModel_; }
    MacComposeAttachmentsViewModel& attachmentsViewModel() { return attachmentsViewModel_; }
    ChatVoiceInputViewModel& voiceViewModel() { return voiceViewModel_; }
    const QString& composeDraft() const { return composeDraft_; }
    void setComposeDraft(QString draft);
    int visibleSectionsCount() const { return visibleSectionsCount_; }
    void setVisibleSectionsCount(int count);
    bool didConfigure() const { return didConfigure_; }
    void setDidConfigure(bool configured);
    bool didSendInitialMessage() const { return didSendInitialMessage_; }
    void setDidSendInitialMessage(bool sent);
    // The skill command of the tab's first message, when the new chat's page resolved one: the
    // first message goes with it as any later one goes with its command.
    const std::optional<QString>& initialCommand() const { return initialCommand_; }
    void setInitialCommand(std::optional<QString> command) { initialCommand_ = std::move(command); }
    // Whether the chat a new chat's page turns into takes the compose focus the page had when it
    // sent: the page is replaced, and its field's focus would otherwise go with it. Read once.
    void setHandsOnComposeFocus(bool handsOn) { handsOnComposeFocus_ = handsOn; }
    bool takeHandedOnComposeFocus() { return std::exchange(handsOnComposeFocus_, false); }

    void pauseObservation() override;
    void stopActivity() override;
    void resetItem(MacSection next) override;

signals:
    void composeDraftChanged();
    void visibleSectionsCountChanged();
    void didConfigureChanged();
    void didSendInitialMessageChanged();

private:
    ChatViewModel viewModel_;
    MacComposeAttachmentsViewModel attachmentsViewModel_;
    ChatVoiceInputViewModel voiceViewModel_;
    QString composeDraft_;
    int visibleSectionsCount_ = initialVisibleSections;
    bool didConfigure_ = false;
    bool didSendInitialMessage_ = false;
    std::optional<QString> initialCommand_;
    bool handsOnComposeFocus_ = false;
};

} // namespace keldra
