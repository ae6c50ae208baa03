#pragma once

#include "core/Timestamp.h"
#include "documents/DraftRun.h"
#include "documents/EditedText.h"

#include <QCoroTask>
#include <QObject>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <cstdint>
#include <optional>
#include <stop_token>

namespace keldra {

class APIClient;
class AppDatabase;
class Clock;
class DraftJournal;
class DocumentTabState;
class MacTabSession;
class ShapeSyncManager;
struct AssetDetailResponse;
struct AssetRecord;

// Whether a document opens in the rich text editor: a rich text kind other than a block preview,
// and not a packet-backed design where a design reader is at hand.
bool supportsRichTextEditing(const AssetDetailResponse& asset, bool hasDesignReader = false);
// The revision a design reader reloads on: the update time as seconds since 1970, in the shortest
// decimal that reads back as the same double, a whole number with ".0" ("1700000000.0").
QString designReaderRevision(Timestamp updatedAt);

// Keeps the document of a tab current from its local row, which the document's detail sync fills,
// and saves what the user types through the tab's autosave. The document state is the tab's; the
// run state of a written draft is this follower's. Main thread only.
class DocumentRowFollower : public QObject {
    Q_OBJECT

public:
    using Sleep = std::function<QCoro::Task<void>(std::chrono::milliseconds, std::stop_token)>;

    static constexpr int databaseWaits = 50;
    static constexpr std::chrono::milliseconds databaseWait{100};

    // With a design reader at hand, a packet-backed design is read in it and never edited.
    DocumentRowFollower(QString assetId, std::shared_ptr<MacTabSession> session, std::shared_ptr<APIClient> client,
                        std::shared_ptr<ShapeSyncManager> sync, const Clock& clock, bool hasDesignReader = false,
                        QObject* parent = nullptr);
    ~DocumentRowFollower() override;

    const QString& assetId() const { return assetId_; }
    DocumentTabState& state() const;
    const DraftRun& draftRun() const { return draftRun_; }
    bool draftIsGrounded() const { return draftIsGrounded_; }
    // Whether the document opens in the rich text editor here.
    bool supportsRichTextEditing(const AssetDetailResponse& asset) const;
    // The repository the document was read from, once its row names one.
    const std::optional<QString>& repositoryIdentity() const { return repositoryIdentity_; }
    void setSleep(Sleep sleep) { sleep_ = std::move(sleep); }

    // Installs the save, resets the tab for another document, starts the detail sync and the
    // observation once the account's database is there (waiting up to five seconds for it).
    QCoro::Task<void> load();
    // Restarts the observation of the row; also what "Retry" does.
    void startObservation(std::shared_ptr<AppDatabase> database);
    void applyAssetRow(const AssetRecord& row);
    // The editor's change: the new local text, staged for the autosave.
    void textDidChange(const QString& text);
    // Entering or leaving the editor. Entering keeps local text that differs from its base.
    void setEditing(bool editing);
    // The screen went away: stops following and saves unsaved edits at once.
    void leave();

signals:
    void draftRunChanged();
    void repositoryIdentityChanged();

private:
    void resetDocument();
    void startFollowing(const std::shared_ptr<AppDatabase>& database, bool force);
    QCoro::Task<void> observe(std::shared_ptr<AppDatabase> database, std::shared_ptr<std::stop_source> stop);
    QCoro::Task<void> rereadAfterCatchUp(std::shared_ptr<AppDatabase> database);
    void stopObservation();
    bool hasUnsavedEdits() const;
    // Keeps the text waiting for the autosave in the account's journal, against a crash.
    void journal(const QString& text, const QString& base) const;
    // Stages the text for the autosave, or, while the start's sender holds the entry, once it lets go.
    void stage(const QString& text);
    // Text typed before a crash, kept by the journal, becomes the local text again; true if so.
    bool restoreJournaledText(EditedText& text);

    QString assetId_;
    std::shared_ptr<MacTabSession> session_;
    std::shared_ptr<APIClient> client_;
    std::shared_ptr<ShapeSyncManager> sync_;
    const Clock& clock_;
    bool hasDesignReader_;
    Sleep sleep_;
    std::shared_ptr<std::stop_source> observation_;
    bool following_ = false;
    DraftRun draftRun_;
    bool draftIsGrounded_ = false;
    std::optional<QString> repositoryIdentity_;
    std::shared_ptr<DraftJournal> journal_;
    bool journalRead_ = false;
    // The commits the row the observation last applied saw: a reread begun before them is older.
    std::optional<std::uint64_t> observedCommits_;
    // Held while this screen follows the document: the start's sender leaves its entry alone.
    std::shared_ptr<void> takenUp_;
    bool awaitingRelease_ = false;
};

} // namespace keldra
