#pragma once

#include "core/Detached.h"
#include "documents/DraftNotice.h"

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

namespace keldra {

class APIClient;
class AppState;
class DocumentTabState;
class GmailDraftSaver;
class GmailDraftSyncSetting;
class Pasteboard;
struct AssetDetailResponse;

// An email document's copy in the user's Gmail drafts: opening it there, saving it (with the
// answers to a refused save), a new Gmail web message when no draft can be made, connecting Gmail,
// and the one background save of a draft that has no Gmail copy while draft sync is on.
// Main thread only.
class DocumentGmailDrafts : public QObject {
    Q_OBJECT

public:
    struct Environment {
        // Without a client every operation does nothing.
        std::shared_ptr<APIClient> client;
        // Where the draft sync setting lives; without it there is no background save.
        AppState* appState = nullptr;
        // A valid access token of the signed-in user; throws without one.
        std::function<QCoro::Task<QString>()> validToken;
        // The local overrides of the draft's outcome.
        std::function<DraftNoticeOverrides()> overrides;
        // Web addresses only; ExternalLinks::open when none.
        std::function<bool(const QUrl&)> openURL;
        // Opens a connect page that carries the token; IntegrationService::openConnect when none.
        std::function<bool(const QUrl&)> openConnect;
        // The general pasteboard when none.
        Pasteboard* pasteboard = nullptr;
    };

    DocumentGmailDrafts(DocumentTabState& state, Environment environment, QObject* parent = nullptr);
    ~DocumentGmailDrafts() override;

    GmailDraftSaver& gmailSaver() const { return *gmailSaver_; }
    GmailDraftSaver& catchUpSaver() const { return *catchUpSaver_; }
    const std::optional<QString>& caughtUpAssetId() const { return caughtUpAssetId_; }
    bool catchUpFailed() const { return catchUpFailed_; }
    bool gmailCopiedNotice() const { return gmailCopiedNotice_; }
    void setGmailCopiedNotice(bool shown);

    bool isEmailDocument() const;
    // The open asset's id while a background save is due.
    std::optional<QString> catchUpKey() const;
    // The stored Gmail address, its fragment cut before the first "?".
    static std::optional<QUrl> gmailDraftLink(const AssetDetailResponse& asset);

    void openInGmail();
    void saveToGmail(std::optional<QString> providerId, bool replaceSent, bool overwrite);
    void composeNewGmailMessage();
    void connectGmail();
    void chooseGmailAccount(const QString& providerId) { saveToGmail(providerId, false, false); }
    void saveNewGmailDraft() { saveToGmail(std::nullopt, true, false); }
    void replaceGmailChanges() { saveToGmail(std::nullopt, false, true); }

    // Reads the keys again: loads the sync setting for an email document, and starts the
    // background save when its key changed.
    void follow();

signals:
    void catchUpFailedChanged();
    void gmailCopiedNoticeChanged();

private:
    const AssetDetailResponse* asset() const;
    GmailDraftSyncSetting* syncSetting() const;
    bool open(const QUrl& url) const;
    QCoro::Task<void> save(Bound bound, std::optional<QString> providerId, bool replaceSent, bool overwrite);
    QCoro::Task<void> catchUp(Bound bound, std::shared_ptr<bool> cancelled);
    QCoro::Task<void> connectAccount(Bound bound);

    DocumentTabState& state_;
    Environment environment_;
    GmailDraftSaver* gmailSaver_;
    GmailDraftSaver* catchUpSaver_;
    std::optional<QString> caughtUpAssetId_;
    bool catchUpFailed_ = false;
    bool gmailCopiedNotice_ = false;
    bool wasEmailDocument_ = false;
    std::optional<QString> lastCatchUpKey_;
    std::shared_ptr<bool> catchUpCancelled_;
};

} // namespace keldra
