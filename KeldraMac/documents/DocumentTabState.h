#pragma once

#include "api/models/AssetDetailResponse.h"
#include "app/TabState.h"
#include "chat/ChatViewModel.h"
#include "chat/MacComposeAttachmentsViewModel.h"
#include "documents/EditedText.h"
#include "documents/MacEditorCommandRouter.h"
#include "speech/ChatVoiceInputViewModel.h"

#include <QObject>
#include <QString>

#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace keldra {

class MacTabSession;
class MacWriterAutosaveController;

// The document open in a tab, its autosave and the chat beside it. The document's chat input is
// put aside per document when the tab shows something else and comes back with the document; the
// chat's width is the tab's choice and stays. Setters notify only when the value changes, except
// where noted.
class DocumentTabState : public QObject, public TabState {
    Q_OBJECT

public:
    // A document chat's unsent input, kept while the tab shows something else.
    struct KeptChat {
        QString text;
        std::vector<MacComposeAttachmentsViewModel::FileAttachment> files;
        std::vector<MacComposeAttachmentsViewModel::NoteReference> notes;

        bool operator==(const KeptChat&) const = default;
    };

    explicit DocumentTabState(const MacTabSession& session);
    ~DocumentTabState() override;

    MacEditorCommandRouter& editorCommands() { return editorCommands_; }
    MacWriterAutosaveController& autosave() { return *autosave_; }
    const std::optional<AssetDetailResponse>& asset() const { return asset_; }
    // Notifies on every write.
    void setAsset(std::optional<AssetDetailResponse> asset);
    bool isLoading() const { return isLoading_; }
    void setIsLoading(bool loading);
    const std::optional<QString>& error() const { return error_; }
    void setError(std::optional<QString> error);
    bool isEditing() const { return isEditing_; }
    void setIsEditing(bool editing);
    const EditedText& text() const { return text_; }
    // Notifies on every write.
    void setText(EditedText text);
    bool detailCaughtUp() const { return detailCaughtUp_; }
    void setDetailCaughtUp(bool caughtUp);
    // Points.
    double chatWidth() const { return chatWidth_; }
    void setChatWidth(double width);

    // The chat beside the document.
    ChatViewModel& chatViewModel() { return chatViewModel_; }
    MacComposeAttachmentsViewModel& chatAttachmentsViewModel() { return chatAttachmentsViewModel_; }
    ChatVoiceInputViewModel& chatVoiceViewModel() { return chatVoiceViewModel_; }
    const QString& chatComposeDraft() const { return chatComposeDraft_; }
    void setChatComposeDraft(QString draft);
    int chatVisibleSectionsCount() const { return chatVisibleSectionsCount_; }
    void setChatVisibleSectionsCount(int count);
    bool chatDidConfigure() const { return chatDidConfigure_; }
    void setChatDidConfigure(bool configured);
    // Per document id, the chat input kept while the tab shows something else.
    const std::map<QString, KeptChat>& keptChats() const { return keptChats_; }

    void resumeEditors() override;
    void stopEditors() override;
    void saveNow() override;
    void keepItem() override;
    void pauseObservation() override;
    void stopActivity() override;
    void resetItem(MacSection next) override;
    void restoreItem() override;
    TabWorkCanceller closeSaves() override;
    void dropSaves() override;

signals:
    void assetChanged();
    void isLoadingChanged();
    void errorChanged();
    void isEditingChanged();
    void textChanged();
    void detailCaughtUpChanged();
    void chatWidthChanged();
    void chatComposeDraftChanged();
    void chatVisibleSectionsCountChanged();
    void chatDidConfigureChanged();
    void keptChatsChanged();

private:
    // The document the tab shows, if it shows one.
    std::optional<QString> shownDocumentId() const;
    void setKeptChats(std::map<QString, KeptChat> chats);

    const MacTabSession& session_;
    MacEditorCommandRouter editorCommands_;
    // Shared: after a close it lives on until its started saves have ended.
    std::shared_ptr<MacWriterAutosaveController> autosave_;
    std::optional<AssetDetailResponse> asset_;
    bool isLoading_ = true;
    std::optional<QString> error_;
    bool isEditing_ = false;
    EditedText text_;
    bool detailCaughtUp_ = false;
    double chatWidth_ = 360;
    ChatViewModel chatViewModel_;
    MacComposeAttachmentsViewModel chatAttachmentsViewModel_;
    ChatVoiceInputViewModel chatVoiceViewModel_;
    QString chatComposeDraft_;
    int chatVisibleSectionsCount_;
    bool chatDidConfigure_ = false;
    std::map<QString, KeptChat> keptChats_;
};

} // namespace keldra
