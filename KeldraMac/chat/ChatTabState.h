#pragma once

#include "app/TabState.h"
#include "chat/ChatViewModel.h"
#include "chat/MacComposeAttachmentsViewModel.h"
#include "speech/ChatVoiceInputViewModel.h"

#include <QObject>
#include <QString>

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
};

} // namespace keldra
